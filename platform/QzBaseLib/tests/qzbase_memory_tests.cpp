// Pooled memory: size classes, pool blocks, object pools and the handlers.
#include <gtest/gtest.h>
#include <qz/QzBaseLib.h>

#include <objbase.h>
#include <psapi.h>
#include <string.h>

#include <stddef.h>
#include <stdint.h>

#include <thread>
#include <vector>

namespace {

int ClassIndex(int size) {
  for (int i = 0; i < QZ_BLOCK_CLASSES; ++i)
    if (QzBlockPoolInfo(i, nullptr, nullptr) == size) return i;
  return -1;
}

struct PoolState {
  int blocks = 0, inUse = 0;
};

PoolState ClassState(int size) {
  PoolState s;
  QzBlockPoolInfo(ClassIndex(size), &s.blocks, &s.inUse);
  return s;
}

TEST(QzBlocks, HeadersArePointerSized) {
  EXPECT_EQ(sizeof(Qz_BlockHeader), 16 + 2 * sizeof(void*));
  EXPECT_EQ(offsetof(Qz_BlockHeader, link), 16u);
  EXPECT_EQ(sizeof(Qz_ObjElemHeader), 8 + 2 * sizeof(void*));
  // Data areas are 8-byte aligned, pooled or large.
  for (int n : {1, 100, 8192, 20000}) {
    void* p = QzBlockAlloc(n);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ((uintptr_t)p % 8, 0u) << n;
    QzBlockRelease(p);
  }
}

TEST(QzBlocks, RequestsLandInTheirClass) {
  const struct {
    int request, capacity;
  } cases[] = {{0, 16}, {16, 16}, {17, 32}, {100, 128}, {8192, 8192}, {8193, 32768},
               {16384, 32768}, {16385, 32769}, {20000, 39999}};
  for (const auto& c : cases) {
    EXPECT_EQ(QzBlockCapacityFor(c.request), c.capacity) << c.request;
    void* p = QzBlockAlloc(c.request);
    ASSERT_NE(p, nullptr) << c.request;
    Qz_BlockHeader* h = QzBlockHeader(p);
    EXPECT_EQ(h->capacity, c.capacity) << c.request;
    EXPECT_EQ(h->refs, 1);
    EXPECT_EQ(h->length, 0);
    EXPECT_EQ(h->owner == nullptr, c.request > 8192) << c.request;
    QzBlockRelease(p);
  }
  EXPECT_EQ(QzBlockAlloc(-1), nullptr);
  EXPECT_EQ(QzBlockCapacityFor(-1), 0);
}

TEST(QzBlocks, ReferenceCountsKeepTheBlock) {
  void* p = QzBlockAlloc(40);
  EXPECT_EQ(QzBlockAddRef(p), 2);
  EXPECT_EQ(QzBlockRelease(p), 1);
  EXPECT_EQ(QzBlockHeader(p)->refs, 1);
  EXPECT_EQ(QzBlockRelease(p), 0);
  EXPECT_EQ(QzBlockRelease(nullptr), 0);
}

// The last large block given back serves the next large request it fits
// (at least half its room), with a fresh header and none of the bytes its
// value held. A mark written past the value's length (never held, so never
// cleared) tells its memory from a new mapping at the same address, whose
// pages come zero-filled.
TEST(QzBlocks, ALargeBlockGivenBackServesTheNextRequestItFits) {
  const int kMB = 1 << 20;
  const struct {
    int first, next;
    bool same;
  } cases[] = {
      {4 * kMB, 4 * kMB, true},     // the same size again
      {4 * kMB, 3 * kMB, true},     // somewhat smaller
      {4 * kMB, 1 * kMB, false},    // far smaller: the large block stays spare
      {4 * kMB, 5 * kMB, false},    // larger than its room
      {400 << 10, 400 << 10, false},  // under 1 MB of room: not kept
      {40 * kMB, 40 * kMB, false},  // over 64 MB of room: not kept
  };
  for (const auto& c : cases) {
    const int held = 4096, mark = c.first / 2 < c.next / 2 ? c.first / 2 : c.next / 2;
    void* p = QzBlockAlloc(c.first);
    ASSERT_NE(p, nullptr) << c.first;
    memset(p, 'X', held);
    QzBlockHeader(p)->length = QzBlockHeader(p)->highest = held;
    ((unsigned char*)p)[mark] = 0xA5;
    EXPECT_EQ(QzBlockRelease(p), 0);
    void* q = QzBlockAlloc(c.next);
    ASSERT_NE(q, nullptr) << c.next;
    Qz_BlockHeader* h = QzBlockHeader(q);
    EXPECT_EQ(q == p && ((unsigned char*)q)[mark] == 0xA5, c.same) << c.first << " then " << c.next;
    EXPECT_EQ(h->capacity, QzBlockCapacityFor(c.next)) << c.next;
    EXPECT_EQ(h->refs, 1);
    EXPECT_EQ(h->length, 0);
    EXPECT_EQ(h->highest, 0);
    EXPECT_EQ(h->owner, nullptr);
    int old = 0;
    for (int i = 0; i < held; ++i) old += ((unsigned char*)q)[i] == 'X';
    EXPECT_EQ(old, 0) << c.first << " then " << c.next;
    ((unsigned char*)q)[mark] = 0;
    QzBlockRelease(q);
  }
}

// Large blocks of different sizes given back in turn (a received message's
// and a saved document's) each serve the next request of their own size:
// one does not push the other out. The mark past the held bytes tells the
// block's own memory from a new one at the same address.
TEST(QzBlocks, LargeBlocksOfDifferentSizesGivenBackInTurnEachServeTheirSize) {
  const int kMB = 1 << 20;
  const struct {
    int first, second;
  } cases[] = {
      {2 * kMB, 11 * kMB},
      {11 * kMB, 2 * kMB},
      {3 * kMB, 5 * kMB},
  };
  for (const auto& c : cases) {
    const int sizes[2] = {c.first, c.second};
    void* blocks[2];
    for (int k = 0; k < 2; ++k) {
      blocks[k] = QzBlockAlloc(sizes[k]);
      ASSERT_NE(blocks[k], nullptr) << sizes[k];
      ((unsigned char*)blocks[k])[sizes[k] / 2] = 0xA5;
    }
    for (int k = 0; k < 2; ++k) EXPECT_EQ(QzBlockRelease(blocks[k]), 0);
    // Asked for in the other order than given back.
    for (int k = 1; k >= 0; --k) {
      void* q = QzBlockAlloc(sizes[k]);
      ASSERT_NE(q, nullptr) << sizes[k];
      EXPECT_TRUE(q == blocks[k] && ((unsigned char*)q)[sizes[k] / 2] == 0xA5)
          << c.first << " and " << c.second << ": the block of " << sizes[k];
      ((unsigned char*)q)[sizes[k] / 2] = 0;
      blocks[k] = q;
    }
    for (int k = 0; k < 2; ++k) QzBlockRelease(blocks[k]);
  }
}

// The process's resident memory, in bytes (0 when it cannot be told).
SIZE_T ResidentBytes() {
  typedef BOOL(WINAPI * Info)(HANDLE, PROCESS_MEMORY_COUNTERS*, DWORD);
  Info info = (Info)(void*)GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "K32GetProcessMemoryInfo");
  PROCESS_MEMORY_COUNTERS pmc = {};
  pmc.cb = sizeof(pmc);
  if (!info || !info(GetCurrentProcess(), &pmc, sizeof(pmc))) return 0;
  return pmc.WorkingSetSize;
}

