// The dos library's file objects and their typed reads and writes, and the
// whole-file commands (FileLines, FileToString, StringToFile, CRC32, MD5,
// CompressFile, DecompressFile).
#include <cstring>
#include <string>

#include "core/applet/pack.h"
#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/error/error.h"
#include "core/files/vfs.h"
#include "base/crc32.h"
#include "base/mem.h"
#include "base/text_encoding.h"
#include "stdlib/base64.h"
#include "stdlib/dos/dos_commands.h"
#include "stdlib/dos/dos_files.h"
#include "base/md5.h"
#include "stdlib/string/string_chars.h"

namespace {

constexpr size_t kBlock = 16384;

// Closes the handle on every way out.
struct OpenedFile {
  FileHandle* h;
  explicit OpenedFile(FileHandle* handle) : h(handle) {}
  ~OpenedFile()
  {
    if (h) vfs_close(h);
  }
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;
};

ErrorCode open_failed(const char* name, ErrorCode code) { return dos_error_naming(name, code); }

int encoding_arg(VmState* s, int index)
{
  // The one default of the string commands and the file commands alike.
  return arg_is_absent(s, index) ? string_default_encoding() : arg_check_int(s, index);
}

// One UTF-8 character: its bytes appended to out (when given) and its code.
// Byte-order marks are skipped. ERR_READ or ERR_INVALIDUTF8.
ErrorCode read_utf8_char(FileHandle* f, uint32_t* code, std::string* out)
{
  while (true) {
    int lead = dos_getc(f);
    if (lead < 0) return ERR_READ;
    char bytes[4] = {static_cast<char>(lead)};
    int n = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
    for (int i = 1; i < n; i++) {
      int c = dos_getc(f);
      if (c < 0) return ERR_READ;
      bytes[i] = static_cast<char>(c);
    }
    size_t count = 0;
    if (!utf8_validate(bytes, static_cast<size_t>(n), &count) || count != 1) return ERR_INVALIDUTF8;
    uint32_t c = 0;
    utf8_decode(bytes, bytes + n, &c);
    if (c == 0xFEFF) continue;
    *code = c;
    if (out) out->append(bytes, static_cast<size_t>(n));
    return ERR_NONE;
  }
}

// The rest of the file from its position; 0 when unknown or none.
int64_t rest_of(FileHandle* f)
{
  int64_t size = vfs_size(f);
  int64_t pos = vfs_seek(f, 0, VFS_SEEK_CURRENT);
  return size < 0 || pos < 0 ? 0 : size - pos;
}

// length bytes (0: the rest) as a string on the stack; with drop_bom a
// leading byte-order mark of more than two bytes read goes.
int read_bytes(VmState* s, FileHandle* f, int64_t length, bool drop_bom)
{
  if (length == 0) length = rest_of(f);
  if (length <= 0) {
    vm_push_string(s, "");
    return 1;
  }
  auto* buffer = static_cast<char*>(mem_alloc(static_cast<size_t>(length), 0));
  if (!buffer) return ERR_MEM;
  size_t got = dos_read(f, buffer, static_cast<size_t>(length));
  if (got != static_cast<size_t>(length)) {
    mem_free(buffer);
    return ERR_READ;
  }
  size_t skip = drop_bom && got > 2 && std::memcmp(buffer, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
  vm_push_lstring(s, buffer + skip, got - skip);
  mem_free(buffer);
  return 1;
}

ErrorCode write_all(FileHandle* f, const void* data, size_t n)
{
  return dos_write(f, data, n) == n ? ERR_NONE : ERR_WRITE;
}

int read_typed(VmState* s, int size, bool is_float, bool is_signed)
{
  DosFile* file;
  ErrorCode code = dos_file_arg_read(s, 1, &file);
  if (code) return code;
  int little = 0;
  if (is_float) {
    size = arg_is_absent(s, 2) ? 8 : arg_check_int(s, 2);
    little = arg_opt_int(s, 3, 0);
    if (size != 4 && size != 8) return ERR_WRONGUSAGE;
  } else {
    little = arg_opt_int(s, 2, 0);
  }
  uint8_t raw[8] = {};
  if ((code = dos_read_endian_value(file->file, raw, 0, size, little))) return code;
  double value;
  if (is_float && size == 4) {
    float f;
    std::memcpy(&f, raw, 4);
    value = f;
  } else if (is_float) {
    std::memcpy(&value, raw, 8);
  } else if (size == 1) {
    value = raw[0];
  } else if (size == 2) {
    uint16_t v;
    std::memcpy(&v, raw, 2);
    value = v;
  } else {
    uint32_t v;
    std::memcpy(&v, raw, 4);
    value = is_signed ? static_cast<double>(static_cast<int32_t>(v)) : v;
  }
  vm_push_number(s, value);
  return 1;
}

int write_typed(VmState* s, int size, bool is_float)
{
  DosFile* file;
  ErrorCode code = dos_file_arg_write(s, 1, &file);
  if (code) return code;
  double value = arg_check_number(s, 2);
  int little = 0;
  uint8_t raw[8];
  if (is_float) {
    size = arg_is_absent(s, 3) ? 8 : arg_check_int(s, 3);
    little = arg_opt_int(s, 4, 0);
    if (size == 4) {
      float f = static_cast<float>(value);
      std::memcpy(raw, &f, 4);
    } else if (size == 8) {
      std::memcpy(raw, &value, 8);
    } else {
      return ERR_WRONGUSAGE;
    }
  } else {
    if (size > 1) little = arg_opt_int(s, 3, 0);
    uint32_t v = number_to_u32(value);
    std::memcpy(raw, &v, 4);  // the low bytes come first on this host
  }
  return dos_write_endian_value(file->file, raw, 0, size, little);
}

// One line of at most max bytes ('\r' dropped, '\n' ends it). False when
// the file was at its end before any byte; *code is ERR_READ on a failure.
bool read_line(FileHandle* f, size_t max, std::string* line, ErrorCode* code)
{
  line->clear();
  *code = ERR_NONE;
  if (vfs_eof(f)) return false;
  while (line->size() < max) {
    int c = dos_getc(f);
    if (c < 0) {
      if (!vfs_eof(f)) *code = ERR_READ;
      break;
    }
    if (c == '\n') break;
    if (c != '\r') line->push_back(static_cast<char>(c));
    if (vfs_eof(f)) break;
  }
  return true;
}

// ---- FILE* userdata of FileLines ----
constexpr const char* kFileType = "FILE*";

int file_lines_next(VmState* s)
{
  auto* slot = static_cast<FileHandle**>(vm_to_userdata(s, vm_upvalue_index(1)));
  if (!slot || !*slot) return 0;
  std::string line;
  ErrorCode code;
  if (!read_line(*slot, 1024, &line, &code)) {
    vfs_close(*slot);
    *slot = nullptr;
    return 0;
  }
  if (code) return code;
  vm_push_lstring(s, line.data(), line.size());
  return 1;
}

}  // namespace

int dos_file_userdata_gc(VmState* s)
{
  auto* slot = static_cast<FileHandle**>(vm_to_userdata(s, 1));
  if (slot && *slot) {
    vfs_close(*slot);
    *slot = nullptr;
  }
  return 0;
}

int cmd_open_file(VmState* s)
{
  arg_check_count(s, 2, 4, 0, 0);
  bool automatic = vm_type(s, 1) == VM_TNIL;
  ObjectRef ref{0, nullptr};
  if (!automatic) arg_check_object_ref(&ref, s, 1);
  int mode = arg_opt_int(s, 3, DOS_MODE_READ);
  std::string name = mode == DOS_MODE_READ ? arg_check_file_name(s, 2, 0, nullptr) : arg_check_string(s, 2, nullptr);
  char loaders[256] = "";
  if (!arg_is_absent(s, 4)) {
    arg_check_table(s, 4);
    opt_get_string(s, 4, "adapter", loaders, sizeof loaders, nullptr);
  }
  int access = mode == DOS_MODE_READWRITE ? DOS_ACCESS_READWRITE
               : mode == DOS_MODE_READ    ? DOS_ACCESS_READ
               : mode == DOS_MODE_WRITE   ? DOS_ACCESS_WRITE
                                          : 0;
  if (!access || name.empty()) return ERR_WRONGUSAGE;
  DosFile* old = nullptr;
  if (!automatic && dos_file_find(ref, &old) == ERR_NONE) dos_file_free(s, old);
  console_status(message_text(MSG_OPENING_FILE), name.c_str(), 1);
  FileHandle* h = vfs_open(name.c_str(), static_cast<uint32_t>(access) | VFS_ADAPTERS, loaders[0] ? loaders : nullptr);
  if (!h) return open_failed(name.c_str(), access == DOS_ACCESS_READ ? ERR_READFILE : ERR_WRITEFILE);
  auto* f = static_cast<DosFile*>(mem_alloc(sizeof(DosFile), 1));
  if (!f) {
    vfs_close(h);
    return ERR_MEM;
  }
  f->header.type = OBJ_FILE;
  f->header.ref = automatic ? ObjectRef{0, f} : ref;
  f->mode = mode;
  f->access = access;
  f->file = h;
  object_list_append(dos_file_list(), &f->header);
  print_done();
  if (!automatic) return 0;
  vm_push_light_userdata(s, f);
  return 1;
}

int cmd_close_file(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  DosFile* f;
  ErrorCode code = dos_file_arg(s, 1, &f);
  if (code) return code;
  dos_file_free(s, f);
  return 0;
}

int cmd_flush_file(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  DosFile* f;
  ErrorCode code = dos_file_arg(s, 1, &f);
  if (code) return code;
  vfs_flush(f->file);
  return 0;
}

int cmd_eof(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  DosFile* f;
  ErrorCode code = dos_file_arg(s, 1, &f);
  if (code) return code;
  vm_push_number(s, vfs_eof(f->file) ? 1 : 0);
  return 1;
}

int cmd_seek(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  DosFile* f;
  ErrorCode code = dos_file_arg(s, 1, &f);
  if (code) return code;
  double position = arg_check_number(s, 2);
  int mode = arg_opt_int(s, 3, VFS_SEEK_BEGINNING);
  int64_t offset = static_cast<int64_t>(number_to_i32(position));
  if (position >= 2147483648.0 && position < 9.0e15) offset = static_cast<int64_t>(position);
  if (mode == VFS_SEEK_BEGINNING && offset == -1) {  // Seek(id, EOF)
    offset = 0;
    mode = VFS_SEEK_END;
  }
  if (vfs_seek(f->file, offset, mode) < 0) return ERR_SEEKFILE;
  return 0;
}

int cmd_file_pos(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  DosFile* f;
  ErrorCode code = dos_file_arg(s, 1, &f);
  if (code) return code;
  vm_push_number(s, static_cast<double>(vfs_seek(f->file, 0, VFS_SEEK_CURRENT)));
  return 1;
}

int cmd_file_length(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  DosFile* f;
  ErrorCode code = dos_file_arg(s, 1, &f);
  if (code) return code;
  vm_push_number(s, static_cast<double>(vfs_size(f->file)));
  return 1;
}

int cmd_read_chr(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  DosFile* f;
  ErrorCode code = dos_file_arg_read(s, 1, &f);
  if (code) return code;
  uint32_t c = 0;
  if (encoding_arg(s, 2) != 0) {
    if ((code = read_utf8_char(f->file, &c, nullptr))) return code;
  } else {
    int b = dos_getc(f->file);
    if (b < 0) return ERR_READ;
    c = static_cast<uint32_t>(b);
  }
  vm_push_number(s, c);
  return 1;
}

int cmd_read_byte(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  return read_typed(s, 1, false, false);
}
int cmd_read_short(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  return read_typed(s, 2, false, false);
}
int cmd_read_int(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  return read_typed(s, 4, false, true);
}
int cmd_read_float(VmState* s)
{
  arg_check_count(s, 1, 3, 0, 0);
  return read_typed(s, 8, true, false);
}

int cmd_read_string(VmState* s)
{
  arg_check_count(s, 1, 3, 0, 0);
  DosFile* f;
  ObjectRef ref;
  arg_check_object_ref(&ref, s, 1);
  ErrorCode code = dos_file_find(ref, &f);
  if (code) return code;
  int64_t length = static_cast<int64_t>(number_to_i32(arg_opt_number(s, 2, 0)));
  int encoding = encoding_arg(s, 3);
  if (encoding == 1 && length > 0) {
    // Characters one by one; a write-only file fails at its first read.
    std::string out;
    for (int64_t i = 0; i < length; i++) {
      uint32_t c;
      if ((code = read_utf8_char(f->file, &c, &out))) return code;
    }
    vm_push_lstring(s, out.data(), out.size());
    return 1;
  }
  if (f->access == DOS_ACCESS_WRITE) return ERR_WRITEONLY;
  return read_bytes(s, f->file, length, encoding == 1);
}

int cmd_read_bytes(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  DosFile* f;
  ErrorCode code = dos_file_arg_read(s, 1, &f);
  if (code) return code;
  int64_t length = static_cast<int64_t>(number_to_i32(arg_opt_number(s, 2, 0)));
  return read_bytes(s, f->file, length, false);
}

int cmd_read_line(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  DosFile* f;
  ErrorCode code = dos_file_arg_read(s, 1, &f);
  if (code) return code;
  std::string line;
  read_line(f->file, SIZE_MAX, &line, &code);
  if (code) return code;
  vm_push_lstring(s, line.data(), line.size());
  return 1;
}

int cmd_write_chr(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  DosFile* f;
  ErrorCode code = dos_file_arg_write(s, 1, &f);
  if (code) return code;
  double value = arg_check_number(s, 2);
  if (encoding_arg(s, 3) == 0) return dos_putc(f->file, number_to_u32(value) & 0xFF) == 1 ? 0 : ERR_WRITE;
  if (!(value >= 0 && value <= 0x10FFFF) || (value >= 0xD800 && value < 0xE000)) return ERR_WRONGUSAGE;
  char bytes[5];
  int n = utf8_encode(bytes, number_to_u32(value));
  return write_all(f->file, bytes, static_cast<size_t>(n));
}

int cmd_write_byte(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  return write_typed(s, 1, false);
}
int cmd_write_short(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  return write_typed(s, 2, false);
}
int cmd_write_int(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  return write_typed(s, 4, false);
}
int cmd_write_float(VmState* s)
{
  arg_check_count(s, 2, 4, 0, 0);
  return write_typed(s, 8, true);
}

namespace {
int write_text(VmState* s, bool bytes_only)
{
  DosFile* f;
  ErrorCode code = dos_file_arg_write(s, 1, &f);
  if (code) return code;
  int encoding = bytes_only ? 0 : encoding_arg(s, 4);
  size_t chars = 0, bytes = 0;
  const char* text = arg_check_string_chars(s, 2, &chars, encoding == 1 ? 1 : 0, &bytes);
  int given = number_to_i32(arg_opt_number(s, 3, 0));
  if (given < 0) return ERR_WRONGUSAGE;
  if (static_cast<size_t>(given) > chars) return ERR_STRTOOSHORT;
  size_t n = bytes;
  if (given > 0) n = encoding == 1 ? utf8_offset_of_char(text, static_cast<size_t>(given)) : static_cast<size_t>(given);
  return n ? write_all(f->file, text, n) : ERR_NONE;
}
}  // namespace

int cmd_write_string(VmState* s)
{
  arg_check_count(s, 2, 4, 0, 0);
  return write_text(s, false);
}

int cmd_write_bytes(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  return write_text(s, true);
}

int cmd_write_line(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  DosFile* f;
  ErrorCode code = dos_file_arg_write(s, 1, &f);
  if (code) return code;
  const char* text = arg_check_string(s, 2, nullptr);
  if ((code = write_all(f->file, text, std::strlen(text)))) return code;
  const char* line_break = base64_line_break();
  return write_all(f->file, line_break, std::strlen(line_break));
}

int cmd_file_lines(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  const char* name = arg_check_string(s, 1, nullptr);
  FileHandle* h = vfs_open(name, VFS_READ | VFS_ADAPTERS, nullptr);
  if (!h) return open_failed(name, ERR_READFILE);
  auto* slot = static_cast<FileHandle**>(vm_new_userdata(s, sizeof(FileHandle*)));
  *slot = h;
  vm_get_named_metatable(s, kFileType);
  vm_set_metatable(s, -2);
  vm_push_native_closure(s, file_lines_next, 1);
  return 1;
}

int cmd_file_to_string(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  const char* name = arg_check_string(s, 1, nullptr);
  OpenedFile f(vfs_open(name, VFS_READ | VFS_ADAPTERS, nullptr));
  if (!f.h) return open_failed(name, ERR_READFILE);
  std::string all;
  char block[kBlock];
  while (true) {
    size_t got = dos_read(f.h, block, sizeof block);
    all.append(block, got);
    if (got < sizeof block) break;
  }
  vm_push_lstring(s, all.data(), all.size());
  vm_push_number(s, static_cast<double>(all.size()));
  return 2;
}

int cmd_string_to_file(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  size_t length = 0;
  const char* data = arg_check_string(s, 1, &length);
  const char* name = arg_check_string(s, 2, nullptr);
  OpenedFile f(vfs_open(name, VFS_WRITE | VFS_ADAPTERS, nullptr));
  if (!f.h) return open_failed(name, ERR_WRITEFILE);
  return length ? write_all(f.h, data, length) : ERR_NONE;
}

int cmd_crc32(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  const char* name = arg_check_string(s, 1, nullptr);
  if (!*name) return ERR_WRONGUSAGE;
  OpenedFile f(vfs_open(name, VFS_READ | VFS_ADAPTERS, nullptr));
  if (!f.h) return open_failed(name, ERR_READFILE);
  auto* block = static_cast<uint8_t*>(mem_alloc(65536, 0));
  if (!block) return ERR_MEM;
  uint32_t crc = crc32_buffer(nullptr, 0);
  size_t got;
  while ((got = dos_read(f.h, block, 65536)) > 0) crc = crc32_update(crc, block, got);
  mem_free(block);
  vm_push_number(s, crc);
  return 1;
}

int cmd_md5(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  const char* name = arg_check_string(s, 1, nullptr);
  if (!*name) return ERR_WRONGUSAGE;
  auto* block = static_cast<uint8_t*>(mem_alloc(65536, 0));
  if (!block) return ERR_MEM;
  OpenedFile f(vfs_open(name, VFS_READ | VFS_ADAPTERS, nullptr));
  if (!f.h) {
    mem_free(block);
    return open_failed(name, ERR_READFILE);
  }
  Md5Context c;
  md5_init(&c);
  size_t got;
  while ((got = dos_read(f.h, block, 65536)) > 0) md5_update(&c, block, static_cast<int64_t>(got));
  mem_free(block);
  uint8_t digest[16];
  md5_final(&c, digest);
  char text[33];
  md5_hex(digest, text);
  vm_push_string(s, text);
  return 1;
}

int cmd_compress_file(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  std::string source = arg_check_string(s, 1, nullptr);
  std::string dest = arg_check_string(s, 2, nullptr);
  uint64_t packed = 0;
  ErrorCode code = pak_pack(PAK_MAGIC_FILE, source.c_str(), dest.c_str(), nullptr, &packed);
  if (code) return code;
  vm_push_number(s, static_cast<double>(packed));
  return 1;
}

int cmd_decompress_file(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  std::string source = arg_check_string(s, 1, nullptr);
  std::string dest = arg_check_string(s, 2, nullptr);
  uint64_t unpacked = 0, consumed = 0;
  ErrorCode code = pak_unpack(PAK_MAGIC_FILE, source.c_str(), dest.c_str(), nullptr, 0, &unpacked,
                              &consumed, nullptr, 0);
  if (code) return code;
  vm_push_number(s, static_cast<double>(unpacked));
  return 1;
}

int cmd_set_io_mode(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  int mode = arg_check_int(s, 1);
  if (mode != DOS_IO_BUFFERED && mode != DOS_IO_UNBUFFERED) return ERR_WRONGUSAGE;
  dos_set_io_mode(mode);
  return 0;
}

int cmd_use_carriage_return(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  base64_set_carriage_return(arg_check_int(s, 1) != 0);
  return 0;
}

int cmd_get_asset(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  arg_check_string(s, 1, nullptr);
  vm_push_value(s, 1);
  return 1;
}
