/*
 * Serves files and directories from memory through a table of plain callbacks, and logs what each
 * call was given. The FakeAdapter constructor fills the table and points g_fake at the new object,
 * which is how the callbacks reach the content, the switches and the log. Opening allocates a
 * small cursor that comes back as void* in the later calls and is deleted by the matching close.
 * File cursors point into the files map, so an entry must not be erased while it is open.
 */
#include "fake_adapter.h"

#include <algorithm>
#include <cstring>

FakeAdapter* g_fake = nullptr;

namespace {

// data points at the string in the map, so writes show up in files at once. Map nodes do not move
// when other names are added, which keeps the pointer valid. f_read relies on pos not exceeding
// the size.
struct FakeOpen {
  std::string* data;
  size_t pos;
  bool write;
};

struct FakeDir {
  size_t next;
};

void* f_open(const char* name, int mode, const VfsOpenTag* tags) {
  // Logged before any check, so refused names appear in the list too.
  g_fake->opened.push_back(name);
  g_fake->last_mode = mode;
  g_fake->last_tags.clear();
  // The end mark is stored as well and counts in last_tags.size(). Only the tag records are
  // copied; pointers in their values still refer to the caller's data.
  for (const VfsOpenTag* t = tags; t; ++t) {
    g_fake->last_tags.push_back(*t);
    if (t->tag == VFS_TAG_END) break;
  }
  auto it = g_fake->files.find(name);
  if (it == g_fake->files.end()) {
    // Opening for writing creates a missing entry, but only under "fake:"; any other unknown name
    // is declined.
    if (mode != VFS_MODE_WRITE || std::strncmp(name, "fake:", 5) != 0) return nullptr;
    it = g_fake->files.emplace(name, std::string()).first;
  }
  if (mode == VFS_MODE_WRITE) it->second.clear();
  // Tag 1 comes first: the stream flags of the handle.
  if (!tags || tags[0].tag != VFS_TAG_STREAMFLAGS) return nullptr;
  if (g_fake->noseek) *reinterpret_cast<uint32_t*>(tags[0].value) = VFS_STREAMING | VFS_NOSEEK;
  return new FakeOpen{&it->second, 0, mode != VFS_MODE_READ};
}

int f_close(void* h) {
  ++g_fake->closes;
  delete static_cast<FakeOpen*>(h);
  return 1;
}

int64_t f_read(void* h, void* buf, int64_t count) {
  auto* f = static_cast<FakeOpen*>(h);
  // The count is cut to what is left: with 12 bytes and pos 10, a request for 5 gives 2, and at
  // the end it gives 0.
  const size_t n = std::min<size_t>(static_cast<size_t>(count), f->data->size() - f->pos);
  std::memcpy(buf, f->data->data() + f->pos, n);
  f->pos += n;
  g_fake->bytes_read += static_cast<int64_t>(n);
  // Keeps the requested count, not n, so a test can see the caller's block size even when the read
  // comes up short.
  g_fake->largest_read = std::max(g_fake->largest_read, static_cast<int>(count));
  return static_cast<int64_t>(n);
}

int f_getc(void* h) {
  auto* f = static_cast<FakeOpen*>(h);
  if (f->pos >= f->data->size()) return -1;
  // The cast keeps a byte of 0xFF at 255, distinct from the -1 that means the end.
  return static_cast<unsigned char>((*f->data)[f->pos++]);
}

int64_t f_write(void* h, const void* buf, int64_t count) {
  auto* f = static_cast<FakeOpen*>(h);
  if (!f->write) return 0;
  // replace cuts the overwritten range at the end of the string, so a write there extends the
  // file: "XY" written at 2 in "abc" gives "abXY".
  f->data->replace(f->pos, static_cast<size_t>(count), static_cast<const char*>(buf),
                   static_cast<size_t>(count));
  f->pos += static_cast<size_t>(count);
  return count;
}

int f_putc(void* h, int byte) {
  const char c = static_cast<char>(byte);
  return f_write(h, &c, 1) == 1;
}

int64_t f_seek(void* h, int64_t offset, int mode) {
  auto* f = static_cast<FakeOpen*>(h);
  // Logged before the noseek refusal, so failed seeks are counted too.
  g_fake->seeks.emplace_back(offset, mode);
  const int64_t old = static_cast<int64_t>(f->pos);
  if (g_fake->noseek && !(offset == 0 && (mode == VFS_SEEK_CURRENT || mode == VFS_SEEK_BEGINNING)))
    return -1;
  int64_t target = mode == VFS_SEEK_BEGINNING ? offset
                   : mode == VFS_SEEK_END     ? static_cast<int64_t>(f->data->size()) + offset
                                              : old + offset;
  // A target outside the file is moved to the nearest end and is no error: offset 20 in a 12-byte
  // file leaves pos at 12. The return value is the old position in either case.
  target = std::clamp<int64_t>(target, 0, static_cast<int64_t>(f->data->size()));
  f->pos = static_cast<size_t>(target);
  return old;
}

int f_eof(void* h) {
  auto* f = static_cast<FakeOpen*>(h);
  return f->pos >= f->data->size();
}

// Fills no date field, so whatever the caller preset there survives.
int f_fstat(void* h, int, ApiFileInfo* info, const VfsOpenTag*) {
  if (g_fake->stat_fails) return 0;
  auto* f = static_cast<FakeOpen*>(h);
  info->size = g_fake->unknown_size ? -1 : static_cast<int64_t>(f->data->size());
  info->name = "fake file";
  info->comment = "a comment from the adapter";
  info->flags = 0x8000;
  info->pass32 = 0x1234;
  return 1;
}

int f_stat(const char* name, int, ApiFileInfo* info, const VfsOpenTag*) {
  auto it = g_fake->files.find(name);
  if (it == g_fake->files.end()) return 0;
  info->size = static_cast<int64_t>(it->second.size());
  // Points at the map's key and stays valid only as long as the entry does.
  info->name = it->first.c_str();
  info->comment = "stat comment";
  info->modification = DateFields{1, 2, 3, 4, 5, 2006};
  return 1;
}

void* f_opendir(const char* name, int, const VfsOpenTag*) {
  return std::strcmp(name, "fake:dir") == 0 ? new FakeDir{0} : nullptr;
}

void f_closedir(void* h) { delete static_cast<FakeDir*>(h); }

int f_nextdir(void* h, ApiFileInfo* info, const VfsOpenTag*) {
  auto* d = static_cast<FakeDir*>(h);
  if (d->next >= g_fake->dir_entries.size()) return 0;
  // The next call overwrites the name given out by this one, so a caller must copy it first.
  // Entries must not be empty, as back() needs a character.
  static std::string name;  // the adapter's own buffer, reused per entry
  name = g_fake->dir_entries[d->next++];
  info->name = name.c_str();
  info->kind = name.back() == '/' ? 1 : 0;
  info->size = 3;
  return 1;
}

}  // namespace

FakeAdapter::FakeAdapter(const char* name) {
  record.name = name;
  record.FOpen = f_open;
  record.FClose = f_close;
  record.FRead = f_read;
  record.FGetC = f_getc;
  record.FWrite = f_write;
  record.FPutC = f_putc;
  record.FSeek = f_seek;
  record.FFlush = [](void*) { return 1; };
  record.FEof = f_eof;
  record.FStat = f_fstat;
  record.Stat = f_stat;
  record.OpenDir = f_opendir;
  record.CloseDir = f_closedir;
  record.NextDirEntry = f_nextdir;
  g_fake = this;
}

// The record is taken off the layer's list before its memory goes away. g_fake is reset only if it
// still points here, so destroying an older adapter does not cut off a newer one.
FakeAdapter::~FakeAdapter() {
  vfs_adapter_remove(&record);
  if (g_fake == this) g_fake = nullptr;
}
