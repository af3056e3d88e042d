// The virtual-file list and the live memory files. Both are reached from any
// thread that opens files, so each is guarded by its own lock.
#include "core/files/virtual_file.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "base/mem.h"

namespace {

// Recursive: a resolver may itself ask is_virtual_file.
std::recursive_mutex& list_lock() {
  static std::recursive_mutex lock;
  return lock;
}

VirtualFile* g_first = nullptr;
std::atomic<VirtualFileResolver> g_resolver{nullptr};

// Record and name share one zeroed block, so freeing the record frees the name. The references
// start at -1, which virtual_file_acquire rejects, because zeroed memory would read as reference
// 0.
VirtualFile* alloc_record(const char* name) {
  if (!name) name = "";
  const size_t len = std::strlen(name);
  auto* r = static_cast<VirtualFile*>(mem_alloc(sizeof(VirtualFile) + len + 1, 1));
  if (!r) return nullptr;
  r->name = reinterpret_cast<char*>(r + 1);
  std::memcpy(r->name, name, len + 1);
  r->string_ref = -1;
  r->own_ref = -1;
  return r;
}

// on_free runs first, while the record's fields are still readable. Only a writable record owns
// its data; for the others the buffer belongs to whoever supplied it.
void destroy(VirtualFile* r) {
  if (r->on_free) r->on_free(r);
  if (r->writable) mem_free(r->data);
  mem_free(r);
}

// Compares addresses and never reads through p, so a stale or arbitrary pointer can be tested. The
// caller holds the list lock.
bool on_list(const void* p) {
  for (VirtualFile* r = g_first; r; r = r->next)
    if (r == p) return true;
  return false;
}

// Unlinks r; the caller holds the lock. True when it is to be freed now.
bool unlink_locked(VirtualFile* r) {
  for (VirtualFile** link = &g_first; *link; link = &(*link)->next) {
    if (*link == r) {
      *link = r->next;
      r->next = nullptr;
      r->defined = 0;
      // With handles still open the record stays allocated, and the last virtual_file_release
      // destroys it.
      return r->open_count == 0;
    }
  }
  return false;
}

struct LiveMemory {
  const void* data;
  uint64_t size;
};
std::mutex& memory_lock() {
  static std::mutex lock;
  return lock;
}
std::map<uint64_t, LiveMemory>& live_memory() {
  static std::map<uint64_t, LiveMemory> live;
  return live;
}
// Guarded by memory_lock. Numbers are not handed out again, so a name kept after its release fails
// the lookup instead of opening a later buffer.
uint64_t g_next_memory_id = 1;

constexpr char kMemoryPrefix[] = ":::memory:";

}  // namespace

VirtualFile* virtual_file_new(const char* name, const void* data, int64_t size, int writable) {
  if (size < 0 || (size > 0 && !data)) return nullptr;
  VirtualFile* r = alloc_record(name);
  if (!r) return nullptr;
  r->size = size;
  if (writable) {
    const int64_t cap = size > 0 ? size : 0x10000;
    r->data = static_cast<uint8_t*>(mem_alloc(static_cast<size_t>(cap), 0));
    if (!r->data) {
      mem_free(r);
      return nullptr;
    }
    if (size > 0) std::memcpy(r->data, data, static_cast<size_t>(size));
    r->capacity = cap;
    r->writable = 1;
  } else {
    // The const is cast away only to fit the field; writable stays 0, so destroy leaves this
    // buffer alone.
    r->data = static_cast<uint8_t*>(const_cast<void*>(data));
  }
  return r;
}

void virtual_file_add(VirtualFile* r) {
  if (!r) return;
  std::lock_guard<std::recursive_mutex> g(list_lock());
  // Adding a listed record again would break the list: with A, B, C, adding A would clear its
  // next, lose B and C, and then link A to itself.
  if (on_list(r)) return;
  r->next = nullptr;
  r->defined = 1;
  VirtualFile** link = &g_first;
  while (*link) link = &(*link)->next;
  *link = r;
}

int is_virtual_file(const void* p) {
  if (!p) return 0;
  std::lock_guard<std::recursive_mutex> g(list_lock());
  return on_list(p) ? 1 : 0;
}

VirtualFile* virtual_file_find(int32_t ref) {
  std::lock_guard<std::recursive_mutex> g(list_lock());
  for (VirtualFile* r = g_first; r; r = r->next)
    if (r->own_ref == ref) return r;
  return nullptr;
}

void virtual_file_undefine(VirtualFile* r) {
  if (!r) return;
  bool free_now;
  {
    std::lock_guard<std::recursive_mutex> g(list_lock());
    free_now = unlink_locked(r);
  }
  // Done after the lock scope ends, so this function does not hold the list lock while on_free
  // runs.
  if (free_now) destroy(r);
}

