#include "stdlib/serialize.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/args/command_args.h"
#include "core/files/vfs.h"
#include "base/mem.h"
#include "stdlib/base64.h"
#include "stdlib/dos/dos_files.h"

namespace {

// One destination of the writers.
struct Sink {
  FileHandle* file = nullptr;
  uint8_t** cursor = nullptr;
  uint64_t* counter = nullptr;

  ErrorCode put(const void* bytes, size_t n)
  {
    if (counter) {
      *counter += n;
    } else if (cursor) {
      if (n) std::memcpy(*cursor, bytes, n);
      *cursor += n;
    } else if (dos_write(file, bytes, n) != n) {
      return ERR_WRITE;
    }
    return ERR_NONE;
  }
  ErrorCode byte(uint8_t b) { return put(&b, 1); }
  ErrorCode u32(uint32_t v)
  {
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    return put(b, 4);
  }
  ErrorCode number(double d)
  {
    uint8_t b[8];
    std::memcpy(b, &d, 8);
    for (int i = 0; i < 4; i++) std::swap(b[i], b[7 - i]);
    return put(b, 8);
  }
};

// One input of the readers; every length is checked against what is left
// before anything is allocated for it.
struct Source {
  FileHandle* file = nullptr;
  const uint8_t** cursor = nullptr;
  const uint8_t* end = nullptr;