// Large values written over their whole capacity and given back, of sizes
// that no kept block serves for another (each more than twice the next), as
// a loop of saves of different documents leaves them: what stays kept for
// reuse is bounded (64 MB together), the rest goes back to the system.
TEST(QzBlocks, LargeBlocksKeptForReuseStayWithinTheirBound) {
  const int kKB = 1 << 10, kMB = 1 << 20;
  const int sizes[][4] = {
      {30 * kMB, 14 * kMB, 6500 * kKB, 3 * kMB},
      {3 * kMB, 6500 * kKB, 14 * kMB, 30 * kMB},
      {14 * kMB, 3 * kMB, 30 * kMB, 6500 * kKB},
  };
  const SIZE_T before = ResidentBytes();
  ASSERT_GT(before, 0u);
  for (const auto& order : sizes) {
    for (int n : order) {
      void* p = QzBlockAlloc(n);
      ASSERT_NE(p, nullptr) << n;
      const int cap = QzBlockHeader(p)->capacity;
      memset(p, 'S', (size_t)cap);
      QzBlockHeader(p)->length = QzBlockHeader(p)->highest = cap;
      EXPECT_EQ(QzBlockRelease(p), 0);
    }
  }
  const SIZE_T after = ResidentBytes();
  EXPECT_LT(after, before + (SIZE_T)(64 + 8) * kMB) << before << " then " << after;
}

