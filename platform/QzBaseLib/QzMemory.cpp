// Pooled memory: size-class pools of counted blocks, large blocks, object
// pools and the handlers of the value types. All memory comes from the task
// allocator.
#include <qz/QzBaseLib.h>

#include <objbase.h>
#include <stddef.h>
#include <string.h>
#include <emmintrin.h>

#include <new>

namespace {

// Header of one pool block (one task-allocator allocation); its elements
// follow it.
struct alignas(8) PoolBlock {
  PoolBlock* prev;
  PoolBlock* next;
  INT32 inUse;
  INT32 pad;
  void* firstFree;
};

// Where the fields of an element header lie and how big an element is.
struct PoolShape {
  int stride;       // bytes per element, header included
  int perBlock;     // elements per pool block
  int linkOffset;   // next-free pointer
  int ownerOffset;  // owning pool block
  int headerSize;   // bytes before the payload
  int classSize;    // capacity written into counted-block headers (0: objects)
};


inline void*& LinkOf(char* e, const PoolShape& s) { return *(void**)(e + s.linkOffset); }
inline PoolBlock*& OwnerOf(char* e, const PoolShape& s) { return *(PoolBlock**)(e + s.ownerOffset); }
inline volatile LONG& RefsOf(char* e) { return *(volatile LONG*)e; }
inline char* FirstElem(PoolBlock* b) { return (char*)b + sizeof(PoolBlock); }

// A pool's lock: a word taken with one interlocked exchange. A pool holds it
// only for a few pointer moves (a new pool block's allocation aside), so a
// waiter spins briefly and then yields its time slice. Wine's slim
// reader/writer locks wake waiters on every release, which cost more than
// the allocation they guard.
void WaitForPool(volatile LONG* lock) {
  for (unsigned spins = 0;; ++spins) {
    if (*lock == 0 && InterlockedExchange(lock, 1) == 0) return;
    if (spins < 64) YieldProcessor();
    else if (spins < 128) SwitchToThread();
    else Sleep(spins < 256 ? 0 : 1);
  }
}

// The lock is nearly always free: taken inline, waited for out of line.
inline void LockPool(volatile LONG* lock) {
  if (InterlockedExchange(lock, 1) != 0) WaitForPool(lock);
}

inline void UnlockPool(volatile LONG* lock) { __atomic_store_n(lock, 0, __ATOMIC_RELEASE); }

class Locker {
 public:
  explicit Locker(volatile LONG* lock) : m_lock(lock) { LockPool(m_lock); }
  ~Locker() { UnlockPool(m_lock); }
 private:
  volatile LONG* m_lock;
};

// The two ends of a pool's block list, as the pool keeps them.
struct PoolEnds {
  void*& head;
  void*& current;
  // A pool block given back empty, kept for the next new block: its
  // elements were cleared as they were released and are on its free list,
  // so it is what a new block would be. Without it a pool whose
  // blocks are full would allocate, clear and free a whole block for every
  // short-lived element.
  void*& spare;
  PoolBlock* Head() const { return (PoolBlock*)head; }
  PoolBlock* Current() const { return (PoolBlock*)current; }
};

// Clears bytes at p, not one more. The stores are inline: most elements
// are a few words, where a call to the C library would cost more than the
// clearing.
inline void ClearBytes(char* p, SIZE_T bytes) {
  if (bytes > 256) {
    memset(p, 0, bytes);
    return;
  }
  const __m128i zero = _mm_setzero_si128();
  SIZE_T i = 0;
  for (; i + 16 <= bytes; i += 16) _mm_storeu_si128((__m128i*)(p + i), zero);
  if (i + 8 <= bytes) {
    _mm_storel_epi64((__m128i*)(p + i), zero);
    i += 8;
  }
  for (; i < bytes; ++i) p[i] = 0;
}

PoolBlock* NewPoolBlock(const PoolShape& s, void*& spare) {
  PoolBlock* b = (PoolBlock*)spare;
  if (b) {
    // Every element is free and on the block's free list already.
    spare = nullptr;
    b->prev = b->next = nullptr;
    return b;
  } else {
    SIZE_T bytes = sizeof(PoolBlock) + (SIZE_T)s.stride * (SIZE_T)s.perBlock;
    b = (PoolBlock*)CoTaskMemAlloc(bytes);
    if (!b) return nullptr;
    b->prev = b->next = nullptr;
    b->inUse = 0;
    b->pad = 0;
  }
  char* e = FirstElem(b);
  b->firstFree = e;
  // The elements are cleared at once (one clear per element starts over
  // for each), then their headers are written.
  memset(e, 0, (SIZE_T)s.stride * (SIZE_T)s.perBlock);
  for (int i = 0; i < s.perBlock; ++i, e += s.stride) {
    RefsOf(e) = -1;
    OwnerOf(e, s) = b;
    LinkOf(e, s) = (i + 1 < s.perBlock) ? e + s.stride : nullptr;
  }
  return b;
}

void Unlink(PoolEnds& p, PoolBlock* b) {
  if (b->prev) b->prev->next = b->next; else p.head = b->next;
  if (b->next) b->next->prev = b->prev;
  b->prev = b->next = nullptr;
}

void PushHead(PoolEnds& p, PoolBlock* b) {
  b->prev = nullptr;
  b->next = p.Head();
  if (p.head) p.Head()->prev = b;
  p.head = b;
}

// Takes one element (reference count 1, link cleared); null when no memory
// is left. The caller holds the pool's lock.
char* PoolAlloc(PoolEnds p, const PoolShape& s) {
  if (!p.head || !p.current) {
    PoolBlock* b = NewPoolBlock(s, p.spare);
    if (!b) return nullptr;
    PushHead(p, b);
    p.current = b;
  }
  PoolBlock* b = p.Current();
  char* e = (char*)b->firstFree;
  b->firstFree = LinkOf(e, s);
  b->inUse++;
  RefsOf(e) = 1;
  LinkOf(e, s) = nullptr;
  if (b->inUse == s.perBlock) p.current = b->prev;
  return e;
}

// Whether e is an element slot of its owning pool block.
bool InsideOwner(char* e, const PoolShape& s) {
  PoolBlock* b = OwnerOf(e, s);
  if (!b) return false;
  char* first = FirstElem(b);
  return e >= first && e < first + (SIZE_T)s.stride * s.perBlock && (e - first) % s.stride == 0;
}

// Clears what an element held.
void ClearPayload(char* e, const PoolShape& s) {
  ClearBytes(e + s.headerSize, (SIZE_T)(s.stride - s.headerSize));
}

// Gives back an element whose reference count has dropped to 0. The caller
// holds the pool's lock and has checked InsideOwner.
void PoolRelease(PoolEnds p, const PoolShape& s, char* e) {
  PoolBlock* b = OwnerOf(e, s);
  if (RefsOf(e) == -1) return;  // already free: nothing changes
  bool wasFull = b->inUse == s.perBlock;
  ClearPayload(e, s);
  RefsOf(e) = -1;
  LinkOf(e, s) = b->firstFree;
  b->firstFree = e;
  b->inUse--;
  if (wasFull) {
    Unlink(p, b);
    PushHead(p, b);
    if (!p.current) p.current = b;
  }
  if (b->inUse == 0 && (p.head != b || b->next)) {
    if (p.current == b) p.current = b->prev;
    Unlink(p, b);
    if (!p.spare) p.spare = b;
    else CoTaskMemFree(b);
  }
}

// Frees every pool block with no element in use (blocks still in use stay,
// so that values released later find their block). The caller holds the
// lock.
void PoolClear(PoolEnds p, const PoolShape& s) {
  CoTaskMemFree(p.spare);
  p.spare = nullptr;
  PoolBlock* b = p.Head();
  while (b) {
    PoolBlock* next = b->next;
    if (b->inUse == 0) {
      if (p.current == b) p.current = b->prev;
      Unlink(p, b);
      CoTaskMemFree(b);
    }
    b = next;
  }
  if (!p.current) {
    for (PoolBlock* x = p.Head(); x; x = x->next)
      if (x->inUse < s.perBlock) { p.current = x; break; }
  }
}

int CountBlocks(void* head, volatile LONG* lock, int* inUse) {
  int n = 0, used = 0;
  {
    Locker hold(lock);
    for (PoolBlock* b = (PoolBlock*)head; b; b = b->next) { ++n; used += b->inUse; }
  }
  if (inUse) *inUse = used;
  return n;
}

// ---- size classes of counted blocks ----

constexpr int kClassSize[QZ_BLOCK_CLASSES] = {16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192};
constexpr int kClassPerBlock[QZ_BLOCK_CLASSES] = {512, 512, 512, 256, 128, 128, 64, 64, 32, 32};

struct ClassPool {
  void* head;
  void* current;
  void* spare;
  volatile LONG lock;
};
ClassPool g_classPools[QZ_BLOCK_CLASSES];  // zero-initialised: no constructor runs

constexpr PoolShape ClassShape(int i);

// At exit (or when the DLL is unloaded) the pool blocks that hold no value
// are freed; blocks with values still alive stay for those values.
struct ClassPoolsAtExit {
  ~ClassPoolsAtExit() {
    for (int i = 0; i < QZ_BLOCK_CLASSES; ++i) {
      Locker lock(&g_classPools[i].lock);
      PoolClear(PoolEnds{g_classPools[i].head, g_classPools[i].current, g_classPools[i].spare}, ClassShape(i));
    }
  }
};
ClassPoolsAtExit g_classPoolsAtExit;

constexpr PoolShape ClassShape(int i) {
  PoolShape s{};
  int raw = (int)sizeof(Qz_BlockHeader) + kClassSize[i] + QZ_BLOCK_SPARE;
  s.stride = (raw + 7) / 8 * 8;
  s.perBlock = kClassPerBlock[i];
  s.linkOffset = offsetof(Qz_BlockHeader, link);
  s.ownerOffset = offsetof(Qz_BlockHeader, owner);
  s.headerSize = sizeof(Qz_BlockHeader);
  s.classSize = kClassSize[i];
  return s;
}

// The classes are the powers of two from 16 to 8192: the class of n is
// found from its highest bit.
int ClassIndexFor(int n) {
  if (n <= 16) return n < 0 ? -1 : 0;
  if (n > 8192) return -1;
  return 32 - __builtin_clz((unsigned)(n - 1)) - 4;
}

int ClassIndexOfCapacity(int cap) {
  if (cap < 16 || cap > 8192 || (cap & (cap - 1))) return -1;
  return 31 - __builtin_clz((unsigned)cap) - 4;
}

// The shapes of the classes, fixed when the library is built (no guard to
// test on every allocation, and ready before any constructor runs).
struct ClassShapes {
  PoolShape shape[QZ_BLOCK_CLASSES];
};
constexpr ClassShapes MakeClassShapes() {
  ClassShapes t{};
  for (int i = 0; i < QZ_BLOCK_CLASSES; ++i) t.shape[i] = ClassShape(i);
  return t;
}
constexpr ClassShapes g_classShapes = MakeClassShapes();

inline const PoolShape& ShapeOfClass(int i) { return g_classShapes.shape[i]; }

int LargeCapacity(int n) {
  if (n <= 16384) return 32768;
  long long cap = 2LL * n - 1;
  if (cap > QZ_BLOCK_MAX) cap = QZ_BLOCK_MAX;
  return (int)cap;
}

// Large blocks given back, kept for the next large requests they can serve.
// Memory fresh from the system costs a page fault for every page first
// written (under Wine on a virtual machine some microseconds each, a third
// of the time of writing out a saved document); a block used before has its
// pages in place. A few blocks are kept, so that blocks of different sizes
// given back in turn (a received message's, a saved document's) do not
// displace one another: each of 1 MB to 64 MB, at most kStoreBlocks of them
// and kStoreMost bytes together (the oldest is freed first), and each given
// only to a request of at least half its room, so that a small value never
// holds a large block. Their bytes were cleared as they were given back.
constexpr int kStoreBlocks = 4;
struct LargeStore {
  Qz_BlockHeader* block[kStoreBlocks];  // oldest first
  SIZE_T room[kStoreBlocks];            // bytes of each data area, without the spare bytes
  int count;
  SIZE_T total;  // the rooms together
  volatile LONG lock;
  bool closed;  // set at exit: a block given back later is freed
};
LargeStore g_largeStore;  // zero-initialised: no constructor runs

constexpr SIZE_T kSpareLeast = (SIZE_T)1 << 20;
constexpr SIZE_T kSpareMost = (SIZE_T)64 << 20;
constexpr SIZE_T kStoreMost = (SIZE_T)64 << 20;

// The room of a large block's data area: its allocation's size, less the
// header and the spare bytes; 0 when the task allocator cannot say.
SIZE_T LargeRoom(Qz_BlockHeader* h) {
  IMalloc* malloc = nullptr;
  if (FAILED(CoGetMalloc(1, &malloc)) || !malloc) return 0;
  SIZE_T bytes = malloc->GetSize(h);
  malloc->Release();
  const SIZE_T overhead = sizeof(Qz_BlockHeader) + QZ_BLOCK_SPARE;
  return bytes == (SIZE_T)-1 || bytes < overhead ? 0 : bytes - overhead;
}

// Takes the kept block at i out of the store. The caller holds its lock.
Qz_BlockHeader* RemoveKept(int i) {
  LargeStore& st = g_largeStore;
  Qz_BlockHeader* h = st.block[i];
  st.total -= st.room[i];
  for (int j = i + 1; j < st.count; ++j) {
    st.block[j - 1] = st.block[j];
    st.room[j - 1] = st.room[j];
  }
  --st.count;
  return h;
}

// The kept block given back last whose room holds cap bytes, cap being at
// least half of it; else null. A capacity under 1 MB takes none: the store
// is for blocks of a megabyte and more, and a smaller value is served
// fresh, as it would be without the store.
Qz_BlockHeader* TakeSpareLarge(int cap) {
  if ((SIZE_T)cap < kSpareLeast) return nullptr;
  Locker lock(&g_largeStore.lock);
  for (int i = g_largeStore.count - 1; i >= 0; --i) {
    const SIZE_T room = g_largeStore.room[i];
    if (room >= (SIZE_T)cap && room <= (SIZE_T)cap * 2) return RemoveKept(i);
  }
  return nullptr;
}

// Keeps a cleared large block in the store, freeing the oldest kept ones
// beyond its bounds, or frees it when it is too small or too large to keep.
void KeepOrFreeLarge(Qz_BlockHeader* h) {
  // Only a block of a capacity the store serves (its room is at least the
  // capacity) can be taken again: the others are told apart without asking
  // the allocator.
  const SIZE_T cap = (SIZE_T)h->capacity;
  SIZE_T room = cap < kSpareLeast || cap > kSpareMost ? 0 : LargeRoom(h);
  if (room < kSpareLeast || room > kSpareMost) {
    CoTaskMemFree(h);
    return;
  }
  Qz_BlockHeader* freed[kStoreBlocks + 1];
  int nFreed = 0;
  {
    LargeStore& st = g_largeStore;
    Locker lock(&st.lock);
    if (st.closed) {
      freed[nFreed++] = h;
    } else {
      while (st.count > 0 && (st.count == kStoreBlocks || st.total + room > kStoreMost)) freed[nFreed++] = RemoveKept(0);
      st.block[st.count] = h;
      st.room[st.count] = room;
      ++st.count;
      st.total += room;
    }
  }
  for (int i = 0; i < nFreed; ++i) CoTaskMemFree(freed[i]);
}

struct LargeStoreAtExit {
  ~LargeStoreAtExit() {
    Locker lock(&g_largeStore.lock);
    while (g_largeStore.count > 0) CoTaskMemFree(RemoveKept(0));
    g_largeStore.closed = true;
  }
};
LargeStoreAtExit g_largeStoreAtExit;

PoolShape ObjShape(int elemSize, int perBlock) {
  PoolShape s;
  s.stride = (int)sizeof(Qz_ObjElemHeader) + elemSize;
  s.perBlock = perBlock;
  s.linkOffset = offsetof(Qz_ObjElemHeader, next);
  s.ownerOffset = offsetof(Qz_ObjElemHeader, owner);
  s.headerSize = sizeof(Qz_ObjElemHeader);
  s.classSize = 0;
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Counted blocks
// ---------------------------------------------------------------------------

int QzBlockCapacityFor(int n) {
  if (n < 0 || n > QZ_BLOCK_MAX) return 0;
  int i = ClassIndexFor(n);
  return i >= 0 ? kClassSize[i] : LargeCapacity(n);
}

namespace {
// The largest request served; below QZ_BLOCK_MAX only while a test makes
// allocations fail.
volatile LONG g_blockLimit = QZ_BLOCK_MAX;
}  // namespace

int QzBlockSetLimit(int n) {
  if (n < 0) n = 0;
  if (n > QZ_BLOCK_MAX) n = QZ_BLOCK_MAX;
  return (int)InterlockedExchange(&g_blockLimit, n);
}

void* QzBlockAlloc(int n) {
  if (n < 0 || n > g_blockLimit) return nullptr;
  int i = ClassIndexFor(n);
  if (i >= 0) {
    const PoolShape& s = ShapeOfClass(i);
    ClassPool& cp = g_classPools[i];
    char* e;
    {
      Locker lock(&cp.lock);
      e = PoolAlloc(PoolEnds{cp.head, cp.current, cp.spare}, s);
    }
    if (!e) return nullptr;
    Qz_BlockHeader* h = (Qz_BlockHeader*)e;
    h->capacity = s.classSize;
    h->length = 0;
    h->highest = 0;
    return h + 1;
  }
  int cap = LargeCapacity(n);
  Qz_BlockHeader* h = TakeSpareLarge(cap);
  if (!h) {
    SIZE_T bytes = sizeof(Qz_BlockHeader) + (SIZE_T)cap + QZ_BLOCK_SPARE;
    bytes = (bytes + 7) / 8 * 8;
    h = (Qz_BlockHeader*)CoTaskMemAlloc(bytes);
    if (!h) return nullptr;
  }
  h->refs = 1;
  h->capacity = cap;
  h->length = 0;
  h->highest = 0;
  h->link = nullptr;
  h->owner = nullptr;
  // Writers fill what they use and terminate it; the first bytes are
  // cleared so that an unwritten block reads as empty text.
  memset(h + 1, 0, QZ_BLOCK_SPARE);
  return h + 1;
}

LONG QzBlockAddRef(void* data) {
  if (!data) return 0;
  return InterlockedIncrement(&QzBlockHeader(data)->refs);
}

LONG QzBlockRelease(void* data) {
  if (!data) return 0;
  Qz_BlockHeader* h = QzBlockHeader(data);
  LONG r = InterlockedDecrement(&h->refs);
  if (r != 0) return r < 0 ? 0 : r;
  int i = ClassIndexOfCapacity(h->capacity);
  if (i >= 0) {
    const PoolShape& s = ShapeOfClass(i);
    if (!InsideOwner((char*)h, s)) return 0;
    ClassPool& cp = g_classPools[i];
    Locker lock(&cp.lock);
    PoolRelease(PoolEnds{cp.head, cp.current, cp.spare}, s, (char*)h);
    return 0;
  }
  // The bytes up to the highest length its user noted are cleared; the rest
  // of its capacity was never written, and clearing it would only bring it
  // into memory. (Pointer lists note their length in items, so only part
  // of their array is cleared: every user of a block writes what it reads.)
  const INT64 held = (INT64)h->highest + QZ_BLOCK_SPARE;
  memset(data, 0, (SIZE_T)(held < h->capacity ? held : h->capacity));
  KeepOrFreeLarge(h);
  return 0;
}

int QzBlockPoolInfo(int i, int* poolBlocks, int* inUse) {
  if (i < 0 || i >= QZ_BLOCK_CLASSES) return 0;
  int n = CountBlocks(g_classPools[i].head, &g_classPools[i].lock, inUse);
  if (poolBlocks) *poolBlocks = n;
  return kClassSize[i];
}

// ---------------------------------------------------------------------------
// Object pools
// ---------------------------------------------------------------------------

Qz_ObjBufPool::~Qz_ObjBufPool() { Clear(); }

void* Qz_ObjBufPool::AllocObj() {
  PoolShape s = ObjShape(m_elemSize, m_perBlock);
  char* e;
  {
    Locker lock(&m_lock);
    e = PoolAlloc(PoolEnds{m_head, m_current, m_spare}, s);
  }
  return e ? e + sizeof(Qz_ObjElemHeader) : nullptr;
}

void Qz_ObjBufPool::ReleaseObj(void* obj) {
  if (!obj) return;
  PoolShape s = ObjShape(m_elemSize, m_perBlock);
  char* e = (char*)obj - sizeof(Qz_ObjElemHeader);
  if (!InsideOwner(e, s)) return;
  Locker lock(&m_lock);
  PoolRelease(PoolEnds{m_head, m_current, m_spare}, s, e);
}

void Qz_ObjBufPool::Clear() {
  PoolShape s = ObjShape(m_elemSize, m_perBlock);
  Locker lock(&m_lock);
  PoolClear(PoolEnds{m_head, m_current, m_spare}, s);
}

int Qz_ObjBufPool::GetBlockCount() const { return CountBlocks(m_head, &m_lock, nullptr); }

int Qz_ObjBufPool::GetInUse() const {
  int used = 0;
  CountBlocks(m_head, &m_lock, &used);
  return used;
}

LONG Qz_ObjBufPool::AddRefObj(void* obj) {
  if (!obj) return 0;
  Qz_ObjElemHeader* h = (Qz_ObjElemHeader*)((char*)obj - sizeof(Qz_ObjElemHeader));
  return InterlockedIncrement(&h->refs);
}

LONG Qz_ObjBufPool::GetRefs(const void* obj) {
  if (!obj) return 0;
  const Qz_ObjElemHeader* h = (const Qz_ObjElemHeader*)((const char*)obj - sizeof(Qz_ObjElemHeader));
  return h->refs;
}

LONG Qz_ObjBufPool::DropRefObj(void* obj) {
  if (!obj) return -1;
  Qz_ObjElemHeader* h = (Qz_ObjElemHeader*)((char*)obj - sizeof(Qz_ObjElemHeader));
  return InterlockedDecrement(&h->refs);
}

// ---------------------------------------------------------------------------
// Handlers
// ---------------------------------------------------------------------------

void* Qz_ListObjHandler::NewItem(const void* src) {
  void* obj = m_pool ? m_pool->AllocObj() : nullptr;
  if (!obj) return nullptr;
  Construct(obj);
  if (src) Copy(obj, src);
  return obj;
}

void Qz_ListObjHandler::AddRefItem(void* item) { Qz_ObjBufPool::AddRefObj(item); }

void Qz_ListObjHandler::ReleaseItem(void* item) {
  if (!item) return;
  if (Qz_ObjBufPool::DropRefObj(item) == 0) {
    Destroy(item);
    m_pool->ReleaseObj(item);
  }
}

namespace {
Qz_BufferHandler g_bufferHandler;
Qz_AStringHandler g_astringHandler;
Qz_WStringHandler g_wstringHandler;
}  // namespace

Qz_BufferHandler* Qz_BufferHandler::Get() { return &g_bufferHandler; }
void Qz_BufferHandler::Construct(void* obj) { new (obj) Qz_Buffer(); }
void Qz_BufferHandler::Destroy(void* obj) { ((Qz_Buffer*)obj)->~Qz_Buffer(); }
void Qz_BufferHandler::Copy(void* dst, const void* src) { *(Qz_Buffer*)dst = *(const Qz_Buffer*)src; }
int Qz_BufferHandler::Compare(const void* a, const void* b) {
  return Qz_Buffer::Compare(*(const Qz_Buffer*)a, *(const Qz_Buffer*)b);
}

Qz_AStringHandler* Qz_AStringHandler::Get() { return &g_astringHandler; }
void Qz_AStringHandler::Construct(void* obj) { new (obj) Qz_AString(); }
void Qz_AStringHandler::Destroy(void* obj) { ((Qz_AString*)obj)->~Qz_AString(); }
void Qz_AStringHandler::Copy(void* dst, const void* src) { *(Qz_AString*)dst = *(const Qz_AString*)src; }
int Qz_AStringHandler::Compare(const void* a, const void* b) {
  return qz_strcmpA(((const Qz_AString*)a)->GetString(), ((const Qz_AString*)b)->GetString());
}

Qz_WStringHandler* Qz_WStringHandler::Get() { return &g_wstringHandler; }
void Qz_WStringHandler::Construct(void* obj) { new (obj) Qz_WString(); }
void Qz_WStringHandler::Destroy(void* obj) { ((Qz_WString*)obj)->~Qz_WString(); }
void Qz_WStringHandler::Copy(void* dst, const void* src) { *(Qz_WString*)dst = *(const Qz_WString*)src; }
int Qz_WStringHandler::Compare(const void* a, const void* b) {
  return qz_strcmpW(((const Qz_WString*)a)->GetString(), ((const Qz_WString*)b)->GetString());
}
