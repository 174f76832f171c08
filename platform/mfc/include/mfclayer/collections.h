// Arrays, lists and maps. Sizes and indexes are INT_PTR; positions are opaque
// pointers. Storage is taken from and given back to the layer's heap; a
// container never frees the objects its pointers point to.
#pragma once
#include "object.h"
#include "cstring.h"
#include <new>
#include <string.h>
#include <type_traits>

// Provides the growable array, linked list and hash map of the layer, with ready-made variants for
// common element types. All three take raw blocks from AfxCollAlloc, construct elements in place
// and destroy them by hand before giving a block back. The array moves its elements as bytes,
// whereas list nodes and map entries stay at one address until removed. Lists and maps are walked
// with a POSITION that each step advances, and null marks the end. When memory runs out, inserting
// calls report it by FALSE, null or -1, or leave the size as it was.
struct __POSITION {};
typedef __POSITION* POSITION;
// Marks a map walk that has not begun. It is not an address and must never be dereferenced;
// GetNextAssoc replaces it with the first real entry.
#define BEFORE_START_POSITION ((POSITION)(INT_PTR)-1)

// Raw storage of the containers (the layer's heap). Null on failure, which
// records a memory error.
AFX_API void* AFXAPI AfxCollAlloc(size_t bytes);
// Growing an empty array passes null here, since there was no old block.
AFX_API void AFXAPI AfxCollFree(void* p);

// Builds elements in raw storage. The empty parentheses value-initialise, so numbers start at zero
// and pointers at null. A count of zero or less does nothing.
template <class TYPE>
inline void ConstructElements(TYPE* p, INT_PTR count) {
  for (; count > 0; --count, ++p) ::new (static_cast<void*>(p)) TYPE();
}
// Ends the elements' lives but keeps the memory, which the caller then frees or reuses.
template <class TYPE>
inline void DestructElements(TYPE* p, INT_PTR count) {
  for (; count > 0; --count, ++p) p->~TYPE();
}
// Assigns, so the targets must already be constructed; Append and Copy therefore call SetSize
// first.
template <class TYPE>
inline void CopyElements(TYPE* dst, const TYPE* src, INT_PTR count) {
  for (; count > 0; --count) *dst++ = *src++;
}
// Used by CList::Find. The two types may differ as long as they compare with ==.
template <class TYPE, class ARG_TYPE>
inline BOOL CompareElements(const TYPE* a, const ARG_TYPE* b) {
  return *a == *b;
}

// Hash of a map key; specialise for a key type of your own.
template <class ARG_KEY>
inline UINT AFXAPI HashKey(ARG_KEY key) {
  typedef typename std::decay<ARG_KEY>::type K;
  // The low four bits are dropped because aligned addresses hardly differ there. For numbers this
  // means neighbours share a hash: 32 to 47 all give 2.
  if constexpr (std::is_pointer<K>::value)
    return (UINT)(reinterpret_cast<UINT_PTR>(key) >> 4);
  else
    return (UINT)(((UINT_PTR)key) >> 4);
}
AFX_API UINT AFXAPI AfxHashString(LPCWSTR key);
AFX_API UINT AFXAPI AfxHashStringA(LPCSTR key);
// Without the text versions a string key would hash by its address, and equal text in two buffers
// would normally not be found.
template <>
inline UINT AFXAPI HashKey<LPCWSTR>(LPCWSTR key) { return AfxHashString(key); }
// Specialisations match the exact type, so a non-const pointer needs its own or it would fall back
// to hashing the address.
template <>
inline UINT AFXAPI HashKey<LPWSTR>(LPWSTR key) { return AfxHashString(key); }
template <>
inline UINT AFXAPI HashKey<LPCSTR>(LPCSTR key) { return AfxHashStringA(key); }
template <>
inline UINT AFXAPI HashKey<const CString&>(const CString& key) { return AfxHashString(key); }
template <>
inline UINT AFXAPI HashKey<CString>(CString key) { return AfxHashString(key); }
template <>
inline UINT AFXAPI HashKey<const CStringA&>(const CStringA& key) { return AfxHashStringA(key); }