// Reads the head afresh on each pass, because the undefined record may be freed and its on_free
// may change the list. Records with open handles leave the list too, so they do not stall the
// loop.
void virtual_files_undefine_all() {
  for (;;) {
    VirtualFile* r;
    {
      std::lock_guard<std::recursive_mutex> g(list_lock());
      r = g_first;
    }
    if (!r) return;
    virtual_file_undefine(r);
  }
}

void vfs_set_virtual_file_resolver(VirtualFileResolver resolver) { g_resolver.store(resolver); }

VirtualFile* virtual_file_acquire(int32_t reference) {
  if (reference == -1) return nullptr;  // the number of no record
  std::lock_guard<std::recursive_mutex> g(list_lock());
  // The resolver runs under the lock, so the record cannot be undefined and freed by another
  // thread between being resolved and being counted.
  VirtualFileResolver resolver = g_resolver.load();
  VirtualFile* r = resolver ? resolver(reference) : virtual_file_find(reference);
  // Only a record that is defined right now counts: whatever the reference
  // reads, it is never taken as a record unless it is one.
  if (!r || !on_list(r)) return nullptr;
  ++r->open_count;
  return r;
}

// Unlike virtual_file_acquire this does not check the list, so the caller must already know that
// the record is alive.
void virtual_file_acquire_record(VirtualFile* r) {
  if (!r) return;
  std::lock_guard<std::recursive_mutex> g(list_lock());
  ++r->open_count;
}

void virtual_file_release(VirtualFile* r) {
  if (!r) return;
  bool free_now;
  {
    std::lock_guard<std::recursive_mutex> g(list_lock());
    if (r->open_count > 0) --r->open_count;
    // An undefined record with two handles survives the first release (2 to 1) and is destroyed by
    // the second (1 to 0). A record that was never added also has defined 0, so its last release
    // frees it as well.
    free_now = r->open_count == 0 && !r->defined;
  }
  if (free_now) destroy(r);
}

int vfs_memory_file_spec(MemoryFileSpec* spec, const void* data, uint64_t size) {
  if (!spec) return 0;
  // Cleared before any check, so after a failure the name is empty and releasing the spec does
  // nothing.
  std::memset(spec, 0, sizeof *spec);
  if (size > 0 && !data) return 0;
  spec->data = data;
  spec->size = size;
  std::lock_guard<std::mutex> g(memory_lock());
  const uint64_t id = g_next_memory_id++;
  try {
    // Inserting may throw when memory runs out; that becomes a plain 0, and the number taken is
    // simply skipped.
    live_memory()[id] = LiveMemory{data, size};
  } catch (...) {
    return 0;
  }
  // The longest name is 10 prefix characters, 20 digits and the terminator: 31 of the 40 bytes.
  std::snprintf(spec->name, sizeof spec->name, "%s%" PRIu64, kMemoryPrefix, id);
  return 1;
}

void vfs_memory_file_spec_release(MemoryFileSpec* spec) {
  if (!spec) return;
  const char* digits = spec->name + sizeof kMemoryPrefix - 1;
  if (std::strncmp(spec->name, kMemoryPrefix, sizeof kMemoryPrefix - 1) == 0) {
    const uint64_t id = std::strtoull(digits, nullptr, 10);
    std::lock_guard<std::mutex> g(memory_lock());
    live_memory().erase(id);
  }
  // The emptied name no longer matches the prefix, so a second release of the same spec is
  // harmless.
  spec->name[0] = 0;
}

int memory_file_lookup(const char* name, const void** data, uint64_t* size) {
  if (!name || std::strncmp(name, kMemoryPrefix, sizeof kMemoryPrefix - 1) != 0) return 0;
  const char* p = name + sizeof kMemoryPrefix - 1;
  uint64_t id = 0;
  if (!*p) return 0;
  for (; *p; ++p) {
    // The limit is tested before multiplying, so id * 10 + 9 still fits in 64 bits. A stray
    // character anywhere rejects the whole name: "42" gives 4, then 42, but "42x" fails.
    if (*p < '0' || *p > '9' || id > (UINT64_MAX - 9) / 10) return 0;
    id = id * 10 + static_cast<uint64_t>(*p - '0');
  }
  std::lock_guard<std::mutex> g(memory_lock());
  auto it = live_memory().find(id);
  if (it == live_memory().end()) return 0;
  if (data) *data = it->second.data;
  if (size) *size = it->second.size;
  return 1;
}

VirtualFile* virtual_file_private(const void* data, int64_t size) {
  VirtualFile* r = alloc_record("Unnamed");
  if (!r) return nullptr;
  r->data = static_cast<uint8_t*>(const_cast<void*>(data));
  r->size = size;
  return r;
}

// Frees the record with its inline name; the data stays with its owner.
void virtual_file_free_private(VirtualFile* r) { mem_free(r); }