// Threads that take and give back large blocks of sizes the kept blocks
// serve for one another, at the same time: a block is held by one value at
// a time, so the marks each thread writes at its start, middle and end stay
// as it wrote them until it gives the block back.
TEST(QzBlocks, LargeBlocksKeptForReuseServeManyThreadsAtOnce) {
  const int kMB = 1 << 20;
  const int sizes[] = {1 * kMB, 3 * kMB / 2, 2 * kMB, 3 * kMB};
  const int kThreads = 4, kRounds = 400, kHeld = 2;
  std::vector<int> damaged(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int r = 0; r < kRounds; ++r) {
        unsigned char* held[kHeld];
        int n[kHeld];
        const unsigned char mark = (unsigned char)(1 + t + kThreads * (r % 50));
        for (int k = 0; k < kHeld; ++k) {
          n[k] = sizes[(r + t + k) % 4];
          held[k] = (unsigned char*)QzBlockAlloc(n[k]);
          if (!held[k]) {
            ++damaged[t];
            continue;
          }
          held[k][0] = held[k][n[k] / 2] = held[k][n[k] - 1] = mark;
        }
        std::this_thread::yield();
        for (int k = 0; k < kHeld; ++k) {
          if (!held[k]) continue;
          damaged[t] += held[k][0] != mark || held[k][n[k] / 2] != mark || held[k][n[k] - 1] != mark;
          QzBlockRelease(held[k]);
        }
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(damaged[t], 0) << t;
}

TEST(QzBlocks, PoolGrowsByBlocksAndGivesThemBack) {
  // The 4096 class holds 32 blocks per pool block.
  PoolState before = ClassState(4096);
  std::vector<void*> blocks;
  for (int i = 0; i < 70; ++i) {
    void* p = QzBlockAlloc(3000);
    ASSERT_NE(p, nullptr);
    memset(p, 0xAB, 3000);
    blocks.push_back(p);
  }
  PoolState full = ClassState(4096);
  EXPECT_EQ(full.inUse, before.inUse + 70);
  EXPECT_GE(full.blocks, before.blocks + 2);
  // A released block is zero-filled in its pool block, and served again.
  QzBlockRelease(blocks[5]);
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(((unsigned char*)blocks[5])[i], 0) << i;
  EXPECT_EQ(ClassState(4096).inUse, before.inUse + 69);
  blocks[5] = QzBlockAlloc(3000);
  for (void* p : blocks) QzBlockRelease(p);
  PoolState after = ClassState(4096);
  EXPECT_EQ(after.inUse, before.inUse);
  EXPECT_EQ(after.blocks, before.blocks > 0 ? before.blocks : 1);
}

TEST(QzObjPool, BlocksAreAddedAndFreedButTheFirstStays) {
  Qz_ObjBufPool pool("TestPool_with_a_rather_long_name_beyond_31", 12, 2);
  EXPECT_STREQ(pool.GetName(), "TestPool_with_a_rather_long_nam");
  EXPECT_EQ(pool.GetElemSize(), 16);
  EXPECT_EQ(pool.GetElemsPerBlock(), 4);
  EXPECT_EQ(pool.GetBlockCount(), 0);  // nothing before first use
  std::vector<void*> objs;
  for (int i = 0; i < 9; ++i) {
    void* p = pool.AllocObj();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Qz_ObjBufPool::GetRefs(p), 1);
    memset(p, 0x5A, 16);
    objs.push_back(p);
  }
  EXPECT_EQ(pool.GetBlockCount(), 3);
  EXPECT_EQ(pool.GetInUse(), 9);
  // Released in an order that empties a middle block first.
  for (int i : {4, 5, 6, 7, 0, 8, 1, 2, 3}) {
    pool.ReleaseObj(objs[i]);
    pool.ReleaseObj(objs[i]);  // a second release changes nothing
  }
  EXPECT_EQ(pool.GetInUse(), 0);
  EXPECT_EQ(pool.GetBlockCount(), 1);
  // The kept block serves again, zero-filled.
  void* p = pool.AllocObj();
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(((unsigned char*)p)[i], 0);
  pool.ReleaseObj(p);
  pool.Clear();
  EXPECT_EQ(pool.GetBlockCount(), 0);
}