// ---------------------------------------------------------------- CArray
// Elements are moved in memory as bytes when the array grows, as the
// framework's own types (strings, pointers, records) allow.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
 public:
  CArray() : m_pData(nullptr), m_nSize(0), m_nMaxSize(0), m_nGrowBy(0) {}
  ~CArray() override { RemoveAll(); }

  INT_PTR GetSize() const { return m_nSize; }
  INT_PTR GetCount() const { return m_nSize; }
  BOOL IsEmpty() const { return m_nSize == 0; }
  INT_PTR GetUpperBound() const { return m_nSize - 1; }

  // Answers FALSE (memory error recorded) when storage could not be had.
  BOOL SetSize(INT_PTR newSize, INT_PTR growBy = -1) {
    // The default of -1 keeps the earlier growth step; zero returns to the automatic one.
    if (growBy >= 0) m_nGrowBy = growBy;
    // Shrinking to nothing also releases the block, unlike other reductions, which keep the
    // capacity.
    if (newSize <= 0) { RemoveAll(); return TRUE; }
    if (newSize <= m_nMaxSize) {
      // Within capacity only the difference is touched: going from 3 to 5 constructs elements 3
      // and 4, going from 5 to 3 destroys them.
      if (newSize > m_nSize) ConstructElements(m_pData + m_nSize, newSize - m_nSize);
      else if (newSize < m_nSize) DestructElements(m_pData + newSize, m_nSize - newSize);
      m_nSize = newSize;
      return TRUE;
    }
    TYPE* old = Reserve(newSize);
    // Tested against -1 because null is a valid answer that means there was no earlier block.
    if (old == reinterpret_cast<TYPE*>(-1)) return FALSE;
    ConstructElements(m_pData + m_nSize, newSize - m_nSize);
    m_nSize = newSize;
    // Freed without running destructors, because the elements now live on in the new block.
    AfxCollFree(old);
    return TRUE;
  }
  void FreeExtra() {
    if (m_nSize == m_nMaxSize) return;
    if (m_nSize == 0) { AfxCollFree(m_pData); m_pData = nullptr; m_nMaxSize = 0; return; }
    TYPE* p = static_cast<TYPE*>(AfxCollAlloc(sizeof(TYPE) * (size_t)m_nSize));
    // Failure is harmless here: the array keeps its larger block and its contents.
    if (!p) return;
    memcpy(static_cast<void*>(p), static_cast<const void*>(m_pData), sizeof(TYPE) * (size_t)m_nSize);
    AfxCollFree(m_pData);
    m_pData = p;
    m_nMaxSize = m_nSize;
  }
  void RemoveAll() {
    if (m_pData) {
      // Destroys only the m_nSize live elements; the spare capacity behind them was never
      // constructed.
      DestructElements(m_pData, m_nSize);
      AfxCollFree(m_pData);
    }
    m_pData = nullptr;
    m_nSize = m_nMaxSize = 0;
  }

  // None of the accessors checks the index; it must lie from 0 to GetUpperBound. References and
  // GetData pointers go stale once the array grows or is trimmed.
  const TYPE& GetAt(INT_PTR i) const { return m_pData[i]; }
  TYPE& GetAt(INT_PTR i) { return m_pData[i]; }
  void SetAt(INT_PTR i, ARG_TYPE e) { m_pData[i] = e; }
  const TYPE& ElementAt(INT_PTR i) const { return m_pData[i]; }
  TYPE& ElementAt(INT_PTR i) { return m_pData[i]; }
  const TYPE* GetData() const { return m_pData; }
  TYPE* GetData() { return m_pData; }
  const TYPE& operator[](INT_PTR i) const { return m_pData[i]; }
  TYPE& operator[](INT_PTR i) { return m_pData[i]; }

  void SetAtGrow(INT_PTR i, ARG_TYPE e) {
    // A negative index is ignored. One past the end grows the array and fills the gap with default
    // elements: setting index 5 in an array of 2 constructs 2, 3 and 4.
    if (i < 0) return;
    if (i < m_nSize) { m_pData[i] = e; return; }
    TYPE* old = nullptr;
    if (i >= m_nMaxSize) {
      old = Reserve(i + 1);
      if (old == reinterpret_cast<TYPE*>(-1)) return;
    }
    // The old block stays alive until e, which may lie in it, is copied.
    ConstructElements(m_pData + m_nSize, i - m_nSize);
    ::new (static_cast<void*>(m_pData + i)) TYPE(e);
    // The size is raised only after the new element exists, and a failed Reserve returns before
    // this, which is how Add detects failure.
    m_nSize = i + 1;
    AfxCollFree(old);
  }
  // The new element's index, or -1 when there was no memory.
  INT_PTR Add(ARG_TYPE e) {
    INT_PTR i = m_nSize;
    SetAtGrow(i, e);
    // SetAtGrow has no result, so success is read from the size having grown.
    return m_nSize > i ? i : -1;
  }
  INT_PTR Append(const CArray& src) {
    // The old size is also the index of the first appended element.
    INT_PTR old = m_nSize;
    INT_PTR n = src.m_nSize;
    if (n == 0 || &src == this) return old;
    if (!SetSize(m_nSize + n)) return old;
    CopyElements(m_pData + old, src.m_pData, n);
    return old;
  }
  void Copy(const CArray& src) {
    if (&src == this) return;
    // Existing elements are resized rather than rebuilt, then overwritten by assignment; on
    // failure the old contents stay.
    if (!SetSize(src.m_nSize)) return;
    CopyElements(m_pData, src.m_pData, src.m_nSize);
  }
  void InsertAt(INT_PTR index, ARG_TYPE e, INT_PTR count = 1) {
    if (index < 0 || count <= 0) return;
    TYPE copy(e);  // e may lie in the array
    // Inserting at or past the end is a plain resize, with default elements in any gap.
    if (index >= m_nSize) {
      if (!SetSize(index + count)) return;
    } else {
      INT_PTR oldSize = m_nSize;
      if (!SetSize(m_nSize + count)) return;
      // SetSize constructed count elements at the tail, but bytes are about to be moved over them,
      // so they are destroyed first. Inserting 2 at index 1 of 4 elements destroys slots 4 and 5,
      // moves 1 to 3 up to 3 to 5, then constructs 1 and 2 afresh.
      DestructElements(m_pData + oldSize, count);
      memmove(static_cast<void*>(m_pData + index + count), static_cast<const void*>(m_pData + index),
              sizeof(TYPE) * (size_t)(oldSize - index));
      // These slots still hold the bytes of elements that have moved away; constructing over them
      // without a destructor call keeps each element owned once.
      ConstructElements(m_pData + index, count);
    }
    for (INT_PTR k = 0; k < count; ++k) m_pData[index + k] = copy;
  }
  void InsertAt(INT_PTR start, const CArray* src) {
    if (!src || src->m_nSize == 0) return;
    CArray tmp;
    // Working from a copy lets an array be inserted into itself.
    tmp.Copy(*src);
    InsertAt(start, tmp.m_pData[0], tmp.m_nSize);
    for (INT_PTR k = 1; k < tmp.m_nSize; ++k) m_pData[start + k] = tmp.m_pData[k];
  }
  void RemoveAt(INT_PTR index, INT_PTR count = 1) {
    if (index < 0 || count <= 0 || index >= m_nSize) return;
    // A count reaching past the end is cut: removing 10 from index 3 of 5 removes 2.
    if (count > m_nSize - index) count = m_nSize - index;
    // The removed elements are destroyed before the tail is moved down over them. The capacity
    // stays, and FreeExtra can give it back.
    DestructElements(m_pData + index, count);
    INT_PTR moveCount = m_nSize - (index + count);
    if (moveCount)
      memmove(static_cast<void*>(m_pData + index), static_cast<const void*>(m_pData + index + count),
              sizeof(TYPE) * (size_t)moveCount);
    m_nSize -= count;
  }

 protected:
  // Makes room for at least n elements; answers the old block for the caller
  // to free (null when there was none), or -1 when there was no memory.
  TYPE* Reserve(INT_PTR n) {
    INT_PTR grow = m_nGrowBy;
    if (grow <= 0) {
      // The automatic step is an eighth of the size, held between 4 and 1024: 10 elements give 4,
      // 100 give 12, 20000 give 1024.
      grow = m_nSize / 8;
      grow = grow < 4 ? 4 : (grow > 1024 ? 1024 : grow);
    }
    INT_PTR newMax = m_nMaxSize + grow;
    // A request beyond one step is met exactly, so a large SetSize needs only one allocation.
    if (newMax < n) newMax = n;
    TYPE* p = static_cast<TYPE*>(AfxCollAlloc(sizeof(TYPE) * (size_t)newMax));
    // Nothing has been changed yet, so the array remains usable after a failure.
    if (!p) return reinterpret_cast<TYPE*>(-1);
    if (m_nSize)
      memcpy(static_cast<void*>(p), static_cast<const void*>(m_pData), sizeof(TYPE) * (size_t)m_nSize);
    TYPE* old = m_pData;
    // From here the new block owns the elements, and the caller must free the old one as raw
    // memory only.
    m_pData = p;
    m_nMaxSize = newMax;
    return old;
  }

  TYPE* m_pData;
  INT_PTR m_nSize;
  INT_PTR m_nMaxSize;
  INT_PTR m_nGrowBy;
};

