// SPDX-License-Identifier: GPL-3.0-or-later
// Threads that allocate share the one heap, and what is freed in it can go back to the system.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <barrier>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "app/HeapArenas.h"

namespace {

TEST(HeapArenas, ThreadsThatAllocateAtOnceShareTheOneHeap) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator stands in for the C library's";
#endif
  HeapArenas::ShareOne();
  const int before = HeapArenas::Count();
  ASSERT_GE(before, 1);
  // Each thread holds its blocks until all have allocated: every one is a thread that the C
  // library would give a heap of its own.
  std::barrier allocated(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&allocated] {
      std::vector<std::unique_ptr<char[]>> blocks;
      for (int i = 0; i < 200; ++i) blocks.push_back(std::make_unique<char[]>(200 + i));
      allocated.arrive_and_wait();
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(HeapArenas::Count(), before);
}

long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

TEST(HeapArenas, FreedPagesInsideTheHeapGoBackToTheSystem) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator stands in for the C library's";
#endif
  // 32 MiB of small blocks, each written, then all freed but the last: the heap's top is
  // held, so nothing below it goes back on its own.
  constexpr int kBlocks = 8192;
  constexpr std::size_t kBlock = 4096;
  std::vector<char*> blocks;
  for (int i = 0; i < kBlocks; ++i) {
    blocks.push_back(new char[kBlock]);
    std::fill_n(blocks.back(), kBlock, char(i));
  }
  for (int i = 0; i + 1 < kBlocks; ++i) delete[] blocks[i];
  const long held = ResidentKiB();
  HeapArenas::GiveBackFree();
  const long after = ResidentKiB();
  delete[] blocks.back();
  EXPECT_GT(held - after, 24 * 1024) << held << " KiB before, " << after << " KiB after";
}

}  // namespace