TEST(QzObjPool, ReleaseOutsideTheOwningBlockChangesNothing) {
  Qz_ObjBufPool pool("Forged", 16, 4);
  void* p = pool.AllocObj();
  ASSERT_NE(p, nullptr);
  // A fake element whose header names the real pool block but which lies
  // outside it.
  struct {
    Qz_ObjElemHeader h;
    char obj[16];
  } fake = {};
  fake.h.refs = 1;
  fake.h.owner = ((Qz_ObjElemHeader*)((char*)p - sizeof(Qz_ObjElemHeader)))->owner;
  pool.ReleaseObj(fake.obj);
  // And a pointer into the middle of a real element.
  pool.ReleaseObj((char*)p + 8);
  EXPECT_EQ(pool.GetInUse(), 1);
  EXPECT_EQ(pool.GetBlockCount(), 1);
  pool.ReleaseObj(p);
  EXPECT_EQ(pool.GetInUse(), 0);
}

// A new pool block is made in memory the task allocator may have handed out
// before: the memory of a block of the same size is filled and freed first,
// so that the new block most likely lies in it. Every object of the new
// block, and of the block after it, is zero-filled and its own.
TEST(QzObjPool, ObjectsOfANewBlockAreZeroFilledInMemoryUsedBefore) {
  const struct {
    int elemSize, count;
  } kShapes[] = {{16, 2}, {40, 8}, {200, 4}, {8, 256}};
  for (const auto& shape : kShapes) {
    const int perBlock = 2 * shape.count;
    // The pool block's size: its header of four words, then the elements
    // with their headers.
    const size_t blockBytes = 32 + (size_t)(shape.elemSize + sizeof(Qz_ObjElemHeader)) * perBlock;
    void* used = CoTaskMemAlloc(blockBytes);
    ASSERT_NE(used, nullptr);
    memset(used, 0xCD, blockBytes);
    CoTaskMemFree(used);
    Qz_ObjBufPool pool("Dirty", shape.elemSize, shape.count);
    std::vector<unsigned char*> objs;
    for (int i = 0; i < perBlock + 1; ++i) {
      unsigned char* o = (unsigned char*)pool.AllocObj();
      ASSERT_NE(o, nullptr);
      EXPECT_EQ(Qz_ObjBufPool::GetRefs(o), 1);
      int dirty = 0;
      for (int k = 0; k < shape.elemSize; ++k) dirty += o[k] != 0;
      EXPECT_EQ(dirty, 0) << shape.elemSize << " bytes, object " << i;
      memset(o, 0x5A, shape.elemSize);
      objs.push_back(o);
    }
    EXPECT_EQ(pool.GetBlockCount(), 2) << shape.elemSize;
    // Each object has its own place: what was written into one is there still.
    for (unsigned char* o : objs) {
      int changed = 0;
      for (int k = 0; k < shape.elemSize; ++k) changed += o[k] != 0x5A;
      EXPECT_EQ(changed, 0) << shape.elemSize;
    }
    for (unsigned char* o : objs) pool.ReleaseObj(o);
    EXPECT_EQ(pool.GetInUse(), 0);
  }
}

