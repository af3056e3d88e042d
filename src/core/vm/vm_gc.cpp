// The counting allocator and the stop-the-world mark-and-sweep collector
// with weak tables and userdata finalisers.
#include <cstdint>
#include <cstring>

// GCC announces AddressSanitizer with a macro, clang (the fuzz builds) only
// through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define PM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PM_ASAN 1
#endif
#endif

#if defined(PM_ASAN)
#include <sanitizer/asan_interface.h>

#include <cstdlib>
#endif

#include "base/mem.h"
#include "core/vm/vm_object.h"

namespace {

// The size class of a small block (1-based); every small block is cut with
// the whole class size, so any block of the class can serve any request of it.
inline size_t pool_class(size_t n) { return (n + VM_POOL_GRAIN - 1) / VM_POOL_GRAIN; }

inline VmPoolChunk* chunk_of(void* block) {
  return reinterpret_cast<VmPoolChunk*>(reinterpret_cast<uintptr_t>(block) & ~(uintptr_t{VM_POOL_CHUNK} - 1));
}

// The first block of a chunk starts one grain in, past the chunk's record.
static_assert(sizeof(VmPoolChunk) <= VM_POOL_GRAIN, "the chunk record fits one grain");

#if defined(PM_ASAN)
// Every block is followed by a poisoned grain that holds its class, so an
// overrun into the next block, a use after free and a free with another
// size than the block was cut with are all reported.
constexpr size_t POOL_REDZONE = VM_POOL_GRAIN;
void poison(void* p, size_t n) { __asan_poison_memory_region(p, n); }
void unpoison(void* p, size_t n) { __asan_unpoison_memory_region(p, n); }
void mark_class(void* block, size_t c) {
  unsigned char* tag = static_cast<unsigned char*>(block) + c * VM_POOL_GRAIN;
  unpoison(tag, 1);
  *tag = static_cast<unsigned char>(c);
  poison(tag, 1);
}
void check_class(void* block, size_t c) {
  unsigned char* tag = static_cast<unsigned char*>(block) + c * VM_POOL_GRAIN;
  unpoison(tag, 1);
  const bool same = *tag == c;
  poison(tag, 1);
  if (!same) std::abort();
}
#else
constexpr size_t POOL_REDZONE = 0;
void poison(void*, size_t) {}
void unpoison(void*, size_t) {}
void mark_class(void*, size_t) {}
void check_class(void*, size_t) {}
#endif

// A fresh chunk to cut from; false when memory runs out. The uncut rest of
// the previous chunk is dropped (less than one largest block).
[[gnu::noinline]] bool pool_new_chunk(VmAllocPool* pool) {
  auto* chunk = static_cast<VmPoolChunk*>(mem_alloc_aligned(VM_POOL_CHUNK, VM_POOL_CHUNK));
  if (!chunk) return false;
  chunk->next = pool->chunks;
  chunk->live = 0;
  pool->chunks = chunk;
  pool->cut = reinterpret_cast<char*>(chunk) + VM_POOL_GRAIN;
  pool->cut_end = reinterpret_cast<char*>(chunk) + VM_POOL_CHUNK;
  poison(pool->cut, static_cast<size_t>(pool->cut_end - pool->cut));
  return true;
}

// A block of the list of class c (1-based), or NULL.
inline void* pool_pop(VmAllocPool* pool, size_t c) {
  void* block = pool->free[c - 1];
  if (block) {
    unpoison(block, c * VM_POOL_GRAIN);
    void* next;
    std::memcpy(&next, block, sizeof next);
    pool->free[c - 1] = next;
    chunk_of(block)->live++;
  }
  return block;
}

// A block of class c cut from the newest chunk, or NULL when it has no room.
inline void* pool_cut(VmAllocPool* pool, size_t c) {
  const size_t bytes = c * VM_POOL_GRAIN;
  if (static_cast<size_t>(pool->cut_end - pool->cut) < bytes + POOL_REDZONE) return nullptr;
  void* block = pool->cut;
  pool->cut += bytes + POOL_REDZONE;
  unpoison(block, bytes);
  mark_class(block, c);
  chunk_of(block)->live++;
  return block;
}

// A small block from the list of its class, else cut from the newest chunk,
// else from a fresh one; NULL when memory runs out.
inline void* block_alloc(VmAllocPool* pool, size_t n) {
  const size_t c = pool_class(n);
  if (void* block = pool_pop(pool, c)) return block;
  if (void* block = pool_cut(pool, c)) return block;
  return pool_new_chunk(pool) ? pool_cut(pool, c) : nullptr;
}

inline void block_free(VmAllocPool* pool, void* block, size_t n) {
  const size_t c = pool_class(n);
  check_class(block, c);
  std::memcpy(block, &pool->free[c - 1], sizeof(void*));
  poison(block, c * VM_POOL_GRAIN);
  pool->free[c - 1] = block;
  chunk_of(block)->live--;
}

inline void* any_alloc(VmAllocPool* pool, size_t n) {
  return n <= VM_POOL_LIMIT ? block_alloc(pool, n) : mem_alloc(n, 0);
}
inline void any_free(VmAllocPool* pool, void* block, size_t n) {
  if (n <= VM_POOL_LIMIT) block_free(pool, block, n);
  else mem_free(block);
}

// Everything but a small block's allocation or release.
[[gnu::noinline]] void* alloc_slow(VmState* s, void* block, size_t old_size, size_t new_size) {
  VmAllocPool* pool = vm_pool(s);
  if (new_size == 0) {
    if (block) {
      any_free(pool, block, old_size);
      s->g->gc_bytes -= old_size;
    }
    return nullptr;
  }
  if (new_size >= SIZE_MAX - 2) vm_raise_error(s, ERR_MEM);
  void* fresh = any_alloc(pool, new_size);
  if (!fresh) vm_throw(s, ERR_MEM);
  if (block) {
    std::memcpy(fresh, block, old_size < new_size ? old_size : new_size);
    any_free(pool, block, old_size);
  } else {
    old_size = 0;
  }
  s->g->gc_bytes += new_size - old_size;
  return fresh;
}

}  // namespace

