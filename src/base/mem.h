// The allocator every module shares. Blocks of mem_alloc are released with
// mem_free (or mem_free_alias, the same function under a second address that
// plug-ins and decoders are handed).
#pragma once

#include <cstddef>

// A size of 0 gives NULL; clear != 0 gives zeroed memory. NULL on failure.
void* mem_alloc(size_t size, int clear);
// A block of size bytes at an address that is a multiple of alignment (a
// power of two that divides size), released with mem_free. NULL on failure.
void* mem_alloc_aligned(size_t alignment, size_t size);
// Releases a block of mem_alloc; NULL is allowed.
void mem_free(void* block);
void mem_free_alias(void* block);

// The link marker record: 32 bytes of marker text and a big-endian offset.
constexpr size_t LINK_MARKER_SIZE = 36;
// A new 36-byte copy of the marker (mem_alloc), NULL when out of memory.
void* link_marker_copy(const void* marker);
