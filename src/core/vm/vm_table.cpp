// Tables: an array part for the keys 1..n and a chained scatter hash part
// with a free pointer. A nil key means the number 0; a NaN key cannot be
// stored. Reads allocate nothing.
#include <cmath>
#include <cstring>

#include "core/vm/vm_object.h"

// Lookups answer the address of this one object when a key is absent, and callers detect that by
// comparing the address, not the type. A slot that exists but holds nil has an address of its own
// and may be written; this object must not be.
const VmValue vm_nil_value = {VM_TNIL, {0}};

namespace {

constexpr int MAX_ARRAY = 1 << VM_MAX_BITS;

// The divisor is made odd: 8 nodes have mask 7 and divide by 7, 1 node has mask 0 and divides by
// 1. It is therefore never zero, and the result stays inside the block.
inline VmNode* hash_mod(VmTable* t, uint32_t n) {
  uint32_t m = t->node_mask | 1u;
  return &t->node[n % m];
}

inline VmNode* hash_num(VmTable* t, double n) {
  double d = n + 1;  // makes -0 and 0 alike
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  // Both halves of the double are added because small whole numbers differ only in the upper half.
  // Key 1 gives d = 2.0, bits 0x4000000000000000 and sum 0x40000000; with 4 nodes that is taken
  // modulo 3 and lands on node 1.
  uint32_t sum = static_cast<uint32_t>(bits) + static_cast<uint32_t>(bits >> 32);
  return hash_mod(t, sum);
}

inline VmNode* hash_str(VmTable* t, const VmString* s) {
  return &t->node[s->hash & t->node_mask];
}

VmNode* main_position(VmTable* t, const VmValue* key) {
  switch (key->tt) {
    case VM_TNUMBER: return hash_num(t, key->v.n);
    case VM_TSTRING: return hash_str(t, val_str(key));
    case VM_TBOOLEAN:
      return &t->node[static_cast<uint32_t>(key->v.b) & static_cast<uint32_t>(vmtab_node_count(t) - 1)];
    default:
      return hash_mod(t, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key->v.p)));
  }
}

// An integer key that may live in an array part (1 .. 2^24), else -1.
int array_index(const VmValue* key) {
  int k;
  if (key->tt == VM_TNUMBER && vm_num_to_int(key->v.n, &k) && k >= 1 && k <= MAX_ARRAY) return k;
  return -1;
}

const VmValue* get_num(VmTable* t, double key) {
  // A NaN equals no stored key, so the walk ends at the sentinel.
  for (VmNode* n = hash_num(t, key); n; n = n->next)
    if (n->key.tt == VM_TNUMBER && n->key.v.n == key) return &n->val;
  return &vm_nil_value;
}

const VmValue* get_any(VmTable* t, const VmValue* key) {
  for (VmNode* n = main_position(t, key); n; n = n->next)
    if (value_raw_equal(&n->key, key)) return &n->val;
  return &vm_nil_value;
}

// floor(log2(x)) for x >= 1, -1 for 0.
int floor_log2(unsigned x) {
  int l = -1;
  while (x) {
    x >>= 1;
    l++;
  }
  return l;
}

// New hash part of 2^lsize nodes (none for 0); the caller frees the old one.
void alloc_nodes(VmState* s, VmTable* t, VmNode* nodes, int lsize) {
  if (nodes == nullptr) {
    // Tables without a hash part share this one node, so lookups need no null check. It must read
    // as empty between operations; vmtab_resize clears it again after an insertion has used it.
    t->node = &s->g->dummy_node;
    t->lsize = 0;
    t->node_mask = 0;
  } else {
    int size = 1 << lsize;
    for (int i = 0; i < size; i++) {
      val_set_nil(&nodes[i].key);
      val_set_nil(&nodes[i].val);
      nodes[i].next = nullptr;
    }
    t->node = nodes;
    t->lsize = static_cast<uint8_t>(lsize);
    t->node_mask = static_cast<uint32_t>(size - 1);
  }
  // The free pointer starts at the last node and only moves down. Whenever new_key is entered, the
  // node it points to must have a nil key.
  t->firstfree = &t->node[vmtab_node_count(t) - 1];
}

VmNode* new_node_block(VmState* s, int lsize) {
  return vm_new_array<VmNode>(s, static_cast<size_t>(1) << lsize);
}

void check_sizes(VmState* s, int narray, int lsize) {
  if (lsize > VM_MAX_BITS || narray > MAX_ARRAY) vm_raise_error(s, ERR_TABLEOVERFLOW);
}

VmValue* new_key(VmState* s, VmTable* t, const VmValue* key);