namespace {

// An empty chunk that a trim gives back; the newest one stays, it is cut from.
bool chunk_unused(const VmAllocPool* pool, const VmPoolChunk* c) {
  return c->live == 0 && reinterpret_cast<const char*>(c) + VM_POOL_CHUNK != pool->cut_end;
}

}  // namespace

void vm_pool_trim(VmAllocPool* pool) {
  // Up to VM_POOL_KEEP of empty chunks stay for the next blocks: a program
  // that makes and drops its structures over and over does not give its
  // chunks back only to cut new ones (and the lists are walked only when
  // enough memory can go back).
  size_t unused = 0;
  for (VmPoolChunk* c = pool->chunks; c; c = c->next)
    if (chunk_unused(pool, c)) unused += VM_POOL_CHUNK;
  if (unused <= VM_POOL_KEEP) return;
  auto gone = [pool](void* block) { return chunk_unused(pool, chunk_of(block)); };
  // The lists lose the blocks of those chunks, then the chunks go.
  for (int c = 0; c < VM_POOL_CLASSES; c++) {
    const size_t bytes = (static_cast<size_t>(c) + 1) * VM_POOL_GRAIN;
    // The list's head, or the link word of the last block kept, which stays
    // unpoisoned until the next kept block is linked to it.
    void** link = &pool->free[c];
    void* block = pool->free[c];
    while (block) {
      unpoison(block, sizeof(void*));
      void* next;
      std::memcpy(&next, block, sizeof next);
      if (!gone(block)) {
        std::memcpy(link, &block, sizeof block);
        if (link != &pool->free[c]) poison(link, bytes);
        link = static_cast<void**>(block);
      }
      block = next;
    }
    std::memset(link, 0, sizeof(void*));
    if (link != &pool->free[c]) poison(link, bytes);
  }
  VmPoolChunk** link = &pool->chunks;
  while (VmPoolChunk* c = *link) {
    if (chunk_unused(pool, c)) {
      *link = c->next;
      unpoison(c, VM_POOL_CHUNK);
      mem_free(c);
    } else {
      link = &c->next;
    }
  }
}

void vm_pool_release(VmAllocPool* pool) {
  while (VmPoolChunk* c = pool->chunks) {
    pool->chunks = c->next;
    unpoison(c, VM_POOL_CHUNK);
    mem_free(c);
  }
  for (int c = 0; c < VM_POOL_CLASSES; c++) pool->free[c] = nullptr;
  pool->cut = pool->cut_end = nullptr;
}

void* vm_alloc(VmState* s, void* block, size_t old_size, size_t new_size) {
  // The common cases without a call: a small block freed, or one allocated
  // from the list of its class or cut from the newest chunk.
  if (new_size == 0) {
    if (block && old_size <= VM_POOL_LIMIT) {
      s->g->gc_bytes -= old_size;
      block_free(vm_pool(s), block, old_size);
      return nullptr;
    }
  } else if (!block && new_size <= VM_POOL_LIMIT) {
    VmAllocPool* pool = vm_pool(s);
    const size_t c = pool_class(new_size);
    void* p = pool_pop(pool, c);
    if (!p) p = pool_cut(pool, c);
    if (p) {
      s->g->gc_bytes += new_size;
      return p;
    }
  }
  return alloc_slow(s, block, old_size, new_size);
}

