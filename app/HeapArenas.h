// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The C library gives every thread that allocates a heap of its own (an arena), up to eight
// per core. Memory freed into one is reused only by the threads that allocate from it, so a
// program whose threads come and go (the sound server's, the lookups', the bus's) keeps
// growing for the better part of an hour before its heaps settle, with far less in use than it
// holds. The player's threads allocate little, and seldom at the same moment: one heap shared by
// all keeps its size flat for a day.
// What is freed inside a heap stays the process's until the C library is asked to give it
// back; a day of covers, skins and sound-server buffers coming and going leaves the heap
// holding megabytes with little in use. GiveBackFree hands the free pages to the system.
// Contract: ShareOne first thing in main, before any thread starts. GiveBackFree from any
// thread; it holds the heap's lock for the walk (well under a millisecond for this program's
// heap), so now and then, not per frame.
class HeapArenas {
 public:
  static void ShareOne();
  static void GiveBackFree();
  // The heaps the C library has made so far; -1 where it cannot tell (another allocator).
  static int Count();
};