// Strings are passed by reference, so adding one constructs a copy in the array and the caller
// keeps its own.
class AFX_API CStringArray : public CArray<CString, const CString&> {
  DECLARE_DYNAMIC(CStringArray)
 public:
  CStringArray() {}
};
class AFX_API CObArray : public CArray<CObject*, CObject*> {
  DECLARE_DYNAMIC(CObArray)
 public:
  CObArray() {}
};
class AFX_API CPtrArray : public CArray<void*, void*> {
  DECLARE_DYNAMIC(CPtrArray)
 public:
  CPtrArray() {}
};
class AFX_API CDWordArray : public CArray<DWORD, DWORD> {
  DECLARE_DYNAMIC(CDWordArray)
 public:
  CDWordArray() {}
};
class AFX_API CUIntArray : public CArray<UINT, UINT> {
  DECLARE_DYNAMIC(CUIntArray)
 public:
  CUIntArray() {}
};
class AFX_API CByteArray : public CArray<BYTE, BYTE> {
  DECLARE_DYNAMIC(CByteArray)
 public:
  CByteArray() {}
};
class AFX_API CWordArray : public CArray<WORD, WORD> {
  DECLARE_DYNAMIC(CWordArray)
 public:
  CWordArray() {}
};

// ---------------------------------------------------------------- CList
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
 protected:
  // Allocated as raw memory: the links are set by hand and only data is constructed and destroyed.
  struct CNode {
    CNode* pNext;
    CNode* pPrev;
    TYPE data;
  };

 public:
  explicit CList(INT_PTR blockSize = 10)
      : m_pNodeHead(nullptr), m_pNodeTail(nullptr), m_nCount(0), m_nBlockSize(blockSize) {}
  ~CList() override { RemoveAll(); }

  INT_PTR GetCount() const { return m_nCount; }
  INT_PTR GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  // The list must not be empty for the head and tail accessors, nor for RemoveHead and RemoveTail.
  TYPE& GetHead() { return m_pNodeHead->data; }
  const TYPE& GetHead() const { return m_pNodeHead->data; }
  TYPE& GetTail() { return m_pNodeTail->data; }
  const TYPE& GetTail() const { return m_pNodeTail->data; }

  TYPE RemoveHead() {
    CNode* n = m_pNodeHead;
    // The value is copied out before the node holding it is freed.
    TYPE v(n->data);
    FreeNode(n);
    return v;
  }
  TYPE RemoveTail() {
    CNode* n = m_pNodeTail;
    TYPE v(n->data);
    FreeNode(n);
    return v;
  }
  // Null when there was no memory.
  POSITION AddHead(ARG_TYPE e) { return InsertNode(nullptr, m_pNodeHead, e); }
  POSITION AddTail(ARG_TYPE e) { return InsertNode(m_pNodeTail, nullptr, e); }
  void AddHead(const CList* other) {
    // Walks the other list backwards, so its order is kept: putting 1, 2 before 3 adds 2, then 1,
    // and gives 1, 2, 3.
    for (POSITION p = other->GetTailPosition(); p;) AddHead(other->GetPrev(p));
  }
  void AddTail(const CList* other) {
    for (POSITION p = other->GetHeadPosition(); p;) AddTail(other->GetNext(p));
  }
  void RemoveAll() {
    while (m_pNodeHead) FreeNode(m_pNodeHead);
  }

  POSITION GetHeadPosition() const { return reinterpret_cast<POSITION>(m_pNodeHead); }
  POSITION GetTailPosition() const { return reinterpret_cast<POSITION>(m_pNodeTail); }
  // The position moves on before the element is returned, so the element just visited may be
  // removed without upsetting the walk. The position passed in must not be null.
  TYPE& GetNext(POSITION& pos) {
    CNode* n = reinterpret_cast<CNode*>(pos);
    pos = reinterpret_cast<POSITION>(n->pNext);
    return n->data;
  }
  const TYPE& GetNext(POSITION& pos) const {
    CNode* n = reinterpret_cast<CNode*>(pos);
    pos = reinterpret_cast<POSITION>(n->pNext);
    return n->data;
  }
  TYPE& GetPrev(POSITION& pos) {
    CNode* n = reinterpret_cast<CNode*>(pos);
    pos = reinterpret_cast<POSITION>(n->pPrev);
    return n->data;
  }
  const TYPE& GetPrev(POSITION& pos) const {
    CNode* n = reinterpret_cast<CNode*>(pos);
    pos = reinterpret_cast<POSITION>(n->pPrev);
    return n->data;
  }
  TYPE& GetAt(POSITION pos) { return reinterpret_cast<CNode*>(pos)->data; }
  const TYPE& GetAt(POSITION pos) const { return reinterpret_cast<CNode*>(pos)->data; }
  void SetAt(POSITION pos, ARG_TYPE e) { reinterpret_cast<CNode*>(pos)->data = e; }
  void RemoveAt(POSITION pos) { FreeNode(reinterpret_cast<CNode*>(pos)); }
  POSITION InsertBefore(POSITION pos, ARG_TYPE e) {
    // A null position falls back to the head here, and to the tail in InsertAfter.
    if (!pos) return AddHead(e);
    CNode* n = reinterpret_cast<CNode*>(pos);
    return InsertNode(n->pPrev, n, e);
  }
  POSITION InsertAfter(POSITION pos, ARG_TYPE e) {
    if (!pos) return AddTail(e);
    CNode* n = reinterpret_cast<CNode*>(pos);
    return InsertNode(n, n->pNext, e);
  }
  // The first position holding value after startAfter (from the head when null).
  POSITION Find(ARG_TYPE value, POSITION startAfter = nullptr) const {
    // The search begins after the given node, so passing the last hit finds the next match rather
    // than the same one.
    CNode* n = startAfter ? reinterpret_cast<CNode*>(startAfter)->pNext : m_pNodeHead;
    for (; n; n = n->pNext)
      if (CompareElements(&n->data, &value)) return reinterpret_cast<POSITION>(n);
    return nullptr;
  }
  POSITION FindIndex(INT_PTR index) const {
    // An index outside the list gives null; a valid one is reached by stepping from the head, so
    // the cost grows with the index.
    if (index < 0 || index >= m_nCount) return nullptr;
    CNode* n = m_pNodeHead;
    while (index--) n = n->pNext;
    return reinterpret_cast<POSITION>(n);
  }

 protected:
  // Shared by all insertions. A null prev means the new node becomes the head and a null next the
  // tail; in an empty list both are null and it becomes both.
  POSITION InsertNode(CNode* prev, CNode* next, ARG_TYPE e) {
    CNode* n = static_cast<CNode*>(AfxCollAlloc(sizeof(CNode)));
    // The list has not been touched yet, so a failed allocation leaves it whole.
    if (!n) return nullptr;
    ::new (static_cast<void*>(&n->data)) TYPE(e);
    n->pPrev = prev;
    n->pNext = next;
    if (prev) prev->pNext = n; else m_pNodeHead = n;
    if (next) next->pPrev = n; else m_pNodeTail = n;
    ++m_nCount;
    return reinterpret_cast<POSITION>(n);
  }
  void FreeNode(CNode* n) {
    // The neighbours are joined first, with head or tail standing in for a missing one, since the
    // node's links cannot be read once it is freed.
    if (n->pPrev) n->pPrev->pNext = n->pNext; else m_pNodeHead = n->pNext;
    if (n->pNext) n->pNext->pPrev = n->pPrev; else m_pNodeTail = n->pPrev;
    n->data.~TYPE();
    AfxCollFree(n);
    --m_nCount;
  }

  CNode* m_pNodeHead;
  CNode* m_pNodeTail;
  INT_PTR m_nCount;
  INT_PTR m_nBlockSize;
};