void gc_link(VmState* s, VmGcObject* o, int kind) {
  VmGlobal* g = s->g;
  o->kind = static_cast<uint8_t>(kind);
  o->marked = 0;
  o->gc_next = g->rootgc;
  g->rootgc = o;
}

namespace {

VmGcObject*& gray_link(VmGcObject* o) {
  switch (o->kind) {
    case VM_TTABLE: return static_cast<VmTable*>(o)->gray_next;
    case VM_TFUNCTION: return static_cast<VmClosure*>(o)->gray_next;
    case VM_TPROTO: return static_cast<VmProto*>(o)->gray_next;
    default: return static_cast<VmState*>(o)->gray_next;
  }
}

void mark_value(VmGlobal* g, const VmValue* o);

void mark_object(VmGlobal* g, VmGcObject* o) {
  if (!o || (o->marked & VM_MARK)) return;
  o->marked |= VM_MARK;
  switch (o->kind) {
    case VM_TSTRING: break;
    case VM_TUSERDATA: {
      VmTable* mt = static_cast<VmUserdata*>(o)->metatable;
      if (mt) mark_object(g, mt);
      break;
    }
    case VM_TUPVALUE: mark_value(g, static_cast<VmUpvalue*>(o)->v); break;
    default:  // tables, closures, prototypes, threads: traversed from the gray list
      gray_link(o) = g->gray;
      g->gray = o;
      break;
  }
}

void mark_value(VmGlobal* g, const VmValue* o) {
  if (val_is_collectable(o) && !(o->v.gc->marked & VM_MARK)) mark_object(g, o->v.gc);
}

void traverse_table(VmState* s, VmTable* t) {
  VmGlobal* g = s->g;
  if (t->metatable) mark_object(g, t->metatable);
  bool weak_keys = false, weak_values = false;
  VmTable* mt = t->metatable && t->metatable != val_table(&g->default_meta) ? t->metatable : nullptr;
  if (mt) {
    const VmValue* mode = meta_event(s, mt, VM_EV_MODE);
    if (mode && val_is_string(mode)) {
      const VmString* m = val_str(mode);
      weak_keys = std::memchr(vmstr_data(m), 'k', m->len) != nullptr;
      weak_values = std::memchr(vmstr_data(m), 'v', m->len) != nullptr;
    }
  }
  if (weak_keys || weak_values) {
    t->marked |= (weak_keys ? VM_WEAK_KEYS : 0) | (weak_values ? VM_WEAK_VALUES : 0);
    t->gray_next = g->weak;
    g->weak = t;
  }
  if (!weak_values)
    for (int i = 0; i < t->array_size; i++) mark_value(g, &t->array[i]);
  for (int i = vmtab_node_count(t) - 1; i >= 0; i--) {
    VmNode* n = &t->node[i];
    if (val_is_nil(&n->val)) continue;
    if (!weak_keys) mark_value(g, &n->key);
    if (!weak_values) mark_value(g, &n->val);
  }
}

void traverse_closure(VmGlobal* g, VmClosure* c) {
  if (c->is_native) {
    auto* nc = static_cast<VmNativeClosure*>(c);
    for (int i = 0; i < nc->nupvalues; i++) mark_value(g, &vmcl_native_upvals(nc)[i]);
  } else {
    auto* sc = static_cast<VmScriptClosure*>(c);
    mark_object(g, sc->proto);
    mark_value(g, &sc->env);
    for (int i = 0; i < sc->nupvalues; i++) mark_object(g, vmcl_upvals(sc)[i]);
  }
}

void traverse_proto(VmGlobal* g, VmProto* p) {
  mark_object(g, p->source);
  for (int i = 0; i < p->size_k; i++) mark_value(g, &p->k[i]);
  for (int i = 0; i < p->size_p; i++) mark_object(g, p->p[i]);
  for (int i = 0; i < p->size_locvars; i++) mark_object(g, p->locvars[i].name);
  for (int i = 0; i < p->size_upvalue_names; i++) mark_object(g, p->upvalue_names[i]);
}

void traverse_thread(VmState* s, VmState* th) {
  VmGlobal* g = s->g;
  mark_value(g, &th->globals);
  VmValue* lim = th->top;
  for (VmCallFrame* ci = th->base_ci; ci <= th->ci; ci++)
    if (lim < ci->top) lim = ci->top;
  for (VmValue* o = th->stack; o < th->top; o++) mark_value(g, o);
  for (VmValue* o = th->top; o <= lim && o < th->stack + th->stack_size; o++) val_set_nil(o);
  // Arrays that are mostly unused shrink.
  int used_frames = static_cast<int>(th->ci - th->base_ci);
  if (4 * used_frames < th->size_ci && th->size_ci > 2 * VM_BASIC_FRAMES) vm_realloc_frames(th, th->size_ci / 2);
  int used_slots = static_cast<int>(lim - th->stack);
  if (4 * used_slots < th->stack_size && th->stack_size > 2 * (VM_BASIC_STACK + VM_EXTRA_STACK))
    vm_realloc_stack(th, th->stack_size / 2);
}

void propagate(VmState* s) {
  VmGlobal* g = s->g;
  while (g->gray) {
    VmGcObject* o = g->gray;
    g->gray = gray_link(o);
    switch (o->kind) {
      case VM_TTABLE: traverse_table(s, static_cast<VmTable*>(o)); break;
      case VM_TFUNCTION: traverse_closure(g, static_cast<VmClosure*>(o)); break;
      case VM_TPROTO: traverse_proto(g, static_cast<VmProto*>(o)); break;
      case VM_TTHREAD: traverse_thread(s, static_cast<VmState*>(o)); break;
      default: break;
    }
  }
}

// Strings are values that are always kept.
bool is_cleared(const VmValue* o) {
  if (!val_is_collectable(o)) return false;
  if (val_is_string(o)) {
    o->v.gc->marked |= VM_MARK;
    return false;
  }
  return !(o->v.gc->marked & VM_MARK);
}

void clear_weak(VmGlobal* g) {
  for (VmGcObject* o = g->weak; o; o = static_cast<VmTable*>(o)->gray_next) {
    auto* t = static_cast<VmTable*>(o);
    bool wk = t->marked & VM_WEAK_KEYS, wv = t->marked & VM_WEAK_VALUES;
    if (wv)
      for (int i = 0; i < t->array_size; i++)
        if (is_cleared(&t->array[i])) val_set_nil(&t->array[i]);
    for (int i = vmtab_node_count(t) - 1; i >= 0; i--) {
      VmNode* n = &t->node[i];
      if (val_is_nil(&n->val)) continue;
      if ((wk && is_cleared(&n->key)) || (wv && is_cleared(&n->val))) val_set_nil(&n->val);
    }
  }
  g->weak = nullptr;
}

void free_object(VmState* s, VmGcObject* o) {
  switch (o->kind) {
    case VM_TSTRING: {
      auto* ts = static_cast<VmString*>(o);
      vm_alloc(s, ts, sizeof(VmString) + ts->len + 1, 0);
      break;
    }
    case VM_TTABLE: vmtab_free(s, static_cast<VmTable*>(o)); break;
    case VM_TFUNCTION: vm_closure_free(s, static_cast<VmClosure*>(o)); break;
    case VM_TPROTO: vm_proto_free(s, static_cast<VmProto*>(o)); break;
    case VM_TUPVALUE: vm_alloc(s, o, sizeof(VmUpvalue), 0); break;
    case VM_TUSERDATA: {
      auto* u = static_cast<VmUserdata*>(o);
      vm_alloc(s, u, sizeof(VmUserdata) + u->len, 0);
      break;
    }
    default: break;
  }
}

// Frees the unmarked objects of a list (every one when all); survivors lose their marks.
void sweep_list(VmState* s, VmGcObject** p, bool all) {
  while (VmGcObject* o = *p) {
    if (!all && ((o->marked & VM_MARK) || (o->marked & VM_FIXED))) {
      o->marked &= static_cast<uint8_t>(o->kind == VM_TUSERDATA ? ~VM_MARK : ~(VM_MARK | VM_WEAK_KEYS | VM_WEAK_VALUES));
      p = &o->gc_next;
    } else {
      *p = o->gc_next;
      free_object(s, o);
    }
  }
}

void sweep_strings(VmState* s, bool all) {
  VmGlobal* g = s->g;
  if (!g->strt.hash) return;
  for (int i = 0; i < g->strt.size; i++) {
    VmGcObject** p = &g->strt.hash[i];
    while (VmGcObject* o = *p) {
      if (!all && (o->marked & (VM_MARK | VM_FIXED))) {
        o->marked &= static_cast<uint8_t>(~VM_MARK);
        p = &o->gc_next;
      } else {
        *p = o->gc_next;
        g->strt.nuse--;
        free_object(s, o);
      }
    }
  }
}

size_t udata_size(VmGcObject* o) { return sizeof(VmUserdata) + static_cast<VmUserdata*>(o)->len; }

}  // namespace