TEST(QzHandlers, SingletonsHaveTheirPools) {
  const struct {
    Qz_ObjBufPool* pool;
    Qz_ListObjHandler* handler;
    const char* name;
    int perBlock;
    int size;
  } cases[] = {
      {Qz_BufferHandler::Get(), Qz_BufferHandler::Get(), "Qz_Buffer", 128, (int)sizeof(Qz_Buffer)},
      {Qz_AStringHandler::Get(), Qz_AStringHandler::Get(), "Qz_AString", 256, (int)sizeof(Qz_AString)},
      {Qz_WStringHandler::Get(), Qz_WStringHandler::Get(), "Qz_WString", 256, (int)sizeof(Qz_WString)},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(c.pool->GetName(), c.name);
    EXPECT_EQ(c.pool->GetElemsPerBlock(), c.perBlock) << c.name;
    EXPECT_EQ(c.pool->GetElemSize(), (c.size + 7) / 8 * 8) << c.name;
    EXPECT_EQ(c.handler->GetPool(), c.pool) << c.name;
  }
}

TEST(QzHandlers, ItemsShareDataAndCompare) {
  Qz_ListObjHandler* h = Qz_WStringHandler::Get();
  int inUse = Qz_WStringHandler::Get()->GetInUse();
  Qz_WString text(L"shared text");
  void* item = h->NewItem(&text);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(*(Qz_WString*)item, L"shared text");
  EXPECT_EQ(text.GetRefCount(), 2);  // the copy shares the data block
  Qz_WString other(L"shared texu");
  EXPECT_LT(h->Compare(item, &other), 0);
  h->AddRefItem(item);
  h->ReleaseItem(item);
  EXPECT_EQ(text.GetRefCount(), 2);
  h->ReleaseItem(item);
  EXPECT_EQ(text.GetRefCount(), 1);
  EXPECT_EQ(Qz_WStringHandler::Get()->GetInUse(), inUse);

  Qz_Buffer a("ab", 2), b("abc", 3);
  EXPECT_LT(Qz_BufferHandler::Get()->Compare(&a, &b), 0);
  Qz_AString x("\x80"), y("a");
  EXPECT_GT(Qz_AStringHandler::Get()->Compare(&x, &y), 0);  // bytes are unsigned
}

}  // namespace

// Threads that take and give back blocks of one size class and objects of
// one pool at the same time: every block they held keeps what they wrote,
// and the pools end as they began.
TEST(QzBlocks, PoolsServeManyThreadsAtOnce) {
  PoolState before = ClassState(64);
  Qz_ObjBufPool objects("ThreadedPool", 40, 16);
  const int kThreads = 4, kRounds = 20000, kHeld = 4;
  std::vector<int> damaged(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::vector<unsigned char*> blocks, objs;
      for (int r = 0; r < kRounds; ++r) {
        for (int k = 0; k < kHeld; ++k) {
          unsigned char* b = (unsigned char*)QzBlockAlloc(50);
          unsigned char* o = (unsigned char*)objects.AllocObj();
          if (!b || !o) {
            ++damaged[t];
            continue;
          }
          memset(b, t + 1, 50);
          memset(o, t + 1, 40);
          blocks.push_back(b);
          objs.push_back(o);
        }
        for (size_t k = 0; k < blocks.size(); ++k) {
          for (int i = 0; i < 50; ++i) damaged[t] += blocks[k][i] != t + 1;
          for (int i = 0; i < 40; ++i) damaged[t] += objs[k][i] != t + 1;
          QzBlockRelease(blocks[k]);
          objects.ReleaseObj(objs[k]);
        }
        blocks.clear();
        objs.clear();
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(damaged[t], 0) << t;
  EXPECT_EQ(ClassState(64).inUse, before.inUse);
  EXPECT_EQ(objects.GetInUse(), 0);
}
