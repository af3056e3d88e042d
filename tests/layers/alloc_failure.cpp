/*
 * Puts a filter before the real allocator: a request is refused by size, then by countdown, or
 * else counted and passed on.
 */
#include "layers/alloc_failure.h"

extern "C" void* __real__Z9mem_allocmi(size_t size, int clear);

namespace {
size_t g_fail_size = 0;
long g_fail_countdown = -1;
long g_made = 0;
}  // namespace

extern "C" void* __wrap__Z9mem_allocmi(size_t size, int clear)
{
  // Fails on each match until reset, without using up the countdown.
  if (g_fail_size && size == g_fail_size) return nullptr;
  // From 2, two requests pass and the third fails, leaving -1, which switches the countdown off.
  if (g_fail_countdown >= 0 && g_fail_countdown-- == 0) return nullptr;
  g_made++;
  return __real__Z9mem_allocmi(size, clear);
}

namespace layer_test {

void fail_allocations_of(size_t size) { g_fail_size = size; }
void fail_allocation_after(long count) { g_fail_countdown = count; }
void allocations_succeed()
{
  g_fail_size = 0, g_fail_countdown = -1;
  g_made = 0;
}
long allocations_made() { return g_made; }

}  // namespace layer_test