  uint64_t left() const
  {
    if (cursor) return static_cast<uint64_t>(end - *cursor);
    int64_t size = vfs_size(file), pos = vfs_seek(file, 0, VFS_SEEK_CURRENT);
    return size < 0 || pos < 0 ? UINT64_MAX : static_cast<uint64_t>(size > pos ? size - pos : 0);
  }
  ErrorCode get(void* out, size_t n)
  {
    if (cursor) {
      if (static_cast<size_t>(end - *cursor) < n) return ERR_READ;
      if (n) std::memcpy(out, *cursor, n);
      *cursor += n;
      return ERR_NONE;
    }
    return dos_read(file, out, n) == n ? ERR_NONE : ERR_READ;
  }
  ErrorCode byte(uint8_t* b) { return get(b, 1); }
  ErrorCode u32(uint32_t* v)
  {
    uint8_t b[4];
    ErrorCode code = get(b, 4);
    *v = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    return code;
  }
  ErrorCode number(double* d)
  {
    uint8_t b[8];
    ErrorCode code = get(b, 8);
    for (int i = 0; i < 4; i++) std::swap(b[i], b[7 - i]);
    std::memcpy(d, b, 8);
    return code;
  }
  // A string of n bytes pushed on the machine's stack.
  ErrorCode string(VmState* s, uint32_t n)
  {
    if (n > left()) return ERR_READ;
    if (cursor) {
      const uint8_t* at = *cursor;
      *cursor += n;
      vm_push_lstring(s, reinterpret_cast<const char*>(at), n);
      return ERR_NONE;
    }
    char small[256];
    char* buffer = n <= sizeof small ? small : static_cast<char*>(mem_alloc(n, 0));
    if (!buffer) return ERR_MEM;
    ErrorCode code = get(buffer, n);
    if (!code) vm_push_lstring(s, buffer, n);
    if (buffer != small) mem_free(buffer);
    return code;
  }
};

int chunk_to_string(VmState*, const void* bytes, size_t count, void* user)
{
  try {
    static_cast<std::string*>(user)->append(static_cast<const char*>(bytes), count);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return 0;
}

// The chunk of the function at index; ERR_MEM or the dumper's code.
ErrorCode dump_chunk(VmState* s, int index, std::string* chunk)
{
  try {
    chunk->reserve(65536);
  } catch (const std::bad_alloc&) {
    return ERR_MEM;
  }
  ErrorCode code = vm_dump_function(s, index, chunk_to_string, chunk);
  return code;
}

int absolute(VmState* s, int index) { return index < 0 && index > VM_REGISTRY_INDEX ? vm_get_top(s) + index + 1 : index; }

ErrorCode write_hex_count(Sink& sink, uint64_t count)
{
  char hex[16];
  std::snprintf(hex, sizeof hex, "%.8x", static_cast<unsigned>(count));
  return sink.put(hex, 8);
}

ErrorCode dump(VmState* s, Sink& sink, int index, int base64, int no_breaks)
{
  std::string chunk;
  ErrorCode code = dump_chunk(s, index, &chunk);
  if (code) return code;
  if (sink.counter) {
    *sink.counter += (base64 ? 8 : 4) + chunk.size();
    return ERR_NONE;
  }
  if (!base64) {
    if ((code = sink.u32(static_cast<uint32_t>(chunk.size())))) return code;
    return sink.put(chunk.data(), chunk.size());
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(chunk.data());
  if (sink.cursor) {  // text in memory never has line breaks
    if ((code = write_hex_count(sink, base64_encoded_size(chunk.size())))) return code;
    size_t written = 0;
    base64_encode(nullptr, nullptr, *sink.cursor, bytes, chunk.size(), &written, 1);
    *sink.cursor += written;
    return ERR_NONE;
  }
  if ((code = write_hex_count(sink, base64_file_chars(chunk.size(), no_breaks)))) return code;
  return base64_encode(sink.file, nullptr, nullptr, bytes, chunk.size(), nullptr, no_breaks);
}

ErrorCode write_pairs(VmState* s, int t, Sink& sink, int depth)
{
  if (depth > SERIAL_MAX_DEPTH || !vm_check_stack(s, 4)) return ERR_STACK;
  vm_push_nil(s);
  while (vm_next(s, t)) {
    ErrorCode code = ERR_NONE;
    int kt = vm_type(s, -2);
    if (kt == VM_TNUMBER) {
      if (!(code = sink.byte(2))) code = sink.number(vm_to_number(s, -2));
    } else if (kt == VM_TSTRING) {
      size_t n = vm_strlen(s, -2);
      if (!(code = sink.byte(3)) && !(code = sink.u32(static_cast<uint32_t>(n))))
        code = sink.put(vm_to_string(s, -2), n);
    } else {
      code = ERR_WRONGUSAGE;
    }
    if (!code) {
      switch (vm_type(s, -1)) {
        case VM_TNUMBER:
          if (!(code = sink.byte(2))) code = sink.number(vm_to_number(s, -1));
          break;
        case VM_TSTRING: {
          size_t n = vm_strlen(s, -1);
          if (!(code = sink.byte(3)) && !(code = sink.u32(static_cast<uint32_t>(n))))
            code = sink.put(vm_to_string(s, -1), n);
          break;
        }
        case VM_TTABLE:
          if (!(code = sink.byte(4))) code = write_pairs(s, vm_get_top(s), sink, depth + 1);
          break;
        case VM_TFUNCTION:
          if (!(code = sink.byte(5))) code = dump(s, sink, vm_get_top(s), 0, 0);
          break;
        default:  // booleans, userdata, threads
          if (!(code = sink.byte(2))) code = sink.number(0);
          break;
      }
    }
    if (code) {
      vm_set_top(s, -3);
      return code;
    }
    vm_set_top(s, -2);
  }
  return sink.byte(0);
}

ErrorCode undump(VmState* s, Source& in, int base64)
{
  uint32_t length = 0;
  ErrorCode code;
  if (base64) {
    char hex[9] = {};
    if ((code = in.get(hex, 8))) return code;
    length = static_cast<uint32_t>(std::strtoul(hex, nullptr, 16));
  } else if ((code = in.u32(&length))) {
    return code;
  }
  if (length > in.left()) return ERR_READ;
  auto* raw = static_cast<uint8_t*>(mem_alloc(length ? length : 1, 0));
  if (!raw) return ERR_MEM;
  if ((code = in.get(raw, length))) {
    mem_free(raw);
    return code;
  }
  uint8_t* chunk = raw;
  size_t size = length;
  if (base64) {
    chunk = static_cast<uint8_t*>(mem_alloc(length ? length : 1, 0));
    if (!chunk) {
      mem_free(raw);
      return ERR_MEM;
    }
    code = base64_decode(reinterpret_cast<const char*>(raw), chunk, nullptr, length, &size);
  }
  if (!code) {
    struct Once {
      const char* data;
      size_t size;
    } once{reinterpret_cast<const char*>(chunk), size};
    ChunkReader reader = [](VmState*, void* user, size_t* n) -> const char* {
      auto* o = static_cast<Once*>(user);
      *n = o->size;
      o->size = 0;
      return *n ? o->data : nullptr;
    };
    code = vm_load(s, reader, &once, nullptr);
  }
  if (chunk != raw) mem_free(chunk);
  mem_free(raw);
  return code;
}

ErrorCode read_pairs(VmState* s, Source& in, int depth)
{
  if (depth > SERIAL_MAX_DEPTH || !vm_check_stack(s, 4)) return ERR_STACK;
  int t = vm_get_top(s);
  while (true) {
    uint8_t type;
    ErrorCode code = in.byte(&type);
    if (code) return code;
    if (type == 0) return ERR_NONE;
    if (type == 2) {
      double key;
      if ((code = in.number(&key))) return code;
      if (std::isnan(key)) return ERR_FILEFORMAT;  // no table takes it as a key
      vm_push_number(s, key);
    } else if (type == 3) {
      uint32_t n;
      if ((code = in.u32(&n)) || (code = in.string(s, n))) return code;
    } else {
      return ERR_FILEFORMAT;
    }
    if ((code = in.byte(&type))) return code;
    switch (type) {
      case 2: {
        double d;
        if ((code = in.number(&d))) return code;
        vm_push_number(s, d);
        break;
      }
      case 3: {
        uint32_t n;
        if (!(code = in.u32(&n))) code = in.string(s, n);
        break;
      }
      case 4:
        vm_new_table(s);
        code = read_pairs(s, in, depth + 1);
        break;
      case 5:
        code = undump(s, in, 0);
        break;
      default:
        code = ERR_FILEFORMAT;
        break;
    }
    if (code) return code;
    vm_raw_set(s, t);
  }
}

}  // namespace

uint64_t base64_file_chars(uint64_t length, int no_breaks)
{
  uint64_t chars = (length + 2) / 3 * 4;
  if (no_breaks || chars == 0) return chars;
  return chars + (chars - 1) / BASE64_LINE_LENGTH * std::strlen(base64_line_break());
}

ErrorCode table_write(VmState* s, int index, FileHandle* file, uint8_t** cursor, uint64_t* counter)
{
  Sink sink{file, cursor, counter};
  return write_pairs(s, absolute(s, index), sink, 0);
}

ErrorCode table_read(VmState* s, FileHandle* file, const uint8_t** cursor, const uint8_t* end, int fill)
{
  Source in{file, cursor, end};
  if (!fill) vm_new_table(s);
  return read_pairs(s, in, 0);
}

ErrorCode function_dump(VmState* s, FileHandle* file, int index, int base64, int no_breaks,
                        uint8_t** cursor, uint64_t* counter)
{
  Sink sink{file, cursor, counter};
  return dump(s, sink, absolute(s, index), base64, no_breaks);
}

ErrorCode function_undump(VmState* s, FileHandle* file, int base64, const uint8_t** cursor,
                          const uint8_t* end)
{
  Source in{file, cursor, end};
  return undump(s, in, base64);
}

// ---- Commands ------------------------------------------------------------------

namespace {
// WriteTable and WriteFunction: file id, the value (checked by check),
// optional Base64 and no-line-breaks flags.
ErrorCode write_args(VmState* s, void (*check)(VmState*, int), DosFile** f, int* base64, int* no_breaks)
{
  arg_check_count(s, 2, 4, 0, 0);
  ErrorCode code = dos_file_arg_write(s, 1, f);
  if (code) return code;
  check(s, 2);
  *base64 = arg_opt_int(s, 3, 0);
  *no_breaks = arg_opt_int(s, 4, 0);
  return ERR_NONE;
}

// ReadTable and ReadFunction: the file id and the four bytes of the magic.
ErrorCode read_magic(VmState* s, DosFile** f, char magic[4])
{
  arg_check_count(s, 1, 1, 0, 0);
  ErrorCode code = dos_file_arg_read(s, 1, f);
  if (code) return code;
  return dos_read((*f)->file, magic, 4) == 4 ? ERR_NONE : ERR_READ;
}
}  // namespace

int cmd_write_table(VmState* s)
{
  DosFile* f;
  int base64, no_breaks;
  ErrorCode code = write_args(s, arg_check_table, &f, &base64, &no_breaks);
  if (code) return code;
  Sink file{f->file, nullptr, nullptr};
  if (!base64) {
    if ((code = file.put("PMT0", 4))) return code;
    return table_write(s, 2, f->file, nullptr, nullptr);
  }
  uint64_t count = 0;
  if ((code = table_write(s, 2, nullptr, nullptr, &count))) return code;
  size_t size = static_cast<size_t>(count) + 4;
  auto* block = static_cast<uint8_t*>(mem_alloc(size, 0));
  if (!block) return ERR_MEM;
  std::memcpy(block, "PMT0", 4);
  uint8_t* at = block + 4;
  code = table_write(s, 2, nullptr, &at, nullptr);
  if (!code) code = file.put("PMT1", 4);
  if (!code) code = write_hex_count(file, base64_file_chars(size, no_breaks));
  if (!code) code = base64_encode(f->file, nullptr, nullptr, block, size, nullptr, no_breaks);
  mem_free(block);
  return code;
}

int cmd_read_table(VmState* s)
{
  DosFile* f;
  char magic[4];
  ErrorCode code = read_magic(s, &f, magic);
  if (code) return code;
  if (std::memcmp(magic, "PMT0", 4) == 0) {
    if ((code = table_read(s, f->file, nullptr, nullptr, 0))) return code;
    return 1;
  }
  if (std::memcmp(magic, "PMT1", 4) != 0) return ERR_READTABLE;
  // Base64 text of a whole table file, which may itself be text again.
  Source in{f->file, nullptr, nullptr};
  uint8_t* text = nullptr;
  uint8_t* data = nullptr;
  size_t size = 0;
  const uint8_t* cursor = nullptr;
  for (int level = 0;; level++) {
    if (level > SERIAL_MAX_DEPTH) {
      code = ERR_STACK;
      break;
    }
    char hex[9] = {};
    if ((code = in.get(hex, 8))) break;
    uint64_t n = std::strtoul(hex, nullptr, 16);
    if (n > in.left()) {
      code = ERR_READ;
      break;
    }
    text = static_cast<uint8_t*>(mem_alloc(n ? n : 1, 0));
    if (!text || (code = in.get(text, n))) {
      code = code ? code : ERR_MEM;
      break;
    }
    mem_free(data);
    data = static_cast<uint8_t*>(mem_alloc(n ? n : 1, 0));
    if (!data) {
      code = ERR_MEM;
      break;
    }
    code = base64_decode(reinterpret_cast<const char*>(text), data, nullptr, n, &size);
    mem_free(text);
    text = nullptr;
    if (code) break;
    const uint8_t* at = data;
    const uint8_t* end = data + size;
    if (size >= 4 && std::memcmp(at, "PMT0", 4) == 0) {
      at += 4;
      code = table_read(s, nullptr, &at, end, 0);
      break;
    }
    if (size < 4 || std::memcmp(at, "PMT1", 4) != 0) {
      code = ERR_READTABLE;
      break;
    }
    // Continue with the decoded bytes as the input.
    cursor = at + 4;
    in = Source{nullptr, &cursor, end};
  }
  mem_free(text);
  mem_free(data);
  return code ? code : 1;
}

int cmd_write_function(VmState* s)
{
  DosFile* f;
  int base64, no_breaks;
  ErrorCode code = write_args(s, arg_check_function, &f, &base64, &no_breaks);
  if (code) return code;
  if (dos_write(f->file, base64 ? "PMF1" : "PMF0", 4) != 4) return ERR_WRITE;
  return function_dump(s, f->file, 2, base64, no_breaks, nullptr, nullptr);
}

int cmd_read_function(VmState* s)
{
  DosFile* f;
  char magic[4];
  ErrorCode code = read_magic(s, &f, magic);
  if (code) return code;
  int base64;
  if (std::memcmp(magic, "PMF0", 4) == 0) base64 = 0;
  else if (std::memcmp(magic, "PMF1", 4) == 0) base64 = 1;
  else return ERR_READFUNC;
  if ((code = function_undump(s, f->file, base64, nullptr, nullptr))) return code;
  return 1;
}
