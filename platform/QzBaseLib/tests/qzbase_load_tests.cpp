// Loading the DLL the way a plug-in scan probes every DLL of the program
// folder: loading allocates nothing, and unloading is clean.
#include <gtest/gtest.h>
#include <windows.h>

namespace {

typedef int (*PoolInfoFn)(int, int*, int*);
typedef void* (*AllocFn)(int);
typedef long (*ReleaseFn)(void*);

TEST(QzBaseDll, LoadsWithoutAllocatingAndUnloads) {
  for (int round = 0; round < 3; ++round) {
    HMODULE dll = LoadLibraryW(L"QzBaseLib320U.dll");
    ASSERT_NE(dll, nullptr) << GetLastError();
    PoolInfoFn info = (PoolInfoFn)GetProcAddress(dll, "_Z15QzBlockPoolInfoiPiS_");
    AllocFn alloc = (AllocFn)GetProcAddress(dll, "_Z12QzBlockAlloci");
    ReleaseFn release = (ReleaseFn)GetProcAddress(dll, "_Z14QzBlockReleasePv");
    ASSERT_TRUE(info && alloc && release);
    for (int i = 0; i < 10; ++i) {
      int blocks = -1, inUse = -1;
      EXPECT_EQ(info(i, &blocks, &inUse), 16 << i);
      EXPECT_EQ(blocks, 0) << "class " << i;
      EXPECT_EQ(inUse, 0) << "class " << i;
    }
    void* p = alloc(10);
    ASSERT_NE(p, nullptr);
    int blocks = 0;
    info(0, &blocks, nullptr);
    EXPECT_EQ(blocks, 1);  // the first use makes the pool block
    release(p);
    EXPECT_TRUE(FreeLibrary(dll));
  }
}

}  // namespace