// Counts the integer keys per slice 2^(i-1) < k <= 2^i and picks the array
// size that is more than half full; the rest goes to the hash part.
void rehash(VmState* s, VmTable* t) {
  int nums[VM_MAX_BITS + 1] = {0};
  int total = 0;
  int narray_keys = 0;
  // Array part.
  int i = 0;
  for (int lg = 0; lg <= VM_MAX_BITS; lg++) {
    int ttlg = 1 << lg;
    // The last slice is cut off at the end of the array: with array_size 6 the slices are 1, 2,
    // 3..4 and 5..6.
    if (ttlg > t->array_size) {
      ttlg = t->array_size;
      if (i >= ttlg) break;
    }
    for (; i < ttlg; i++)
      if (!val_is_nil(&t->array[i])) {
        nums[lg]++;
        total++;
      }
  }
  narray_keys = total;
  // Hash part.
  for (int n = vmtab_node_count(t) - 1; n >= 0; n--) {
    VmNode* node = &t->node[n];
    if (val_is_nil(&node->val)) continue;
    int k = array_index(&node->key);
    if (k >= 0) {
      // Taking k - 1 keeps a power of two in the slice it closes: 4 counts in nums[2] (3..4), 5 in
      // nums[3] (5..8), and 1 gives -1 + 1 = 0.
      nums[floor_log2(static_cast<unsigned>(k - 1)) + 1]++;
      narray_keys++;
    }
    total++;
  }
  // Array size: the largest 2^n with more than half of 1..2^n present.
  int a = nums[0];
  int na = a;
  int n = a == 0 ? -1 : 0;
  // Keys 1, 2, 3 and 5 give one key in each of the first four slices. Size 2 holds 2 keys and size
  // 4 holds 3, both more than half, but size 8 would hold 4, which is not more than half. The
  // array gets 4 slots and key 5 goes to the hash part.
  for (int lg = 1; lg <= VM_MAX_BITS && a < narray_keys && narray_keys >= (1 << (lg - 1)); lg++) {
    if (nums[lg] > 0) {
      a += nums[lg];
      if (a > (1 << (lg - 1))) {
        n = lg;
        na = a;
      }
    }
  }
  int new_array = n == -1 ? 0 : 1 << n;
  int rest = total - na;
  // The node count is always above the number of keys left over: 1 key gets 2 nodes, 3 get 4, 4
  // get 8, and 0 gets the shared empty node. The spare matters because new_key rebuilds as soon as
  // an insertion takes the last free node.
  vmtab_resize(s, t, new_array, floor_log2(static_cast<unsigned>(rest)) + 1);
}

VmValue* new_key(VmState* s, VmTable* t, const VmValue* key) {
  // A node is reusable once its value is nil, even if an old key is still in it. Its next link is
  // kept, since other keys may be chained through it.
  VmNode* mp = main_position(t, key);
  if (!val_is_nil(&mp->val)) {
    VmNode* othern = main_position(t, &mp->key);
    VmNode* n = t->firstfree;
    if (othern != mp) {
      // The colliding node is out of its main position: move it away.
      while (othern->next != mp) othern = othern->next;
      // The chain is redirected to the free node, which receives the whole colliding node
      // including its next link. The new key can then start a chain of its own in its main
      // position.
      othern->next = n;
      *n = *mp;
      mp->next = nullptr;
      val_set_nil(&mp->val);
    } else {
      // The colliding node is at home, so the new key takes the free node and is linked in
      // directly behind it.
      n->next = mp->next;
      mp->next = n;
      mp = n;
    }
  }
  mp->key = *key;
  for (;;) {
    // The free pointer is moved on now, so that the next insertion finds a free node at once.
    if (val_is_nil(&t->firstfree->key)) return &mp->val;
    if (t->firstfree == t->node) break;
    t->firstfree--;
  }
  // No free node left: count the new key (value false) and rebuild.
  val_set_bool(&mp->val, 0);
  VmValue k = *key;
  try {
    rehash(s, t);
  } catch (...) {
    // Out of memory or too large: the key must not stay behind as false.
    const VmValue* v = vmtab_get(t, &k);
    // The lookup may answer the sentinel: for the shared empty node, vmtab_resize has already
    // cleared the key before anything can fail. The sentinel must not be written.
    if (v != &vm_nil_value) val_set_nil(const_cast<VmValue*>(v));
    throw;
  }
  // The rebuild may have put the key in another node or in the array, so mp is stale and the slot
  // is looked up afresh.
  auto* v = const_cast<VmValue*>(vmtab_get(t, &k));
  val_set_nil(v);
  return v;
}

}  // namespace

