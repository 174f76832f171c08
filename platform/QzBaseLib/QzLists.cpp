// Qz_ObjList with its string forms, the string-list parse, and Qz_PtrList.
#include "QzBaseInternal.h"

#include <objbase.h>
#include <stdlib.h>

#include <new>
#include <string.h>
#include <wchar.h>

namespace {

// Qz_ObjList keeps its length in the block header in bytes, so counts are multiplied or divided by
// this.
const int kSlot = (int)sizeof(void*);

inline int SlotCount(void* const* items) { return items ? QzBlockHeader(items)->length / kSlot : 0; }

inline void SetSlotCount(void** items, int n) {
  QzSetBlockLength(QzBlockHeader(items), n * kSlot);
  memset(items + n, 0, QZ_BLOCK_SPARE);
}

// Drops one reference to an item array; the last reference releases the
// items through the handler.
void ReleaseArray(Qz_ListObjHandler* handler, void** items) {
  if (!items) return;
  Qz_BlockHeader* h = QzBlockHeader(items);
  // While other lists still hold the array, its items must stay untouched. The atomic decrement
  // makes sure that a single caller sees the 0 and goes on to release them.
  if (InterlockedDecrement(&h->refs) != 0) return;
  int n = h->length / kSlot;
  if (handler)
    for (int i = 0; i < n; ++i) handler->ReleaseItem(items[i]);
  // The decrement has left 0; the count goes back to 1 so that QzBlockRelease is handed a block
  // with one owner.
  h->refs = 1;
  QzBlockRelease(items);
}

// Compares two UTF-16 items without letter case; items live in the pool of
// Qz_WStringHandler, so they can move between the two kinds of lists.
class NoCaseWStringHandler : public Qz_ListObjHandler {
 public:
  NoCaseWStringHandler() : Qz_ListObjHandler(Qz_WStringHandler::Get()) {}
  void Construct(void* obj) override { Qz_WStringHandler::Get()->Construct(obj); }
  void Destroy(void* obj) override { Qz_WStringHandler::Get()->Destroy(obj); }
  void Copy(void* dst, const void* src) override { Qz_WStringHandler::Get()->Copy(dst, src); }
  int Compare(const void* a, const void* b) override {
    return qz_stricmp2W(((const Qz_WString*)a)->GetString(), ((const Qz_WString*)b)->GetString());
  }
};

Qz_ListObjHandler* NoCaseHandler() {
  // The one shared instance also serves as a mark: Qz_WStrList::Find compares a list's handler
  // with it to learn how the list is ordered.
  static NoCaseWStringHandler handler;
  return &handler;
}

}  // namespace

// ===========================================================================
// Qz_ObjList
// ===========================================================================

Qz_ObjList::Qz_ObjList(Qz_ListObjHandler* handler, int sorted)
    : m_handler(handler), m_sorted(sorted ? 1 : 0), m_items(nullptr) {}

Qz_ObjList::Qz_ObjList(const Qz_ObjList& other)
    : m_handler(other.m_handler), m_sorted(other.m_sorted), m_items(nullptr) {
  // m_items has to be null by now, because AssignList first releases what the list holds.
  AssignList(other);
}

Qz_ObjList::~Qz_ObjList() { ReleaseList(); }

Qz_ObjList& Qz_ObjList::operator=(const Qz_ObjList& other) {
  AssignList(other);
  return *this;
}

int Qz_ObjList::Count() const { return SlotCount(m_items); }

// Makes room without changing the count. An array shared with another list is copied even if it is
// large enough, so later additions can go in place.
int Qz_ObjList::Reserve(int n) {
  const int count = Count();
  if (n <= count) return 1;
  if (n > QZ_BLOCK_MAX / kSlot) return 0;  // more than an array can hold
  if (m_items && QzBlockHeader(m_items)->refs == 1 && QzBlockHeader(m_items)->capacity >= n * kSlot) return 1;
  if (!Resize(n)) return 0;
  // Resize has raised the count to n. The added slots are null, so setting it back leaves no item
  // behind.
  SetSlotCount(m_items, count);
  return 1;
}

