// Failing allocations on request: mem_alloc of the modules is wrapped by the
// linker (tests/layers/CMakeLists.txt), and a test can make allocations of
// one size fail, or the n-th from now (0: the next one).
#pragma once

#include <cstddef>

namespace layer_test {

void fail_allocations_of(size_t size);
void fail_allocation_after(long count);
// Every allocation succeeds again.
void allocations_succeed();
// The allocations since the last reset (allocations_succeed resets too).
long allocations_made();

}  // namespace layer_test
