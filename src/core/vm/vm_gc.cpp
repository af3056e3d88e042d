// The counting allocator and the stop-the-world mark-and-sweep collector
// with weak tables and userdata finalisers.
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
// The requested size of a live block (the sanitizer runtime's allocator).
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p);
#endif

#include "base/mem.h"
#include "core/vm/vm_object.h"

namespace {

// The size class of a small block; every small block is allocated with the
// whole class size, so any block of the class can serve any request of it.
inline size_t pool_class(size_t n) { return (n + VM_POOL_GRAIN - 1) / VM_POOL_GRAIN; }

#if defined(PM_ASAN)
// Kept blocks stay poisoned, so a use after free is still reported.
void poison(void* p, size_t n) { __asan_poison_memory_region(p, n); }
void unpoison(void* p, size_t n) { __asan_unpoison_memory_region(p, n); }
#else
void poison(void*, size_t) {}
void unpoison(void*, size_t) {}
#endif

// A kept block of class c (1-based), or NULL.
inline void* pool_pop(VmAllocPool* pool, size_t c) {
  void* head = pool->free[c - 1];
  if (head) {
    unpoison(head, c * VM_POOL_GRAIN);
    void* next;
    std::memcpy(&next, head, sizeof next);
    pool->free[c - 1] = next;
    pool->kept -= c * VM_POOL_GRAIN;
  }
  return head;
}

// Keeps a block of class c (1-based) unless the pool holds enough already.
inline bool pool_push(VmAllocPool* pool, void* block, size_t c) {
  const size_t bytes = c * VM_POOL_GRAIN;
#if defined(PM_ASAN)
  // A block freed with another size than it was allocated with would serve
  // a request larger than itself.
  if (__sanitizer_get_allocated_size(block) != bytes) std::abort();
#endif
  if (pool->kept + bytes > VM_POOL_KEEP) return false;
  std::memcpy(block, &pool->free[c - 1], sizeof(void*));
  poison(block, bytes);
  pool->free[c - 1] = block;
  pool->kept += bytes;
  return true;
}

inline void* block_alloc(VmAllocPool* pool, size_t n) {
  if (n > VM_POOL_LIMIT) return mem_alloc(n, 0);
  const size_t c = pool_class(n);
  if (pool) {
    if (void* p = pool_pop(pool, c)) return p;
  }
  return mem_alloc(c * VM_POOL_GRAIN, 0);
}

inline void block_free(VmAllocPool* pool, void* block, size_t n) {
  if (n > VM_POOL_LIMIT || n == 0 || !pool || !pool_push(pool, block, pool_class(n))) mem_free(block);
}

// Everything but a small block's allocation or release with a state.
[[gnu::noinline]] void* alloc_slow(VmState* s, void* block, size_t old_size, size_t new_size) {
  VmAllocPool* pool = s ? vm_pool(s) : nullptr;
  if (new_size == 0) {
    if (block) {
      block_free(pool, block, old_size);
      if (s) s->g->gc_bytes -= old_size;
    }
    return nullptr;
  }
  if (new_size >= SIZE_MAX - 2) {
    if (s) vm_raise_error(s, ERR_MEM);
    return nullptr;
  }
  void* fresh = block_alloc(pool, new_size);
  if (!fresh) {
    if (s) vm_throw(s, ERR_MEM);
    return nullptr;
  }
  if (block) {
    std::memcpy(fresh, block, old_size < new_size ? old_size : new_size);
    block_free(pool, block, old_size);
  } else {
    old_size = 0;
  }
  if (s) s->g->gc_bytes += new_size - old_size;
  return fresh;
}

}  // namespace

void vm_pool_release(VmAllocPool* pool) {
  for (int c = 0; c < VM_POOL_CLASSES; c++) {
    void* p = pool->free[c];
    while (p) {
      unpoison(p, (static_cast<size_t>(c) + 1) * VM_POOL_GRAIN);
      void* next;
      std::memcpy(&next, p, sizeof next);
      mem_free(p);
      p = next;
    }
    pool->free[c] = nullptr;
  }
  pool->kept = 0;
}

void* vm_alloc(VmState* s, void* block, size_t old_size, size_t new_size) {
  if (s) {
    if (new_size == 0) {
      if (!block) return nullptr;
      s->g->gc_bytes -= old_size;
      block_free(vm_pool(s), block, old_size);
      return nullptr;
    }
    if (!block && new_size <= VM_POOL_LIMIT) {
      void* p = block_alloc(vm_pool(s), new_size);
      if (!p) vm_throw(s, ERR_MEM);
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