VmTable* vmtab_new(VmState* s, int narray, int hash_exponent) {
  if (narray < 0) narray = 0;
  if (hash_exponent < 0) hash_exponent = 0;
  check_sizes(s, narray, hash_exponent);
  // The array, the nodes and the table itself are allocated in turn, and each later failure frees
  // the earlier blocks before passing the error on.
  VmValue* array = narray ? vm_new_array<VmValue>(s, static_cast<size_t>(narray)) : nullptr;
  VmNode* nodes = nullptr;
  if (hash_exponent > 0) {
    try {
      nodes = new_node_block(s, hash_exponent);
    } catch (...) {
      if (array) vm_free_array(s, array, static_cast<size_t>(narray));
      throw;
    }
  }
  VmTable* t;
  try {
    t = static_cast<VmTable*>(vm_alloc(s, nullptr, 0, sizeof(VmTable)));
  } catch (...) {
    if (array) vm_free_array(s, array, static_cast<size_t>(narray));
    if (nodes) vm_free_array(s, nodes, static_cast<size_t>(1) << hash_exponent);
    throw;
  }
  t->absent = 0xff;
  t->lsize = 0;
  t->node_mask = 0;
  t->metatable = val_is_table(&s->g->default_meta) ? val_table(&s->g->default_meta) : nullptr;
  t->array = array;
  t->array_size = narray;
  for (int i = 0; i < narray; i++) val_set_nil(&array[i]);
  t->gray_next = nullptr;
  alloc_nodes(s, t, nodes, hash_exponent);
  // Linked last, when every slot is nil and every field is set.
  gc_link(s, t, VM_TTABLE);
  return t;
}

void vmtab_free(VmState* s, VmTable* t) {
  // The shared empty node belongs to the global state and must not be freed. Both blocks go before
  // the table, because their sizes are read from it.
  if (t->node != &s->g->dummy_node) vm_free_array(s, t->node, static_cast<size_t>(vmtab_node_count(t)));
  if (t->array) vm_free_array(s, t->array, static_cast<size_t>(t->array_size));
  vm_alloc(s, t, sizeof(VmTable), 0);
}

void vmtab_resize(VmState* s, VmTable* t, int narray, int hash_exponent) {
  VmGlobal* g = s->g;
  int old_array = t->array_size;
  int old_count = vmtab_node_count(t);
  VmNode* old_nodes = t->node;
  bool old_dummy = old_nodes == &g->dummy_node;
  VmNode temp[1];
  if (old_dummy) {
    // The shared empty node may hold the key being inserted: take it out first.
    temp[0] = g->dummy_node;
    old_nodes = temp;
    val_set_nil(&g->dummy_node.key);
    val_set_nil(&g->dummy_node.val);
    g->dummy_node.next = nullptr;
  }
  check_sizes(s, narray, hash_exponent);
  // Every block is allocated before the table changes, so a failure leaves it whole.
  VmValue* new_array = t->array;
  if (narray != old_array) {
    new_array = narray ? vm_new_array<VmValue>(s, static_cast<size_t>(narray)) : nullptr;
  }
  VmNode* nodes = nullptr;
  if (hash_exponent > 0) {
    try {
      nodes = new_node_block(s, hash_exponent);
    } catch (...) {
      if (new_array != t->array && new_array) vm_free_array(s, new_array, static_cast<size_t>(narray));
      throw;
    }
  }
  VmValue* old_values = t->array;
  if (new_array != old_values) {
    int keep = narray < old_array ? narray : old_array;
    for (int i = 0; i < keep; i++) new_array[i] = old_values[i];
    for (int i = keep; i < narray; i++) val_set_nil(&new_array[i]);
  }
  t->array = new_array;
  t->array_size = narray;
  // The new array and nodes must be in place before the old entries are stored again, since
  // vmtab_set and vmtab_set_int work on the table's current parts.
  alloc_nodes(s, t, nodes, hash_exponent);
  // The vanishing slice of the array goes to the hash part.
  for (int i = narray; i < old_array; i++)
    if (!val_is_nil(&old_values[i])) *vmtab_set_int(s, t, i + 1) = old_values[i];
  // The old array can go only now, after its tail has been read.
  if (new_array != old_values && old_values) vm_free_array(s, old_values, static_cast<size_t>(old_array));
  for (int i = old_count - 1; i >= 0; i--) {
    VmNode* old = &old_nodes[i];
    // Going through vmtab_set lets keys that now fall within 1..narray land in the array. Entries
    // with a nil value are dropped here.
    if (!val_is_nil(&old->val)) *vmtab_set(s, t, &old->key) = old->val;
  }
  if (!old_dummy) vm_free_array(s, old_nodes, static_cast<size_t>(old_count));
}