// Changes the count and also makes the array this list's own. Callers use Resize(Count()) for the
// second effect before they write to slots. On failure it returns 0 and the list is unchanged.
int Qz_ObjList::Resize(int n) {
  if (n < 0 || n > QZ_BLOCK_MAX / kSlot) return 0;
  int count = Count();
  if (m_items) {
    Qz_BlockHeader* h = QzBlockHeader(m_items);
    if (h->refs == 1 && h->capacity >= n * kSlot) {
      // Lists mostly grow by one: that slot is cleared here, not by a
      // call to the C library.
      if (n == count + 1) m_items[count] = nullptr;
      else if (n > count) memset(m_items + count, 0, (size_t)(n - count) * kSlot);
      SetSlotCount(m_items, n);
      return 1;
    }
  }
  void** fresh = (void**)QzBlockAlloc(n * kSlot);
  if (!fresh) return 0;
  int keep = count < n ? count : n;
  memset(fresh, 0, (size_t)n * kSlot);
  if (keep) memcpy(fresh, m_items, (size_t)keep * kSlot);
  SetSlotCount(fresh, n);
  if (m_items && QzBlockHeader(m_items)->refs != 1) {
    // The old array stays with its other owners: the copied items are now
    // shared by both arrays.
    for (int i = 0; i < keep; ++i)
      if (fresh[i] && m_handler) m_handler->AddRefItem(fresh[i]);
    // The old array may go only after the copied items have references of their own; its other
    // owners could drop it at any moment and release the items with it.
    ReleaseArray(m_handler, m_items);
  } else if (m_items) {
    // With a single owner the kept items simply move to the new array and their reference counts
    // stay as they are. Those cut off by a smaller n are released here.
    for (int i = keep; i < count; ++i)
      if (m_items[i] && m_handler) m_handler->ReleaseItem(m_items[i]);
    QzBlockRelease(m_items);
  }
  m_items = fresh;
  return 1;
}

// Returns an item the caller may change, so sharing is undone at two levels: first the array
// through Resize, then the item by cloning. An index past the end fails unless create is set, in
// which case the list grows to reach it.
void* Qz_ObjList::GetItem(int i, int create) {
  if (i < 0 || !m_handler) return nullptr;
  int count = Count();
  if (i >= count) {
    if (!create || !Resize(i + 1)) return nullptr;
  } else if (!Resize(count)) {
    return nullptr;
  }
  void*& slot = m_items[i];
  if (!slot) {
    slot = m_handler->NewItem(nullptr);
  } else if (Qz_ObjBufPool::GetRefs(slot) > 1) {
    void* clone = m_handler->NewItem(slot);
    if (!clone) return nullptr;
    // The shared item is let go after its clone exists, so a failed clone leaves the slot as it
    // was.
    m_handler->ReleaseItem(slot);
    slot = clone;
  }
  return slot;
}

// For reading only: nothing is copied, and the item may be shared with other lists. An empty slot
// gives null, just like a bad index.
const void* Qz_ObjList::PeekItem(int i) const {
  if (i < 0 || i >= Count()) return nullptr;
  return m_items[i];
}