class AFX_API CPtrList : public CList<void*, void*> {
  DECLARE_DYNAMIC(CPtrList)
 public:
  explicit CPtrList(INT_PTR blockSize = 10) : CList<void*, void*>(blockSize) {}
};
class AFX_API CObList : public CList<CObject*, CObject*> {
  DECLARE_DYNAMIC(CObList)
 public:
  explicit CObList(INT_PTR blockSize = 10) : CList<CObject*, CObject*>(blockSize) {}
};
class AFX_API CStringList : public CList<CString, const CString&> {
  DECLARE_DYNAMIC(CStringList)
 public:
  explicit CStringList(INT_PTR blockSize = 10) : CList<CString, const CString&>(blockSize) {}
};

// ---------------------------------------------------------------- CMap
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
 protected:
  // One entry in a bucket's chain. The full hash is kept so that chains can be searched with few
  // key comparisons and the bucket found again during a walk.
  struct CAssoc {
    CAssoc* pNext;
    UINT nHashValue;
    KEY key;
    VALUE value;
  };

 public:
  explicit CMap(INT_PTR blockSize = 10)
      : m_pHashTable(nullptr), m_nHashTableSize(17), m_nCount(0), m_nBlockSize(blockSize) {}
  ~CMap() override { RemoveAll(); }

  INT_PTR GetCount() const { return m_nCount; }
  INT_PTR GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }
  UINT GetHashTableSize() const { return m_nHashTableSize; }
  INT_PTR GetBlockSize() const { return m_nBlockSize; }

  // On a miss the value is left as it was, and nothing is added to the map.
  BOOL Lookup(ARG_KEY key, VALUE& value) const {
    UINT h;
    CAssoc* a = GetAssocAt(key, h);
    if (!a) return FALSE;
    value = a->value;
    return TRUE;
  }
  // The value slot of key, made (default value) when missing.
  VALUE& operator[](ARG_KEY key) {
    UINT h;
    CAssoc* a = GetAssocAt(key, h);
    // Even a read through the brackets adds a missing key and raises the count; Lookup is the way
    // to ask without changing the map.
    if (!a) a = NewAssoc(key, h);
    return a->value;
  }
  BOOL SetAt(ARG_KEY key, ARG_VALUE value) {
    UINT h;
    CAssoc* a = GetAssocAt(key, h);
    if (!a) a = NewAssoc(key, h);
    // FALSE means that the table or the entry could not be allocated; an existing key is
    // overwritten and needs no memory.
    if (!a) return FALSE;
    a->value = value;
    return TRUE;
  }
  BOOL RemoveKey(ARG_KEY key) {
    if (!m_pHashTable) return FALSE;
    UINT h = HashKey<ARG_KEY>(key);
    CAssoc** link = &m_pHashTable[h % m_nHashTableSize];
    // The link points at the pointer leading to the current entry, either the bucket itself or the
    // previous pNext, so the first and later entries are unlinked alike.
    for (CAssoc* a = *link; a; link = &a->pNext, a = a->pNext) {
      if (a->nHashValue == h && a->key == key) {
        *link = a->pNext;
        FreeAssoc(a);
        return TRUE;
      }
    }
    return FALSE;
  }
  void RemoveAll() {
    if (m_pHashTable) {
      for (UINT i = 0; i < m_nHashTableSize; ++i) {
        CAssoc* a = m_pHashTable[i];
        while (a) {
          // Saved first, because FreeAssoc releases the entry that holds it.
          CAssoc* next = a->pNext;
          FreeAssoc(a);
          a = next;
        }
      }
      AfxCollFree(m_pHashTable);
      // The bucket count is kept, so the next insertion builds a table of the same size.
      m_pHashTable = nullptr;
    }
    m_nCount = 0;
  }
  POSITION GetStartPosition() const { return m_nCount == 0 ? nullptr : BEFORE_START_POSITION; }
  void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const {
    CAssoc* a = reinterpret_cast<CAssoc*>(pos);
    // The first call looks for the first bucket in use. This relies on the map not being empty,
    // which GetStartPosition ensures by answering null for an empty one.
    if (pos == BEFORE_START_POSITION) {
      a = nullptr;
      for (UINT i = 0; i < m_nHashTableSize && !a; ++i) a = m_pHashTable[i];
    }
    key = a->key;
    value = a->value;
    CAssoc* next = a->pNext;
    // At the end of a chain the stored hash tells where to go on: with 17 buckets, hash 20 sits in
    // bucket 3, so the scan resumes at 4. The next entry is settled before returning, so the one
    // just delivered may be removed.
    if (!next) {
      for (UINT i = a->nHashValue % m_nHashTableSize + 1; i < m_nHashTableSize && !next; ++i)
        next = m_pHashTable[i];
    }
    pos = reinterpret_cast<POSITION>(next);
  }
  // Sets the bucket count; only before the first element goes in.
  void InitHashTable(UINT hashSize, BOOL allocNow = TRUE) {
    // Entries are placed by hash modulo the size, so changing it under them would make them
    // unreachable.
    if (m_nCount) return;
    if (m_pHashTable) { AfxCollFree(m_pHashTable); m_pHashTable = nullptr; }
    // The table never grows by itself, so chains lengthen with the count: 1700 entries in 17
    // buckets average 100 each. A zero size selects the default.
    m_nHashTableSize = hashSize ? hashSize : 17;
    if (allocNow) AllocTable();
  }

 protected:
  BOOL AllocTable() {
    m_pHashTable = static_cast<CAssoc**>(AfxCollAlloc(sizeof(CAssoc*) * m_nHashTableSize));
    if (!m_pHashTable) return FALSE;
    // Empty buckets must be null, because searches and walks stop on it.
    memset(static_cast<void*>(m_pHashTable), 0, sizeof(CAssoc*) * m_nHashTableSize);
    return TRUE;
  }
  CAssoc* GetAssocAt(ARG_KEY key, UINT& hash) const {
    // The hash is handed back even on a miss, so NewAssoc need not compute it again.
    hash = HashKey<ARG_KEY>(key);
    if (!m_pHashTable) return nullptr;
    for (CAssoc* a = m_pHashTable[hash % m_nHashTableSize]; a; a = a->pNext)
      if (a->nHashValue == hash && a->key == key) return a;
    return nullptr;
  }
  CAssoc* NewAssoc(ARG_KEY key, UINT hash) {
    // The table is made by the first insertion when InitHashTable has not already done so.
    if (!m_pHashTable && !AllocTable()) return nullptr;
    CAssoc* a = static_cast<CAssoc*>(AfxCollAlloc(sizeof(CAssoc)));
    if (!a) return nullptr;
    ::new (static_cast<void*>(&a->key)) KEY();
    ::new (static_cast<void*>(&a->value)) VALUE();
    // Key and value are constructed before this assignment, which lets a CString key be filled
    // from a plain text pointer.
    a->key = key;
    a->nHashValue = hash;
    CAssoc** bucket = &m_pHashTable[hash % m_nHashTableSize];
    // New entries go to the front of their bucket, so the order of a walk is not the order of
    // insertion.
    a->pNext = *bucket;
    *bucket = a;
    ++m_nCount;
    return a;
  }
  void FreeAssoc(CAssoc* a) {
    a->key.~KEY();
    a->value.~VALUE();
    AfxCollFree(a);
    --m_nCount;
  }

  CAssoc** m_pHashTable;
  UINT m_nHashTableSize;
  INT_PTR m_nCount;
  INT_PTR m_nBlockSize;
};

