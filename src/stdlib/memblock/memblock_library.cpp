#include "stdlib/memblock/memblock.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/error/error.h"
#include "core/files/vfs.h"
#include "core/objects/object_data.h"
#include "core/runtime/library_registry.h"
#include "base/mem.h"
#include "stdlib/dos/dos_files.h"

namespace {

// The element types, numbered as the system library's constants.
enum : int { T_INTEGER = 1, T_STRING = 3, T_SHORT = 6, T_BYTE = 7, T_FLOAT = 11, T_DOUBLE = 12 };

ObjectHeader* g_blocks = nullptr;
bool g_lists_registered = false;

// Bytes of a numeric type, 0 for the others.
int width_of(int type)
{
  switch (type) {
    case T_INTEGER:
    case T_FLOAT: return 4;
    case T_SHORT: return 2;
    case T_BYTE: return 1;
    case T_DOUBLE: return 8;
    default: return 0;
  }
}

// Size 0 means unknown only for a block over a pointer: one over a virtual
// file knows its size even while the file is empty.
bool size_known(const MemoryBlock* b) { return b->record || b->size != 0; }

// Offsets and lengths are widened before they are added, so no sum wraps.
bool fits(const MemoryBlock* b, int64_t offset, int64_t length)
{
  if (offset < 0) return false;
  return !size_known(b) || offset + length <= memblock_size(b);
}

uint64_t load(const uint8_t* p, int width, bool big_endian)
{
  uint64_t v = 0;
  for (int i = 0; i < width; i++) v |= uint64_t{p[big_endian ? i : width - 1 - i]} << (8 * (width - 1 - i));
  return v;
}

void store(uint8_t* p, uint64_t v, int width, bool big_endian)
{
  for (int i = 0; i < width; i++) p[big_endian ? width - 1 - i : i] = static_cast<uint8_t>(v >> (8 * i));
}

// The number an element holds; signed for SHORT and BYTE when asked.
double element_value(const uint8_t* p, int type, bool big_endian, bool is_signed)
{
  int width = width_of(type);
  uint64_t bits = load(p, width, big_endian);
  if (type == T_FLOAT) {
    float f;
    uint32_t u = static_cast<uint32_t>(bits);
    std::memcpy(&f, &u, 4);
    return f;
  }
  if (type == T_DOUBLE) {
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
  }
  if (is_signed && type == T_SHORT) return static_cast<int16_t>(bits);
  if (is_signed && type == T_BYTE) return static_cast<int8_t>(bits);
  return static_cast<double>(bits);
}

void store_element(uint8_t* p, int type, double value, bool big_endian)
{
  uint64_t bits;
  if (type == T_FLOAT) {
    float f = static_cast<float>(value);
    uint32_t u;
    std::memcpy(&u, &f, 4);
    bits = u;
  } else if (type == T_DOUBLE) {
    std::memcpy(&bits, &value, 8);
  } else {
    bits = number_to_u32(value);  // the low bits of the integer value
  }
  store(p, bits, width_of(type), big_endian);
}

ErrorCode block_arg(VmState* s, int index, MemoryBlock** out)
{
  ObjectRef ref;
  arg_check_object_ref(&ref, s, index);
  return memblock_find(ref, out);
}

ErrorCode writable_block_arg(VmState* s, int index, MemoryBlock** out)
{
  ErrorCode code = block_arg(s, index, out);
  if (!code && (*out)->read_only) code = ERR_WRONGUSAGE;
  return code;
}

void block_free(VmState* s, MemoryBlock* b)
{
  object_list_unlink(&g_blocks, &b->header);
  if (b->record) virtual_file_release(b->record);
  else if (!b->borrowed) mem_free(b->memory);
  objdata_free_all(s, &b->header.data);
  mem_free(b);
}

// Adds a block under the id argument (Nil: an automatic id, whose handle is
// pushed). A block with that number is freed only now that the new one
// exists, so a failed allocation keeps it.
int add_block(VmState* s, bool automatic, ObjectRef ref, MemoryBlock* b)
{
  b->header.type = OBJ_MEMORY;
  b->header.ref = automatic ? ObjectRef{0, b} : ref;
  MemoryBlock* old = nullptr;
  if (!automatic && memblock_find(ref, &old) == ERR_NONE) block_free(s, old);
  object_list_append(&g_blocks, &b->header);
  if (!automatic) return 0;
  vm_push_light_userdata(s, b);
  return 1;
}

// The id argument: Nil for an automatic id, else a number.
bool id_arg(VmState* s, ObjectRef* ref)
{
  *ref = ObjectRef{0, nullptr};
  if (vm_type(s, 1) == VM_TNIL) return true;
  ref->id = arg_check_int(s, 1);
  return false;
}

MemoryBlock* new_record()
{
  return static_cast<MemoryBlock*>(mem_alloc(sizeof(MemoryBlock), 1));
}

int cmd_alloc_mem(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  ObjectRef ref;
  bool automatic = id_arg(s, &ref);
  int size = arg_check_int(s, 2);
  if (size < 0) return ERR_WRONGUSAGE;
  auto* memory = static_cast<uint8_t*>(mem_alloc(static_cast<size_t>(size), 0));
  if (!memory) return ERR_MEM;  // also for size 0: no block of 0 bytes exists
  MemoryBlock* b = new_record();
  if (!b) {
    mem_free(memory);
    return ERR_MEM;
  }
  b->size = size;
  b->memory = memory;
  return add_block(s, automatic, ref, b);
}

int cmd_alloc_mem_from_pointer(VmState* s)
{
  arg_check_count(s, 3, 3, 0, 0);
  ObjectRef ref;
  bool automatic = id_arg(s, &ref);
  void* pointer = arg_check_userdata(s, 2);
  int size = arg_check_int(s, 3);
  if (size < 0 || !pointer) return ERR_WRONGUSAGE;
  MemoryBlock* b = new_record();
  if (!b) return ERR_MEM;
  b->size = size;
  b->memory = static_cast<uint8_t*>(pointer);
  b->borrowed = 1;
  return add_block(s, automatic, ref, b);
}

int cmd_alloc_mem_from_virtual_file(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  ObjectRef ref;
  bool automatic = id_arg(s, &ref);
  const char* name = arg_check_string(s, 2, nullptr);
  LinkedFileNameParts parts;
  VirtualFile* record = nullptr;
  if (!parse_linked_file_name(name, &parts, &record) || !parts.virtual_form || !record) return ERR_WRONGUSAGE;
  MemoryBlock* b = new_record();
  if (!b) return ERR_MEM;
  // The block keeps the record alive, even once the file is undefined.
  virtual_file_acquire_record(record);
  b->record = record;
  b->borrowed = 1;
  b->read_only = record->writable ? 0 : 1;  // the record is the machine's string
  return add_block(s, automatic, ref, b);
}

int cmd_free_mem(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  MemoryBlock* b;
  ErrorCode code = block_arg(s, 1, &b);
  if (code) return code;
  block_free(s, b);
  return 0;
}

int cmd_peek(VmState* s)
{
  arg_check_count(s, 2, 4, 0, 0);
  MemoryBlock* b;
  ErrorCode code = block_arg(s, 1, &b);
  if (code) return code;
  int64_t offset = arg_check_int(s, 2);
  int type = arg_opt_int(s, 3, T_INTEGER);
  const uint8_t* data = memblock_data(b);
  if (type == T_STRING) {
    int64_t length = arg_opt_int(s, 4, 0);
    if (length < 0) return ERR_WRONGUSAGE;
    int64_t size = memblock_size(b);
    if (length > 0) {
      if (!fits(b, offset, length)) return ERR_MEMRANGE;
    } else {
      bool known = size_known(b);
      if (offset < 0 || (known && offset >= size)) return ERR_MEMRANGE;
      auto text_byte = [](uint8_t c) { return (c >= 33 && c <= 126) || c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
      while ((!known || offset + length < size) && text_byte(data[offset + length])) length++;
    }
    vm_push_lstring(s, reinterpret_cast<const char*>(data + offset), static_cast<size_t>(length));
    return 1;
  }
  int width = width_of(type);
  if (!width) return ERR_WRONGUSAGE;
  bool native = arg_opt_int(s, 4, 0) != 0;
  if (!fits(b, offset, width)) return ERR_MEMRANGE;
  vm_push_number(s, element_value(data + offset, type, !native, false));
  return 1;
}

int cmd_poke(VmState* s)
{
  arg_check_count(s, 3, 5, 0, 0);
  MemoryBlock* b;
  ErrorCode code = writable_block_arg(s, 1, &b);
  if (code) return code;
  int64_t offset = arg_check_int(s, 2);
  int type = arg_opt_int(s, 4, T_INTEGER);
  if (type == T_STRING) {
    size_t length = 0;
    const char* text = arg_check_string(s, 3, &length);
    if (!fits(b, offset, static_cast<int64_t>(length) + 1)) return ERR_MEMRANGE;
    uint8_t* data = memblock_data(b);
    std::memcpy(data + offset, text, length);
    data[offset + static_cast<int64_t>(length)] = 0;
    return 0;
  }
  double value = arg_check_number(s, 3);
  int width = width_of(type);
  if (!width) return ERR_WRONGUSAGE;
  bool native = arg_opt_int(s, 5, 0) != 0;
  if (!fits(b, offset, width)) return ERR_MEMRANGE;
  store_element(memblock_data(b) + offset, type, value, !native);
  return 0;
}

int cmd_fill_mem(VmState* s)
{
  arg_check_count(s, 3, 5, 0, 0);
  double value = arg_check_number(s, 2);
  int64_t length = arg_check_int(s, 3);
  int64_t offset = arg_opt_int(s, 4, 0);
  int type = arg_opt_int(s, 5, T_BYTE);
  if (length <= 0) return 0;
  MemoryBlock* b;
  ErrorCode code = writable_block_arg(s, 1, &b);
  if (code) return code;
  if (!fits(b, offset, length)) return ERR_MEMRANGE;
  int width = type == T_BYTE || type == T_SHORT || type == T_INTEGER ? width_of(type) : 0;
  if (!width || offset % width != 0 || length % width != 0) return ERR_WRONGUSAGE;
  uint8_t* p = memblock_data(b) + offset;
  if (width == 1) {
    std::memset(p, static_cast<int>(number_to_u32(value) & 0xFF), static_cast<size_t>(length));
    return 0;
  }
  uint8_t pattern[4];
  store(pattern, number_to_u32(value), width, true);
  for (int64_t i = 0; i < length; i += width) std::memcpy(p + i, pattern, static_cast<size_t>(width));
  return 0;
}

int cmd_copy_mem(VmState* s)
{
  arg_check_count(s, 3, 5, 0, 0);
  ObjectRef src_ref, dst_ref;
  arg_check_object_ref(&src_ref, s, 1);
  arg_check_object_ref(&dst_ref, s, 2);
  int64_t length = arg_check_int(s, 3);
  int64_t src_offset = arg_opt_int(s, 4, 0);
  int64_t dst_offset = arg_opt_int(s, 5, 0);
  if (length <= 0) return 0;
  if (src_offset < 0 || dst_offset < 0) return ERR_MEMRANGE;
  if (object_ref_equal(src_ref, dst_ref)) return ERR_WRONGUSAGE;
  MemoryBlock *src, *dst;
  ErrorCode code = memblock_find(src_ref, &src);
  if (!code) code = memblock_find(dst_ref, &dst);
  if (!code && dst->read_only) code = ERR_WRONGUSAGE;
  if (code) return code;
  if (!fits(src, src_offset, length) || !fits(dst, dst_offset, length)) return ERR_MEMRANGE;
  // Two blocks may share memory (one virtual file): memmove allows overlap.
  std::memmove(memblock_data(dst) + dst_offset, memblock_data(src) + src_offset, static_cast<size_t>(length));
  return 0;
}

int cmd_read_mem(VmState* s)
{
  arg_check_count(s, 3, 4, 0, 0);
  int64_t length = arg_check_int(s, 3);
  int64_t offset = arg_opt_int(s, 4, 0);
  if (length <= 0) return 0;
  if (offset < 0) return ERR_WRONGUSAGE;
  DosFile* file;
  MemoryBlock* b;
  ErrorCode code = dos_file_arg(s, 1, &file);
  if (!code) code = writable_block_arg(s, 2, &b);
  if (!code && file->access == DOS_ACCESS_WRITE) code = ERR_WRITEONLY;
  if (code) return code;
  if (!fits(b, offset, length)) return ERR_MEMRANGE;
  size_t got = dos_read(file->file, memblock_data(b) + offset, static_cast<size_t>(length));
  return got < static_cast<size_t>(length) ? ERR_READ : 0;
}

int cmd_write_mem(VmState* s)
{
  arg_check_count(s, 3, 4, 0, 0);
  int64_t length = arg_check_int(s, 3);
  int64_t offset = arg_opt_int(s, 4, 0);
  if (length <= 0) return 0;
  if (offset < 0) return ERR_WRONGUSAGE;
  MemoryBlock* b;
  DosFile* file;
  ErrorCode code = block_arg(s, 2, &b);
  if (!code) code = dos_file_arg(s, 1, &file);
  if (!code && file->access == DOS_ACCESS_READ) code = ERR_READONLY;
  if (code) return code;
  if (!fits(b, offset, length)) return ERR_MEMRANGE;
  size_t put = dos_write(file->file, memblock_data(b) + offset, static_cast<size_t>(length));
  return put < static_cast<size_t>(length) ? ERR_WRITE : 0;
}

int cmd_dump_mem(VmState* s)
{
  arg_check_count(s, 1, 3, 0, 0);
  MemoryBlock* b;
  ErrorCode code = block_arg(s, 1, &b);
  if (code) return code;
  int64_t length = arg_opt_int(s, 2, 0);
  int64_t offset = arg_opt_int(s, 3, 0);
  if (offset < 0) return ERR_WRONGUSAGE;
  int64_t size = memblock_size(b);
  if (length <= 0) {
    if (size == 0) return ERR_WRONGUSAGE;
    length = size;
  }
  if (!fits(b, offset, length)) return ERR_MEMRANGE;
  const uint8_t* data = memblock_data(b);
  for (int64_t line = 0; line < length; line += 16) {
    int n = length - line < 16 ? static_cast<int>(length - line) : 16;
    char text[128];
    int at = std::snprintf(text, sizeof text, "%.8x: ", static_cast<unsigned>(offset + line));
    for (int i = 0; i < 16; i++)
      at += i < n ? std::snprintf(text + at, sizeof text - at, "%.2x ", data[offset + line + i])
                  : std::snprintf(text + at, sizeof text - at, "   ");
    for (int i = 0; i < n; i++) {
      uint8_t c = data[offset + line + i];
      text[at++] = c >= 32 && c <= 126 ? static_cast<char>(c) : '.';
    }
    text[at++] = '\n';
    text[at] = 0;
    console_printf("%s", text);
  }
  return 0;
}

int cmd_mem_to_table(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  MemoryBlock* b;
  ErrorCode code = block_arg(s, 1, &b);
  if (code) return code;
  int type = arg_check_int(s, 2);
  int items = 0, offset = 0, endian_switch = 0, is_signed = 0;
  if (!arg_is_absent(s, 3)) {
    arg_check_table(s, 3);
    opt_get_int(s, 3, "items", &items, nullptr);
    opt_get_int(s, 3, "offset", &offset, nullptr);
    opt_get_int(s, 3, "endianswitch", &endian_switch, nullptr);
    opt_get_int(s, 3, "signed", &is_signed, nullptr);
  }
  int width = width_of(type);
  if (!width || offset < 0 || items < 0) return ERR_WRONGUSAGE;
  int64_t count = items ? items : memblock_size(b) / width;
  if (count == 0) return ERR_WRONGUSAGE;
  if (!fits(b, offset, count * width)) return ERR_MEMRANGE;
  vm_create_table(s, static_cast<int>(count < 1 << 20 ? count : 1 << 20), 0);
  const uint8_t* p = memblock_data(b) + offset;
  for (int64_t i = 0; i < count; i++) {
    vm_push_number(s, element_value(p + i * width, type, endian_switch != 0, is_signed != 0));
    vm_raw_set_index(s, -2, static_cast<int>(i));
  }
  return 1;
}

int cmd_table_to_mem(VmState* s)
{
  arg_check_count(s, 3, 4, 0, 0);
  arg_check_table(s, 1);
  MemoryBlock* b;
  ErrorCode code = writable_block_arg(s, 2, &b);
  if (code) return code;
  int type = arg_check_int(s, 3);
  int offset = 0, endian_switch = 0;
  if (!arg_is_absent(s, 4)) {
    arg_check_table(s, 4);
    opt_get_int(s, 4, "offset", &offset, nullptr);
    opt_get_int(s, 4, "endianswitch", &endian_switch, nullptr);
  }
  int width = width_of(type);
  if (!width || offset < 0) return ERR_WRONGUSAGE;
  if (!fits(b, offset, 0)) return ERR_MEMRANGE;
  for (int64_t i = 0;; i++) {
    vm_raw_get_index(s, 1, static_cast<int>(i));
    if (vm_type(s, -1) == VM_TNIL) return 0;
    int64_t at = offset + i * width;
    if (!fits(b, at, width)) return ERR_MEMRANGE;  // the items before it stay written
    store_element(memblock_data(b) + at, type, vm_to_number(s, -1), endian_switch != 0);
    vm_set_top(s, -2);
    if (i >= INT32_MAX) return 0;
  }
}

int cmd_get_mem_pointer(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  MemoryBlock* b;
  ErrorCode code = block_arg(s, 1, &b);
  if (code) return code;
  int64_t offset = arg_opt_int(s, 2, 0);
  int64_t size = memblock_size(b);
  if (offset < 0 || (size_known(b) && offset >= size)) return ERR_WRONGUSAGE;
  vm_push_light_userdata(s, memblock_data(b) + offset);
  return 1;
}

int cmd_get_mem_string(VmState* s)
{
  arg_check_count(s, 1, 3, 0, 0);
  MemoryBlock* b;
  ErrorCode code = block_arg(s, 1, &b);
  if (code) return code;
  int64_t offset = arg_opt_int(s, 2, 0);
  int64_t length = arg_opt_int(s, 3, 0);
  int64_t size = memblock_size(b);
  if (offset < 0 || length < 0) return ERR_WRONGUSAGE;
  bool known = size_known(b);
  if (!known && length == 0) return ERR_WRONGUSAGE;
  if (known && (offset >= size || length > size - offset)) return ERR_WRONGUSAGE;
  if (length == 0) length = size - offset;
  vm_push_lstring(s, reinterpret_cast<const char*>(memblock_data(b) + offset), static_cast<size_t>(length));
  return 1;
}

}  // namespace

const CommandTable kMemblockCommands[] = {
    {"AllocMem", cmd_alloc_mem},
    {"FreeMem", cmd_free_mem},
    {"Poke", cmd_poke},
    {"Peek", cmd_peek},
    {"FillMem", cmd_fill_mem},
    {"CopyMem", cmd_copy_mem},
    {"ReadMem", cmd_read_mem},
    {"WriteMem", cmd_write_mem},
    {"DumpMem", cmd_dump_mem},
    {"MemToTable", cmd_mem_to_table},
    {"TableToMem", cmd_table_to_mem},
    {"GetMemPointer", cmd_get_mem_pointer},
    {"GetMemString", cmd_get_mem_string},
    {"AllocMemFromPointer", cmd_alloc_mem_from_pointer},
    {"AllocMemFromVirtualFile", cmd_alloc_mem_from_virtual_file},
    {nullptr, nullptr},
};

ErrorCode memblock_find(ObjectRef ref, MemoryBlock** out)
{
  *out = reinterpret_cast<MemoryBlock*>(object_list_find(g_blocks, ref));
  return *out ? ERR_NONE : object_not_found(ref, ERR_FINDMEMBLK);
}

uint8_t* memblock_data(const MemoryBlock* b) { return b->record ? b->record->data : b->memory; }

int64_t memblock_size(const MemoryBlock* b) { return b->record ? b->record->size : b->size; }

ErrorCode memblock_library_open(VmState* s)
{
  register_commands(s, nullptr, kMemblockCommands, 0);
  ErrorCode code = register_library(kMemblockCommands, "memblock");
  if (code) return code;
  if (!g_lists_registered) {
    if ((code = register_object_list(&g_blocks)) != ERR_NONE) return code;
    g_lists_registered = true;
  }
  return ERR_NONE;
}

void memblock_free_all(VmState* s)
{
  while (g_blocks) block_free(s, reinterpret_cast<MemoryBlock*>(g_blocks));
  if (g_lists_registered) {
    unregister_object_list(&g_blocks);
    g_lists_registered = false;
  }
}