// Finds the first position whose item is not below key, which is also where key would be inserted:
// among 10, 20, 30 the key 20 gives 1 and 25 gives 2. Empty slots count as below every key. The
// items must be in the order of the handler's Compare.
int Qz_ObjList::LowerBound(const void* key) const {
  int lo = 0, hi = Count();
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    const void* item = m_items[mid];
    if (!item || m_handler->Compare(item, key) < 0) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// A sorted list holds no second item that compares equal: the existing one is overwritten with obj
// and its position returned. An unsorted list appends.
int Qz_ObjList::Add(const void* obj) {
  if (!m_handler) return -1;
  if (!m_sorted) return Append(obj);
  if (!obj) return -1;
  int pos = LowerBound(obj);
  if (pos < Count() && m_items[pos] && m_handler->Compare(m_items[pos], obj) == 0) {
    if (m_items[pos] == obj) return pos;
    // GetItem separates the item first, so lists that share it keep the old value.
    void* item = GetItem(pos);
    if (!item) return -1;
    m_handler->Copy(item, obj);
    return pos;
  }
  return Insert(pos, obj);
}

int Qz_ObjList::Append(const void* obj) {
  if (!m_handler) return -1;
  void* item = nullptr;
  // The item is created before the list grows, so a failure here leaves the list untouched. A null
  // obj stores an empty slot.
  if (obj && !(item = m_handler->NewItem(obj))) return -1;
  int n = Count();
  if (!Resize(n + 1)) {
    m_handler->ReleaseItem(item);
    return -1;
  }
  m_items[n] = item;
  return n;
}

int Qz_ObjList::Insert(int i, const void* obj) {
  if (i < 0 || !m_handler) return -1;
  int n = Count();
  if (i >= n) return Append(obj);
  void* item = nullptr;
  if (obj && !(item = m_handler->NewItem(obj))) return -1;
  if (!Resize(n + 1)) {
    m_handler->ReleaseItem(item);
    return -1;
  }
  // For a moment slots i and i + 1 hold the same item. The next line overwrites slot i, so no
  // reference count has to change.
  memmove(m_items + i + 1, m_items + i, (size_t)(n - i) * kSlot);
  m_items[i] = item;
  return i;
}

// A sorted list chooses the position itself and ignores i.
int Qz_ObjList::InsertOrAdd(int i, const void* obj) { return m_sorted ? Add(obj) : Insert(i, obj); }

// Returns 0 on success and -1 for a bad index or a failed separation. An n that reaches past the
// end is cut to what is there.
int Qz_ObjList::Delete(int i, int n) {
  int count = Count();
  if (count == 0 || i < 0 || i >= count) return -1;
  if (n > count - i) n = count - i;
  if (n <= 0) return 0;
  // The array has to be this list's own before items are released, or other lists sharing it would
  // be left with released items.
  if (!Resize(count)) return -1;
  for (int k = i; k < i + n; ++k)
    if (m_items[k]) m_handler->ReleaseItem(m_items[k]);
  memmove(m_items + i, m_items + i + n, (size_t)(count - i - n) * kSlot);
  SetSlotCount(m_items, count - n);
  // A list emptied this way gives its array back too.
  if (count == n) ReleaseList();
  return 0;
}

int Qz_ObjList::Find(const void* key) const {
  int n = Count();
  if (!m_handler || n == 0 || !key) return -1;
  if (m_sorted) {
    int pos = LowerBound(key);
    if (pos < n && m_items[pos] && m_handler->Compare(m_items[pos], key) == 0) return pos;
    return -1;
  }
  for (int i = 0; i < n; ++i)
    if (m_items[i] && m_handler->Compare(m_items[i], key) == 0) return i;
  return -1;
}

// Shares the other list's array instead of copying items; the copy is made at the first change.
// The reference is taken before the old content goes, and the old content is released while
// m_handler is still the handler that made it.
void Qz_ObjList::AssignList(const Qz_ObjList& other) {
  if (&other == this) return;
  void** items = other.m_items;
  QzBlockAddRef(items);
  ReleaseList();
  m_handler = other.m_handler;
  m_sorted = other.m_sorted;
  m_items = items;
}

void Qz_ObjList::ReleaseList() {
  void** items = m_items;
  // Cleared first, so the list is already empty while the handler releases the items.
  m_items = nullptr;
  ReleaseArray(m_handler, items);
}

// ===========================================================================
// The string-list parse (wide and narrow)
// ===========================================================================

namespace {

template <class CharT>
struct ParseText {
  const CharT* s;
  int n;
  bool InSet(CharT c, const CharT* set) const {
    // Without a delimiter set nothing matches, and the text is not split.
    if (!set) return false;
    for (; *set; ++set)
      if (*set == c) return true;
    return false;
  }
};

inline bool IsQuote(int c) { return c == '"' || c == '\''; }

int ClosingOf(int c) { return c == '(' ? ')' : c == '[' ? ']' : c == '{' ? '}' : 0; }

// Other characters stand for themselves, so an escaped quote yields the quote.
int EscapedValue(int c) { return c == 'r' ? '\r' : c == 'n' ? '\n' : c == 't' ? '\t' : c; }

// A growing item under construction.
template <class CharT>
class Item {
 public:
  Item() : m_buf(m_local), m_len(0), m_cap(128) {}
  ~Item() {
    if (m_buf != m_local) CoTaskMemFree(m_buf);
  }
  void Put(CharT c) {
    if (m_len == m_cap) {
      CharT* fresh = (CharT*)CoTaskMemAlloc((SIZE_T)m_cap * 2 * sizeof(CharT));
      if (!fresh) return;
      memcpy(fresh, m_buf, (size_t)m_len * sizeof(CharT));
      if (m_buf != m_local) CoTaskMemFree(m_buf);
      m_buf = fresh;
      m_cap *= 2;
    }
    m_buf[m_len++] = c;
  }
  // The buffer is kept for the next item, so a long item pays for its growth once.
  void Clear() { m_len = 0; }
  const CharT* Data() const { return m_buf; }
  int Length() const { return m_len; }

 private:
  CharT m_local[128];
  CharT* m_buf;
  int m_len;
  int m_cap;
};

struct ParseOptions {
  int escape, merge, quotes, dropQuotes, dropDelim, brackets;
  bool narrow;
};

// Splits text; add(data, len) receives each item.
template <class CharT, class AddFn>
void ParseItems(const CharT* text, int len, const CharT* delims, const ParseOptions& o, AddFn add) {
  ParseText<CharT> t = {text, len};
  Item<CharT> cur;
  bool lfIsDelim = t.InSet((CharT)'\n', delims);
  // The opening quote and the awaited closing bracket; 0 means not inside. At most one of them is
  // set at a time.
  int quote = 0, close = 0;
  bool escapedQuoteSeen = false;
  bool lastWasDelim = false;
  // Rule for a quote after a backslash (wide form only).
  auto escapedAt = [&](int i) {
    // A backslash that itself follows a backslash doesn't escape the quote.
    return !o.narrow && i > 0 && text[i - 1] == '\\' && !(i > 1 && text[i - 2] == '\\');
  };
  for (int i = 0; i < len; ++i) {
    CharT c = text[i];
    lastWasDelim = false;
    // The trail byte of a double-byte character can equal a delimiter, quote or backslash, so the
    // pair is copied without being tested.
    if (o.narrow && qz_isleadbyte((unsigned char)c) && i + 1 < len) {
      cur.Put(c);
      cur.Put(text[++i]);
      continue;
    }
    if (quote) {
      if (o.escape && c == (CharT)o.escape && i + 1 < len) {
        CharT next = text[++i];
        // When the quotes are dropped, the escape is resolved, so \n becomes a line feed. When
        // they stay, both characters are kept and the item can be parsed again later.
        if (o.dropQuotes) {
          cur.Put((CharT)EscapedValue(next));
        } else {
          cur.Put(c);
          cur.Put(next);
        }
        continue;
      }
      if (c == (CharT)quote) {
        bool closes = true;
        if (escapedAt(i)) {
          // A path such as "C:\dir\" ends in a backslash before its closing quote. That quote
          // still closes if a delimiter follows and no escaped quote has been met so far;
          // otherwise it is part of the text.
          closes = i + 1 < len && t.InSet(text[i + 1], delims) && !escapedQuoteSeen;
          if (!closes) escapedQuoteSeen = true;
        }
        if (closes) {
          quote = 0;
          if (!o.dropQuotes) cur.Put(c);
          continue;
        }
      }
      cur.Put(c);
      continue;
    }
    if (close) {
      cur.Put(c);
      // The first closing bracket ends the state; nested brackets of the same kind are not
      // counted.
      if (c == (CharT)close) close = 0;
      continue;
    }
    // Outside quotes the escape character is left out of the item, and the unit after it still
    // goes through the tests below.
    if (o.escape && c == (CharT)o.escape) continue;
    if (o.quotes && IsQuote(c)) {
      if (escapedAt(i)) {
        escapedQuoteSeen = true;
      } else {
        quote = c;
        if (!o.dropQuotes) cur.Put(c);
        continue;
      }
    } else if (o.brackets && ClosingOf(c)) {
      close = ClosingOf(c);
      cur.Put(c);
      continue;
    }
    if (t.InSet(c, delims)) {
      add(cur.Data(), cur.Length());
      cur.Clear();
      lastWasDelim = true;
      if (o.merge) {
        while (i + 1 < len && t.InSet(text[i + 1], delims)) ++i;
      } else if (!o.dropDelim) {
        // A delimiter that is not dropped becomes the first character of the next item.
        cur.Put(c);
        lastWasDelim = false;
      }
      continue;
    }
    // With the line feed as a delimiter, "a\r\nb" gives "a" and "b" without a stray carriage
    // return.
    if (!o.merge && c == (CharT)'\r' && lfIsDelim) continue;
    cur.Put(c);
  }
  // A delimiter at the very end adds no empty item. The narrow form does report an empty last item
  // that was written out, such as the "" in a,"" with quotes dropped; the wide form leaves it out.
  if (cur.Length() > 0) add(cur.Data(), cur.Length());
  else if (o.narrow && len > 0 && !lastWasDelim) add(cur.Data(), 0);
}

}  // namespace

// ===========================================================================
// Qz_WStrList
// ===========================================================================

Qz_WStrList::Qz_WStrList(int sorted)
    : Qz_ObjList(sorted ? NoCaseHandler() : Qz_WStringHandler::Get(), sorted) {}

int Qz_WStrList::Add(const wchar_t* text, int n) {
  Qz_WString item(text, n);
  if (m_sorted) {
    int found = Qz_ObjList::Find(&item);
    // An entry that differs only in case is kept as it is: adding "NAME" after "Name" returns the
    // position of "Name". Qz_ObjList::Add would overwrite it.
    if (found >= 0) return found;
    return Qz_ObjList::Add(&item);
  }
  return Append(&item);
}

// The item returned is detached from other lists and may be changed. In a sorted list a new text
// can put it out of order, and the binary search relies on that order.
Qz_WString* Qz_WStrList::GetItem(int i) { return (Qz_WString*)Qz_ObjList::GetItem(i, 0); }

const Qz_WString& Qz_WStrList::GetItemNN(int i) const {
  const Qz_WString* s = (const Qz_WString*)PeekItem(i);
  return s ? *s : Qz_WString::EmptyString();
}

int Qz_WStrList::Find(const wchar_t* text, int noCase) const {
  if (!text) return -1;
  // The binary search fits only the order that ignores case; an exact search has to scan, even in
  // a sorted list.
  if (m_sorted && noCase && m_handler == NoCaseHandler()) {
    Qz_WString key(text);
    return Qz_ObjList::Find(&key);
  }
  int n = Count();
  for (int i = 0; i < n; ++i) {
    const wchar_t* s = GetItemNN(i).GetString();
    if ((noCase ? qz_stricmp2W(s, text) : qz_strcmpW(s, text)) == 0) return i;
  }
  return -1;
}

int Qz_WStrList::Parse(const wchar_t* text, const wchar_t* delims, wchar_t escape, int merge,
                       int quotes, int dropQuotes, int dropDelim, int brackets) {
  // The old items go before text is read, so text must not point into this list.
  RemoveAll();
  if (!text) return 0;
  ParseOptions o = {escape, merge, quotes, dropQuotes, dropDelim, brackets, false};
  Qz_WStrList* self = this;
  ParseItems<wchar_t>(text, (int)wcslen(text), delims, o, [self](const wchar_t* s, int n) {
    Qz_WString item(s, n);
    self->Append(&item);
  });
  return Count();
}

// ===========================================================================
// Qz_AStrList
// ===========================================================================

Qz_AStrList::Qz_AStrList() : Qz_ObjList(Qz_AStringHandler::Get(), 0) {}

int Qz_AStrList::Add(const char* text, int n) {
  Qz_AString item(text, n);
  return Qz_ObjList::Add(&item);
}

Qz_AString* Qz_AStrList::GetItem(int i) { return (Qz_AString*)Qz_ObjList::GetItem(i, 0); }

const Qz_AString& Qz_AStrList::GetItemNN(int i) const {
  // One empty string shared by every failed lookup, so the reference returned stays valid.
  static const Qz_AString empty;
  const Qz_AString* s = (const Qz_AString*)PeekItem(i);
  return s ? *s : empty;
}

int Qz_AStrList::Parse(const char* text, const char* delims, char escape, int merge, int quotes,
                       int dropQuotes, int dropDelim, int brackets) {
  RemoveAll();
  if (!text) return 0;
  ParseOptions o = {(unsigned char)escape, merge, quotes, dropQuotes, dropDelim, brackets, true};
  Qz_AStrList* self = this;
  ParseItems<char>(text, (int)strlen(text), delims, o, [self](const char* s, int n) {
    Qz_AString item(s, n);
    self->Append(&item);
  });
  return Count();
}

// ===========================================================================
// Qz_PtrList
// ===========================================================================

Qz_PtrList::Qz_PtrList(const Qz_PtrList& other) : m_data(other.m_data) { QzBlockAddRef(m_data); }

Qz_PtrList::~Qz_PtrList() { Clear(); }

Qz_PtrList& Qz_PtrList::operator=(const Qz_PtrList& other) {
  // Covers self-assignment and two lists that already share a block.
  if (other.m_data != m_data) {
    QzBlockAddRef(other.m_data);
    Clear();
    m_data = other.m_data;
  }
  return *this;
}

// Here the header's length is the number of pointers, not bytes as in the other two lists, while
// the capacity is still in bytes: five pointers on a 64-bit system store 5 but need 40 bytes.
int Qz_PtrList::Count() const { return m_data ? QzBlockHeader(m_data)->length : 0; }

// Works like Qz_ObjList::Resize, including the separation from other lists, but the pointers are
// not owned, so nothing is counted or released for them.
int Qz_PtrList::Resize(int n) {
  if (n < 0 || n > QZ_BLOCK_MAX / kSlot) return 0;
  int count = Count();
  if (m_data) {
    Qz_BlockHeader* h = QzBlockHeader(m_data);
    if (h->refs == 1 && h->capacity >= n * kSlot) {
      if (n > count) memset(m_data + count, 0, (size_t)(n - count) * kSlot);
      QzSetBlockLength(h, n);
      return 1;
    }
  }
  void** fresh = (void**)QzBlockAlloc(n * kSlot);
  if (!fresh) return 0;
  memset(fresh, 0, (size_t)n * kSlot);
  int keep = count < n ? count : n;
  if (keep) memcpy(fresh, m_data, (size_t)keep * kSlot);
  QzSetBlockLength(QzBlockHeader(fresh), n);
  QzBlockRelease(m_data);
  m_data = fresh;
  return 1;
}

int Qz_PtrList::Add(void* p) {
  int n = Count();
  if (!Resize(n + 1)) return -1;
  m_data[n] = p;
  return n;
}

int Qz_PtrList::Insert(int i, void* p) {
  if (i < 0) return -1;
  int n = Count();
  if (i >= n) return Add(p);
  if (!Resize(n + 1)) return -1;
  memmove(m_data + i + 1, m_data + i, (size_t)(n - i) * kSlot);
  m_data[i] = p;
  return i;
}

int Qz_PtrList::SetAt(int i, void* p) {
  if (i < 0 || i >= Count()) return 0;
  // Storing the same value returns early and so avoids copying a shared array.
  if (m_data[i] == p) return 1;
  if (!Resize(Count())) return 0;
  m_data[i] = p;
  return 1;
}

// A stored null cannot be told apart from a bad index.
void* Qz_PtrList::GetItem(int i) const { return (i >= 0 && i < Count()) ? m_data[i] : nullptr; }

int Qz_PtrList::Delete(int i, int n) {
  int count = Count();
  if (i < 0 || i >= count) return -1;
  if (n > count - i) n = count - i;
  if (n <= 0) return 0;
  if (!Resize(count)) return -1;
  memmove(m_data + i, m_data + i + n, (size_t)(count - i - n) * kSlot);
  // Clears the slots that the move left behind: deleting two of five at index 1 moves two pointers
  // down and zeroes slots 3 and 4.
  memset(m_data + count - n, 0, (size_t)n * kSlot);
  QzSetBlockLength(QzBlockHeader(m_data), count - n);
  return 0;
}

void Qz_PtrList::Clear() {
  QzBlockRelease(m_data);
  m_data = nullptr;
}

int Qz_PtrList::Find(const void* p) const {
  int n = Count();
  for (int i = 0; i < n; ++i)
    if (m_data[i] == p) return i;
  return -1;
}

// ===========================================================================
// Qz_IntList
// ===========================================================================

namespace {
// Qz_IntList keeps its length in bytes, so three values store 12.
const int kIntSlot = (int)sizeof(INT32);
}

Qz_IntList::Qz_IntList(const Qz_IntList& other) : m_data(other.m_data) { QzBlockAddRef(m_data); }

Qz_IntList::~Qz_IntList() { Clear(); }

Qz_IntList& Qz_IntList::operator=(const Qz_IntList& other) {
  if (other.m_data != m_data) {
    QzBlockAddRef(other.m_data);
    Clear();
    m_data = other.m_data;
  }
  return *this;
}

int Qz_IntList::Count() const { return m_data ? QzBlockHeader(m_data)->length / kIntSlot : 0; }

// Makes the array this list's own as well as changing the count. New values are zero, and a
// failure leaves the old array in place.
int Qz_IntList::Resize(int n) {
  if (n < 0 || n > QZ_BLOCK_MAX / kIntSlot) return 0;
  int count = Count();
  if (m_data) {
    Qz_BlockHeader* h = QzBlockHeader(m_data);
    if (h->refs == 1 && h->capacity >= n * kIntSlot) {
      if (n > count) memset(m_data + count, 0, (size_t)(n - count) * kIntSlot);
      QzSetBlockLength(h, n * kIntSlot);
      return 1;
    }
  }
  INT32* fresh = (INT32*)QzBlockAlloc(n * kIntSlot);
  if (!fresh) return 0;
  memset(fresh, 0, (size_t)n * kIntSlot);
  int keep = count < n ? count : n;
  if (keep) memcpy(fresh, m_data, (size_t)keep * kIntSlot);
  QzSetBlockLength(QzBlockHeader(fresh), n * kIntSlot);
  QzBlockRelease(m_data);
  m_data = fresh;
  return 1;
}

int Qz_IntList::Add(int v) {
  int n = Count();
  if (!Resize(n + 1)) return -1;
  m_data[n] = v;
  return n;
}

int Qz_IntList::Insert(int i, int v) {
  if (i < 0) return -1;
  int n = Count();
  if (i >= n) return Add(v);
  if (!Resize(n + 1)) return -1;
  memmove(m_data + i + 1, m_data + i, (size_t)(n - i) * kIntSlot);
  m_data[i] = v;
  return i;
}

int Qz_IntList::SetAt(int i, int v) {
  if (i < 0 || i >= Count()) return 0;
  if (m_data[i] == v) return 1;
  // Same count, but the array is no longer shared, so the write stays inside this list.
  if (!Resize(Count())) return 0;
  m_data[i] = v;
  return 1;
}

// A bad index reads as 0, the same as a stored 0; callers who need the difference check Count().
int Qz_IntList::GetItem(int i) const { return (i >= 0 && i < Count()) ? m_data[i] : 0; }

int Qz_IntList::Delete(int i, int n) {
  int count = Count();
  if (i < 0 || i >= count) return -1;
  if (n > count - i) n = count - i;
  if (n <= 0) return 0;
  if (!Resize(count)) return -1;
  memmove(m_data + i, m_data + i + n, (size_t)(count - i - n) * kIntSlot);
  QzSetBlockLength(QzBlockHeader(m_data), (count - n) * kIntSlot);
  return 0;
}

void Qz_IntList::Clear() {
  QzBlockRelease(m_data);
  m_data = nullptr;
}

int Qz_IntList::Find(int v) const {
  int n = Count();
  for (int i = 0; i < n; ++i)
    if (m_data[i] == v) return i;
  return -1;
}

// ===========================================================================
// Qz_NameIndex
// ===========================================================================

struct Qz_NameIndex::Slot {
  // The full hash is kept so that Grow can place entries without reading the names, and Find
  // compares text only where the hashes agree.
  unsigned hash;
  int pos;  // -1: free
  Qz_WString name;
};

namespace {

// FNV-1a over the folded units, up to the first zero.
unsigned NameHash(const wchar_t* s) {
  unsigned h = 2166136261u;
  for (; s && *s; ++s) {
    // Folding with the same function as qz_stricmp2W gives names that it calls equal the same
    // hash, which Find and Add depend on.
    h ^= (unsigned)(unsigned short)qzbase::FoldW(*s);
    h *= 16777619u;
  }
  return h;
}

}  // namespace

Qz_NameIndex::~Qz_NameIndex() { Clear(); }

void Qz_NameIndex::Clear(long stamp) {
  if (m_slots) {
    // The slots were built by placement new in memory from malloc, so their strings have to be
    // destroyed by hand before free.
    for (int i = 0; i < m_cap; ++i) m_slots[i].~Slot();
    free(m_slots);
  }
  m_slots = nullptr;
  m_cap = m_count = 0;
  m_stamp = stamp;
}

// Starts at the slot given by the low bits of the hash and steps on, wrapping from the last slot
// to the first, until the name or a free slot turns up. Add keeps at least half of the slots free,
// so the search ends.
int Qz_NameIndex::Find(const wchar_t* name) const {
  if (!m_count || !name) return -1;
  unsigned h = NameHash(name);
  for (int i = (int)(h & (unsigned)(m_cap - 1));; i = (i + 1) & (m_cap - 1)) {
    const Slot& s = m_slots[i];
    if (s.pos < 0) return -1;
    if (s.hash == h && qz_stricmp2W(s.name, name) == 0) return s.pos;
  }
}

int Qz_NameIndex::Grow() {
  // The capacity has to stay a power of two, because cap - 1 is used as a bit mask.
  int cap = m_cap ? m_cap * 2 : 64;
  if (cap <= 0 || (size_t)cap > ((size_t)1 << 30) / sizeof(Slot)) return 0;
  Slot* fresh = (Slot*)malloc((size_t)cap * sizeof(Slot));
  if (!fresh) return 0;
  for (int i = 0; i < cap; ++i) new (&fresh[i]) Slot{0, -1, Qz_WString()};
  for (int i = 0; i < m_cap; ++i) {
    Slot& old = m_slots[i];
    if (old.pos < 0) continue;
    // A wider mask can give an entry a new home, so each one is placed afresh: hash 100 sits at 36
    // with 64 slots and at 100 with 128.
    int k = (int)(old.hash & (unsigned)(cap - 1));
    while (fresh[k].pos >= 0) k = (k + 1) & (cap - 1);
    fresh[k].hash = old.hash;
    fresh[k].pos = old.pos;
    fresh[k].name = old.name;
  }
  // Clear sets the count to 0, so it is saved here. The old table is dropped only after the new
  // one is complete, and a failed allocation leaves it usable.
  int count = m_count;
  Clear(m_stamp);
  m_slots = fresh;
  m_cap = cap;
  m_count = count;
  return 1;
}

int Qz_NameIndex::Add(const Qz_WString& name, int pos) {
  // At most half of the slots are filled: the 33rd name takes 64 slots to 128. If growing fails,
  // the index is emptied and 0 returned, so it never answers from an incomplete set of names.
  if ((m_count + 1) * 2 > m_cap && !Grow()) {
    Clear(m_stamp);
    return 0;
  }
  unsigned h = NameHash(name);
  int i = (int)(h & (unsigned)(m_cap - 1));
  // A name already present keeps its first position, and the call still counts as a success.
  for (; m_slots[i].pos >= 0; i = (i + 1) & (m_cap - 1))
    if (m_slots[i].hash == h && qz_stricmp2W(m_slots[i].name, name) == 0) return 1;
  m_slots[i].hash = h;
  m_slots[i].pos = pos;
  m_slots[i].name = name;
  ++m_count;
  return 1;
}