size_t gc_separate_udata(VmState* s, bool all) {
  VmGlobal* g = s->g;
  size_t dead = 0;
  VmGcObject** p = &g->rootudata;
  VmGcObject** last = &g->tmudata;
  while (*last) last = &(*last)->gc_next;
  while (VmGcObject* o = *p) {
    auto* u = static_cast<VmUserdata*>(o);
    if ((!all && (o->marked & VM_MARK)) || !(o->marked & VM_UD_NOT_FINALISED)) {
      p = &o->gc_next;
    } else if (!meta_event(s, u->metatable != val_table(&g->default_meta) ? u->metatable : nullptr, VM_EV_GC)) {
      o->marked &= static_cast<uint8_t>(~VM_UD_NOT_FINALISED);  // needs no finaliser
      p = &o->gc_next;
    } else {
      dead += udata_size(o);
      *p = o->gc_next;
      o->gc_next = nullptr;
      *last = o;
      last = &o->gc_next;
    }
  }
  return dead;
}

void gc_call_finalisers(VmState* s) {
  VmGlobal* g = s->g;
  uint8_t old_allow = s->allow_hook;
  s->allow_hook = 0;
  vm_check_slots(s, 3);
  // One slot keeps the userdata reachable while its finaliser runs.
  ptrdiff_t keep = vm_save_stack(s, s->top);
  s->top++;
  while (g->tmudata) {
    VmGcObject* o = g->tmudata;
    auto* u = static_cast<VmUserdata*>(o);
    g->tmudata = o->gc_next;
    o->gc_next = g->rootudata;
    g->rootudata = o;
    val_set_udata(vm_restore_stack(s, keep), u);
    o->marked &= static_cast<uint8_t>(~(VM_MARK | VM_UD_NOT_FINALISED));
    VmTable* mt = u->metatable != val_table(&g->default_meta) ? u->metatable : nullptr;
    const VmValue* gc = meta_event(s, mt, VM_EV_GC);
    if (gc) {
      vm_check_slots(s, 2);
      VmValue* top = s->top;
      top[0] = *gc;
      val_set_udata(&top[1], u);
      s->top += 2;
      vm_do_call(s, top, 0);
    }
  }
  s->top = vm_restore_stack(s, keep);
  s->allow_hook = old_allow;
}

