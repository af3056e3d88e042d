// The plain-file backend: a buffered stream with its own 64-bit position,
// confined to a window of its container for linked files.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "platform/posix/fs_internal.h"

// Reads and writes a file through a buffered stream while keeping position and size itself, so
// that tell, size and end of file are answered without asking the system. An ordinary file comes
// from stdio_file_open, a read-only window into a container from stdio_file_open_window; positions
// count from the window's start and reposition adds the offset. C demands a seek or flush between
// reading and writing on one stream, and last_write records which came last so that the switch can
// be made. A window without a container has no stream.
struct StdioFile {
  FILE* stream = nullptr;
  bool linked = false;
  int64_t window_offset = 0;
  int64_t size = 0;      // window size, or the file's size (grows on writes)
  int64_t position = 0;  // relative to the window start
  bool last_write = false;
  uint32_t flags = 0;
  std::string name;      // absolute path, or the linked name itself
};

namespace {

bool reposition(StdioFile* f) {
  return fseeko(f->stream, static_cast<off_t>(f->window_offset + f->position), SEEK_SET) == 0;
}

// Resolves "PROGDIR:" and turns a script name into an absolute system path.
bool system_path_of(const char* name, uint32_t flags, std::string* out) {
  const bool force_utf8 = (flags & STDIO_NAME_UTF8) != 0;
  std::string path;
  if (std::strncmp(name, "PROGDIR:", 8) == 0) {
    char dir[4096];
    // Asked for in UTF-8 because the result is used as a system path without further conversion.
    if (!program_dir(dir, sizeof dir, 1)) return false;
    path = dir;
    std::string rest = fs_posix::to_system(name + 8, force_utf8, true);
    // With "/opt/app" as the program's folder, "PROGDIR:a.txt" and "PROGDIR:/a.txt" both give
    // "/opt/app/a.txt".
    if (!rest.empty() && rest[0] != '/') path += '/';
    path += rest;
  } else {
    path = fs_posix::to_system(name, force_utf8, true);
  }
  if (path.empty()) return false;
  *out = fs_posix::absolute_of(path);
  return true;
}

// STDIO_WRITE wins over STDIO_UPDATE. "wb" empties an existing file; "r+b" keeps its content but
// does not create a missing one.
const char* mode_of(uint32_t flags) {
  if (flags & STDIO_WRITE) return "wb";
  if (flags & STDIO_UPDATE) return "r+b";
  return "rb";
}

}  // namespace

StdioFile* stdio_file_open(const char* name, uint32_t flags) {
  if (!name || !*name || std::strncmp(name, ":::", 3) == 0) return nullptr;
  std::string path;
  if (!system_path_of(name, flags, &path)) return nullptr;
  FILE* stream = fopen(path.c_str(), mode_of(flags));
  // Only a missing file is created. After any other failure the file may exist, and opening it
  // with "wb" could empty it.
  if (!stream && (flags & STDIO_UPDATE) && !(flags & STDIO_WRITE) && errno == ENOENT) {
    if (FILE* created = fopen(path.c_str(), "wb")) {
      fclose(created);
      stream = fopen(path.c_str(), "r+b");
    }
  }
  if (!stream) return nullptr;
  struct stat st;
  // Opening a directory for reading can succeed, so it has to be turned away here.
  if (fstat(fileno(stream), &st) != 0 || S_ISDIR(st.st_mode)) {
    fclose(stream);
    return nullptr;
  }
  auto* f = new (std::nothrow) StdioFile;
  if (!f) {
    fclose(stream);
    return nullptr;
  }
  f->stream = stream;
  f->flags = flags;
  f->name = path;
  // Seeking to the end also measures a block device, whose st_size is 0. The stat size serves only
  // where seeking fails.
  if (fseeko(stream, 0, SEEK_END) == 0) {
    const off_t end = ftello(stream);
    f->size = end > 0 ? static_cast<int64_t>(end) : 0;
  } else {
    f->size = S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
  }
  fseeko(stream, 0, SEEK_SET);
  return f;
}

StdioFile* stdio_file_open_window(const char* name, const char* container, uint64_t offset,
                                  uint64_t size, uint32_t flags) {
  // Windows are data stored inside the applet: writing would damage (a "wb"
  // open would truncate) the container.
  if (flags & (STDIO_WRITE | STDIO_UPDATE)) return nullptr;
  constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  // Compared by subtraction, since offset + size could itself overflow. After this test any place
  // inside the window fits an int64_t.
  if (offset > kMax || size > kMax - offset) return nullptr;
  auto* f = new (std::nothrow) StdioFile;
  if (!f) return nullptr;
  f->linked = true;
  f->window_offset = static_cast<int64_t>(offset);
  f->size = static_cast<int64_t>(size);
  f->flags = flags;
  f->name = name ? name : "";
  if (!container || !*container) return f;  // reads nothing
  std::string path;
  if (!system_path_of(container, flags, &path) || !(f->stream = fopen(path.c_str(), "rb"))) {
    delete f;
    return nullptr;
  }
  struct stat st;
  // With position still 0 this moves to the window's start. Reads do not seek first, so the stream
  // must already stand there.
  if (fstat(fileno(f->stream), &st) != 0 || S_ISDIR(st.st_mode) || !reposition(f)) {
    fclose(f->stream);
    delete f;
    return nullptr;
  }
  return f;
}

