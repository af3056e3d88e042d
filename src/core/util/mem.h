// The allocator every module shares. Blocks of mem_alloc are released with
// mem_free (or mem_free_alias, the same function under a second address that
// plug-ins and decoders are handed).
#pragma once

#include <cstddef>

// A size of 0 gives NULL; clear != 0 gives zeroed memory. NULL on failure.
void* mem_alloc(size_t size, int clear);
// Releases a block of mem_alloc; NULL is allowed.
void mem_free(void* block);
void mem_free_alias(void* block);
