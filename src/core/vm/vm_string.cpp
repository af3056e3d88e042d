// Interned strings: two strings with equal bytes are one object, so string
// equality is pointer equality. Also the machine's scratch buffer.
#include <cstring>

#include "base/mem.h"
#include "core/vm/vm_object.h"

uint32_t vmstr_hash(const char* bytes, size_t len) {
  // Long strings hash only every step-th byte, from the end.
  uint32_t h = static_cast<uint32_t>(len);
  size_t step = (len >> 5) + 1;
  for (size_t l = len; l >= step; l -= step)
    h ^= (h << 5) + (h >> 2) + static_cast<unsigned char>(bytes[l - 1]);
  return h;
}

void vmstr_resize(VmState* s, int new_size) {
  VmGlobal* g = s->g;
  VmGcObject** fresh = vm_new_array<VmGcObject*>(s, static_cast<size_t>(new_size));
  for (int i = 0; i < new_size; i++) fresh[i] = nullptr;
  for (int i = 0; i < g->strt.size; i++) {
    VmGcObject* p = g->strt.hash[i];
    while (p) {
      VmGcObject* next = p->gc_next;
      uint32_t h = static_cast<VmString*>(p)->hash;
      int b = static_cast<int>(h & static_cast<uint32_t>(new_size - 1));
      p->gc_next = fresh[b];
      fresh[b] = p;
      p = next;
    }
  }
  vm_free_array(s, g->strt.hash, static_cast<size_t>(g->strt.size));
  g->strt.hash = fresh;
  g->strt.size = new_size;
}

VmString* vmstr_new(VmState* s, const char* bytes, size_t len) {
  VmGlobal* g = s->g;
  uint32_t h = vmstr_hash(bytes, len);
  for (VmGcObject* o = g->strt.hash[h & static_cast<uint32_t>(g->strt.size - 1)]; o; o = o->gc_next) {
    VmString* ts = static_cast<VmString*>(o);
    if (ts->len == len && ts->hash == h && std::memcmp(bytes, vmstr_data(ts), len) == 0) return ts;
  }
  if (len > SIZE_MAX - sizeof(VmString) - 1) vm_raise_error(s, ERR_MEM);
  auto* ts = static_cast<VmString*>(vm_alloc(s, nullptr, 0, sizeof(VmString) + len + 1));
  ts->kind = VM_TSTRING;
  ts->marked = 0;
  ts->reserved = 0;
  ts->hash = h;
  ts->len = len;
  if (len) std::memcpy(vmstr_data(ts), bytes, len);
  vmstr_data(ts)[len] = '\0';
  // The bucket is taken again: nothing above can have resized the table.
  int b = static_cast<int>(h & static_cast<uint32_t>(g->strt.size - 1));
  ts->gc_next = g->strt.hash[b];
  g->strt.hash[b] = ts;
  g->strt.nuse++;
  if (g->strt.nuse > static_cast<uint32_t>(g->strt.size) && g->strt.size <= 0x3ffffffe)
    vmstr_resize(s, g->strt.size * 2);
  return ts;
}

namespace {

// The block behind the scratch buffer: its size rounded up to a power of
// two, so that a buffer growing by a few bytes at a time (a string built
// piece by piece) is reallocated only when it doubles. The bytes in use
// count the buffer's size, not the block's, as if it had exactly that size.
size_t scratch_block_size(size_t n) {
  if (n > (SIZE_MAX >> 1)) return n;
  size_t b = VM_MIN_BUFFER;
  while (b < n) b <<= 1;
  return b;
}

}  // namespace

char* vm_scratch(VmState* s, size_t n) {
  VmGlobal* g = s->g;
  if (n > g->buffer_size) {
    if (n < VM_MIN_BUFFER) n = VM_MIN_BUFFER;
    // Old contents are not kept: every user fills the buffer afresh.
    if (g->buffer && scratch_block_size(n) == scratch_block_size(g->buffer_size)) {
      g->gc_bytes += n - g->buffer_size;
      g->buffer_size = n;
      return g->buffer;
    }
    vm_scratch_release(s);
    if (n >= SIZE_MAX - 2) vm_raise_error(s, ERR_MEM);
    char* fresh = static_cast<char*>(mem_alloc(scratch_block_size(n), 0));
    if (!fresh) vm_throw(s, ERR_MEM);
    g->buffer = fresh;
    g->buffer_size = n;
    g->gc_bytes += n;
  }
  return g->buffer;
}

void vm_scratch_release(VmState* s) {
  VmGlobal* g = s->g;
  if (g->buffer) {
    mem_free(g->buffer);
    g->gc_bytes -= g->buffer_size;
  }
  g->buffer = nullptr;
  g->buffer_size = 0;
}