int stdio_file_close(StdioFile* f) {
  if (!f) return 0;
  int ok = 1;
  // fclose writes out what is still buffered, so a full disk may show only here. The object is
  // freed in either case.
  if (f->stream) ok = fclose(f->stream) == 0;
  delete f;
  return ok;
}

// Mode 0 counts from the current position, 2 from the end, any other value from the start. Returns
// the position before the move, or -1 with position unchanged.
int64_t stdio_file_seek(StdioFile* f, int64_t offset, int mode) {
  if (!f) return -1;
  int64_t base = mode == 0 ? f->position : mode == 2 ? f->size : 0;
  int64_t target;
  if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? 0 : f->size;
  if (target < 0) target = 0;
  // With a size of 100, a seek to 150 stops at 100 in a window or a writable file, which keeps
  // gaps out of written files. A plain file open for reading does go to 150 and is then at its
  // end.
  if ((f->linked || (f->flags & (STDIO_WRITE | STDIO_UPDATE))) && target > f->size)
    target = f->size;
  const int64_t old = f->position;
  if (f->stream) {
    if (target > std::numeric_limits<int64_t>::max() - f->window_offset) return -1;
    if (fseeko(f->stream, static_cast<off_t>(f->window_offset + target), SEEK_SET) != 0) return -1;
  }
  // The seek just made permits either direction next.
  f->last_write = false;
  f->position = target;
  return old;
}

size_t stdio_file_read(StdioFile* f, void* buffer, size_t count) {
  if (!f || !f->stream || !buffer || count == 0) return 0;
  if (f->last_write) {
    if (!reposition(f)) return 0;
    f->last_write = false;
  }
  if (f->linked) {
    // Keeps the read from running into the container's data behind the window: with size 10 and
    // position 8, a request for 5 bytes gets 2. Plain files are not cut here; fread finds their
    // end.
    const int64_t left = f->size - f->position;
    if (left <= 0) return 0;
    if (static_cast<uint64_t>(left) < count) count = static_cast<size_t>(left);
  }
  const size_t got = fread(buffer, 1, count, f->stream);
  f->position += static_cast<int64_t>(got);
  return got;
}

uint32_t stdio_file_read_block(StdioFile* f, void* buffer, uint32_t count) {
  return static_cast<uint32_t>(stdio_file_read(f, buffer, count));
}

int stdio_file_getc(StdioFile* f) {
  if (!f || !f->stream) return -1;
  if (f->last_write) {
    if (!reposition(f)) return -1;
    f->last_write = false;
  }
  if (f->linked && f->position >= f->size) return -1;
  const int c = fgetc(f->stream);
  if (c == EOF) return -1;
  ++f->position;
  return c;
}

size_t stdio_file_write(StdioFile* f, const void* data, size_t count) {
  if (!f || !f->stream || f->linked || !data || count == 0) return 0;
  // True for the first write after opening, seeking or reading. Later writes follow on without a
  // seek, which would flush the buffer each time.
  if (!f->last_write) {
    if (!reposition(f)) return 0;
    f->last_write = true;
  }
  const size_t put = fwrite(data, 1, count, f->stream);
  f->position += static_cast<int64_t>(put);
  // Overwriting does not grow the file: at size 100, ten bytes written at 40 leave the size at
  // 100.
  if (f->position > f->size) f->size = f->position;
  return put;
}

uint32_t stdio_file_write_block(StdioFile* f, const void* data, uint32_t count) {
  return static_cast<uint32_t>(stdio_file_write(f, data, count));
}

int stdio_file_putc(StdioFile* f, int byte) {
  const unsigned char b = static_cast<unsigned char>(byte);
  return stdio_file_write(f, &b, 1) == 1 ? 1 : 0;
}

int stdio_file_flush(StdioFile* f) {
  if (f && f->stream) fflush(f->stream);
  return 1;
}

// True as soon as position reaches size, without a failed read first as feof needs. A null file
// counts as ended.
int stdio_file_eof(StdioFile* f) { return !f || f->position >= f->size; }

int64_t stdio_file_size(StdioFile* f) { return f ? f->size : 0; }

int64_t stdio_file_tell(StdioFile* f) { return f ? f->position : -1; }

// linked_size gets -1 for an ordinary file, which tells it from an empty window with 0. The name
// belongs to f and ends with it.
int stdio_file_handle(StdioFile* f, const char** name, int64_t* linked_size) {
  if (!f) return 0;
  if (name) *name = f->name.c_str();
  if (linked_size) *linked_size = f->linked ? f->size : -1;
  return f->stream != nullptr;
}

int stdio_file_examine(StdioFile* f, FileInfo* info) {
  if (!f || !f->stream || !info) return 0;
  // Buffered bytes must reach the file first, or its times would not show the last write.
  if (f->last_write) fflush(f->stream);
  struct stat st;
  struct timespec birth;
  bool has_birth = false;
  if (!fs_posix::stat_fd(fileno(f->stream), &st, &birth, &has_birth)) return 0;
  fs_posix::fill_info_from_stat(st, has_birth ? &birth : nullptr,
                                f->linked ? nullptr : f->name.c_str(), info);
  info->is_directory = 0;
  // For a window the stat record describes the whole container, so its size is replaced by the
  // window's.
  info->size = f->size;
  info->path = f->name.c_str();
  return 1;
}
