// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The C library gives every thread that allocates a heap of its own (an arena), up to eight
// per core. Memory freed into one is reused only by the threads that allocate from it, so a
// program whose threads come and go (the sound server's, the lookups', the bus's) keeps
// growing for the better part of an hour before its heaps settle, with far less in use than it
// holds. The player's threads allocate little, and seldom at the same moment: one heap shared by
// all keeps its size flat for a day.
// Contract: ShareOne first thing in main, before any thread starts.
class HeapArenas {
 public:
  static void ShareOne();
  // The heaps the C library has made so far; -1 where it cannot tell (another allocator).
  static int Count();
};
