// The "memblock" script library: raw memory blocks that scripts peek and
// poke by offset and type, fill, copy, dump, turn into lists and back, read
// from and write to files and hand to native code as pointers.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "core/objects/object_registry.h"

struct VmState;
struct VirtualFile;
struct CommandTable;

struct MemoryBlock {
  ObjectHeader header;   // OBJ_MEMORY
  int64_t size;          // bytes; 0 = unknown (no range checks) unless over a record
  uint8_t* memory;
  int32_t borrowed;      // the memory belongs to someone else
  int32_t read_only;     // writes fail (a block over a script string)
  VirtualFile* record;   // a virtual file whose memory the block uses, or NULL
};

extern const CommandTable kMemblockCommands[];

ErrorCode memblock_library_open(VmState* s);
// Frees every block, its memory unless borrowed, and its object data.
void memblock_free_all(VmState* s);

// 0, ERR_FINDARRAY for an automatic handle that is not a block, or
// ERR_FINDMEMBLK with the number stored for the message.
ErrorCode memblock_find(ObjectRef ref, MemoryBlock** out);
// The block's bytes as they are now: a block over a virtual file follows the
// file's memory and size, which writes to the file may move and grow.
uint8_t* memblock_data(const MemoryBlock* block);
int64_t memblock_size(const MemoryBlock* block);