void gc_collect(VmState* s) {
  VmGlobal* g = s->g;
  VmState* main = g->main_thread;
  g->gray = nullptr;
  g->weak = nullptr;
  // 1-2: roots and everything they reach.
  mark_value(g, &g->default_meta);
  mark_value(g, &g->registry);
  mark_object(g, main);
  if (s != main) mark_object(g, s);
  propagate(s);
  // 3: userdata to finalise, kept alive with what they reach for this cycle.
  size_t dead = gc_separate_udata(s, false);
  for (VmGcObject* o = g->tmudata; o; o = o->gc_next) {
    o->marked &= static_cast<uint8_t>(~VM_MARK);
    mark_object(g, o);
  }
  propagate(s);
  // 4-5.
  clear_weak(g);
  sweep_list(s, &g->rootudata, false);
  sweep_strings(s, false);
  sweep_list(s, &g->rootgc, false);
  for (VmGcObject* o = g->tmudata; o; o = o->gc_next) o->marked &= static_cast<uint8_t>(~VM_MARK);
  vm_pool_trim(vm_pool(s));
  main->marked &= static_cast<uint8_t>(~VM_MARK);
  s->marked &= static_cast<uint8_t>(~VM_MARK);
  // 6: shrink what is mostly unused.
  if (g->strt.nuse < static_cast<uint32_t>(g->strt.size / 4) && g->strt.size > 2 * VM_MIN_STRTAB)
    vmstr_resize(s, g->strt.size / 2);
  if (g->buffer_size > 2 * VM_MIN_BUFFER) {
    size_t half = g->buffer_size / 2;
    vm_scratch_release(s);
    vm_scratch(s, half);
  }
  // 7-8.
  g->gc_threshold = 2 * g->gc_bytes - dead;
  gc_call_finalisers(s);
}

void gc_check(VmState* s) {
  if (s->g->gc_bytes >= s->g->gc_threshold) gc_collect(s);
}

void gc_free_all(VmState* s) {
  VmGlobal* g = s->g;
  sweep_list(s, &g->tmudata, true);
  sweep_list(s, &g->rootudata, true);
  sweep_list(s, &g->rootgc, true);
  sweep_strings(s, true);
}
