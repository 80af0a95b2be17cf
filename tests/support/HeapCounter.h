#pragma once
// Counts every call of the global operator new in this test program (HeapCounter.cpp replaces
// it), so a test can show that a path does not touch the heap at all.
#include <cstdint>

namespace rm::test {

uint64_t heapAllocations();

}  // namespace rm::test