const VmValue* vmtab_get_int(VmTable* t, int k) {
  // One unsigned comparison covers both ends: k = 0 wraps to 0xffffffff and negative keys also
  // become huge, so they go to the hash part. A nil array slot is returned by its own address, not
  // as the sentinel.
  if (static_cast<unsigned>(k) - 1u < static_cast<unsigned>(t->array_size)) return &t->array[k - 1];
  return get_num(t, static_cast<double>(k));
}

const VmValue* vmtab_get_str(VmTable* t, VmString* key) { return vmtab_find_str(t, key); }

const VmValue* vmtab_get(VmTable* t, const VmValue* key) {
  switch (key->tt) {
    case VM_TNIL: return vmtab_get_int(t, 0);
    case VM_TSTRING: return vmtab_get_str(t, val_str(key));
    case VM_TNUMBER: {
      int k;
      // Whole numbers must take the integer path, or keys held in the array part would be missed.
      if (vm_num_to_int(key->v.n, &k)) return vmtab_get_int(t, k);
      return get_num(t, key->v.n);
    }
    default: return get_any(t, key);
  }
}

// Answers the slot for the caller to fill; a slot left nil counts as absent. The pointer holds
// only until the next insertion, which may rebuild the table.
VmValue* vmtab_set(VmState* s, VmTable* t, const VmValue* key) {
  const VmValue* p = vmtab_get(t, key);
  t->absent = 0;
  if (p != &vm_nil_value) return const_cast<VmValue*>(p);
  if (key->tt == VM_TNIL) {
    VmValue zero;
    val_set_number(&zero, 0);
    return new_key(s, t, &zero);
  }
  if (key->tt == VM_TNUMBER && std::isnan(key->v.n)) vm_raise_error(s, ERR_TABLEINDEX);
  return new_key(s, t, key);
}

// Skips the lookup, so the key must really be absent. A whole number within 1..array_size must not
// come here either: it would go to a node, while vmtab_get_int looks for it in the array.
VmValue* vmtab_set_absent(VmState* s, VmTable* t, const VmValue* key) {
  t->absent = 0;
  if (key->tt == VM_TNIL) {
    VmValue zero;
    val_set_number(&zero, 0);
    return new_key(s, t, &zero);
  }
  if (key->tt == VM_TNUMBER && std::isnan(key->v.n)) vm_raise_error(s, ERR_TABLEINDEX);
  return new_key(s, t, key);
}

VmValue* vmtab_set_int(VmState* s, VmTable* t, int k) {
  const VmValue* p = vmtab_get_int(t, k);
  t->absent = 0;
  if (p != &vm_nil_value) return const_cast<VmValue*>(p);
  VmValue key;
  val_set_number(&key, k);
  return new_key(s, t, &key);
}

VmValue* vmtab_set_str(VmState* s, VmTable* t, VmString* key) {
  const VmValue* p = vmtab_get_str(t, key);
  t->absent = 0;
  if (p != &vm_nil_value) return const_cast<VmValue*>(p);
  VmValue k;
  val_set_string(&k, key);
  return new_key(s, t, &k);
}

// Steps through the array and then the nodes, using only the key to remember the position. A nil
// key starts the walk, which is unambiguous because a nil key is stored as the number 0.
int vmtab_next(VmState* s, VmTable* t, VmValue* key, VmValue* value) {
  int i;  // position of the key: -1 before the start
  if (val_is_nil(key)) {
    i = -1;
  } else {
    int k = array_index(key);
    if (k > 0 && k <= t->array_size) {
      i = k - 1;
    } else {
      // A key whose value was set to nil during the walk is still found, as its node keeps the
      // key. An insertion may rebuild the table and change the order.
      const VmValue* v = vmtab_get(t, key);
      if (v == &vm_nil_value) vm_raise_error(s, ERR_INVNEXTKEY);
      // A found key always sits in a node of this table.
      const VmNode* n = reinterpret_cast<const VmNode*>(reinterpret_cast<const char*>(v) - offsetof(VmNode, val));
      // Nodes are numbered after the array: with array_size 4, node 2 is position 6, and the
      // search goes on at 7, which is node 3.
      i = static_cast<int>(n - t->node) + t->array_size;
    }
  }
  for (i++; i < t->array_size; i++) {
    if (!val_is_nil(&t->array[i])) {
      VmValue v = t->array[i];
      val_set_number(key, i + 1);
      *value = v;
      return 1;
    }
  }
  for (i -= t->array_size; i < vmtab_node_count(t); i++) {
    VmNode* n = &t->node[i];
    if (!val_is_nil(&n->val)) {
      VmValue k = n->key, v = n->val;
      *key = k;
      *value = v;
      return 1;
    }
  }
  return 0;
}
