// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HeapArenas.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Limits, trims and counts the heaps of glibc's malloc; with another C library the first two do
// nothing and the count is -1.
void HeapArenas::ShareOne() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 1);
#endif
}

void HeapArenas::GiveBackFree() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

int HeapArenas::Count() {
#if defined(__GLIBC__)
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  if (!out) return -1;
  const int rc = malloc_info(0, out);
  // The stream must be closed before text is read: closing completes the buffer, which the caller
  // then frees.
  std::fclose(out);
  int heaps = rc == 0 ? 0 : -1;
  // Stepping one character on keeps strstr from finding the same heap again.
  for (const char* at = text; rc == 0 && (at = std::strstr(at, "<heap nr=")); ++at) ++heaps;
  std::free(text);
  return heaps;
#else
  return -1;
#endif
}
