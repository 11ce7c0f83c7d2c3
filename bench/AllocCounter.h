#pragma once
// Counts heap allocations so a benchmark can show that its hot path allocates
// nothing. Include it in exactly one file of a benchmark program: it replaces
// the global operator new and delete.
//
// The replacement pairs malloc with free on purpose; g++ cannot see that
// through inlining and warns about a mismatch that is not there.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include <atomic>
#include <cstdlib>
#include <new>

inline std::atomic<long> gAllocs{0};

void* operator new(std::size_t n) {
  ++gAllocs;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
