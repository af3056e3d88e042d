// Facts about the machine the player runs on.
#pragma once

#include <cstdint>

// Bytes of physical memory available to new programs (MemAvailable of
// /proc/meminfo; the free memory when the kernel reports no estimate), 0
// when unknown.
uint64_t available_physical_memory();