// A stored null and a missing key both read as null through the brackets; the result of Lookup
// tells them apart.
class AFX_API CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
  DECLARE_DYNAMIC(CMapPtrToPtr)
 public:
  explicit CMapPtrToPtr(INT_PTR blockSize = 10) : CMap<void*, void*, void*, void*>(blockSize) {}
};
class AFX_API CMapPtrToWord : public CMap<void*, void*, WORD, WORD> {
  DECLARE_DYNAMIC(CMapPtrToWord)
 public:
  explicit CMapPtrToWord(INT_PTR blockSize = 10) : CMap<void*, void*, WORD, WORD>(blockSize) {}
};
// Sixteen neighbouring words share a hash: 96 to 111 all give 6 and fall into one chain.
class AFX_API CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {
  DECLARE_DYNAMIC(CMapWordToPtr)
 public:
  explicit CMapWordToPtr(INT_PTR blockSize = 10) : CMap<WORD, WORD, void*, void*>(blockSize) {}
};
// Keys are looked up by plain text pointer but stored as CString, so the caller's buffer need not
// outlive the call.
class AFX_API CMapStringToPtr : public CMap<CString, LPCWSTR, void*, void*> {
  DECLARE_DYNAMIC(CMapStringToPtr)
 public:
  explicit CMapStringToPtr(INT_PTR blockSize = 10) : CMap<CString, LPCWSTR, void*, void*>(blockSize) {}
};
class AFX_API CMapStringToOb : public CMap<CString, LPCWSTR, CObject*, CObject*> {
  DECLARE_DYNAMIC(CMapStringToOb)
 public:
  explicit CMapStringToOb(INT_PTR blockSize = 10) : CMap<CString, LPCWSTR, CObject*, CObject*>(blockSize) {}
};
// Values are also passed as text pointers and kept as strings of the map's own, while Lookup fills
// a CString.
class AFX_API CMapStringToString : public CMap<CString, LPCWSTR, CString, LPCWSTR> {
  DECLARE_DYNAMIC(CMapStringToString)
 public:
  explicit CMapStringToString(INT_PTR blockSize = 10)
      : CMap<CString, LPCWSTR, CString, LPCWSTR>(blockSize) {}
};
