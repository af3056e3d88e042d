// Tables: key placement, nil and NaN keys, growth and shrinking, traversal.
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "vm_data_fixture.h"

using namespace vmtest;

namespace {

using VmTables = Machine;

// Exercises the VM's tables from inside bodies that Machine runs in protected mode, so a raised
// error comes back as a code for the test to compare, and 0 means the body ran through. A body
// starts with an empty stack, which is why the first table created sits at index 1. Writes go
// through a slot pointer and reads are copied out; traversal starts from a nil key and feeds each
// returned key back in. The larger tests check reads, traversal and the sizes of the two table
// parts against each other.
VmTable* new_table(VmState* s) {
  vm_new_table(s);  // stays on the stack, so the collector keeps it
  return val_table(s->top - 1);
}

// vmtab_set hands back the slot for the key and the value is stored through it; storing nil is how
// these tests remove a key.
void set(VmState* s, VmTable* t, VmValue key, VmValue v) { *vmtab_set(s, t, &key) = v; }
// Returns a copy, so the result does not depend on the slot staying where it is when later writes
// rehash the table.
VmValue get(VmTable* t, VmValue key) { return *vmtab_get(t, &key); }

TEST_F(VmTables, NilKeyIsZero) {
  ASSERT_EQ(run([](VmState* s) {
              VmTable* t = new_table(s);
              set(s, t, nil(), num(5));
              // A write under nil must be visible under the integer 0, so both keys share one
              // slot.
              EXPECT_EQ(val_num(vmtab_get_int(t, 0)), 5);
              VmValue r = get(t, nil());
              EXPECT_EQ(val_num(&r), 5);
              // Through the interface too.
              vm_push_nil(s);
              // The nil just pushed is the key; the lookup replaces it with the value found, which
              // is then at -1.
              vm_raw_get(s, 1);
              EXPECT_EQ(vm_to_number(s, -1), 5);
            }),
            0);
}

TEST_F(VmTables, SmallIntegerKeysGoToTheArrayPartAndZeroToTheHash) {
  ASSERT_EQ(run([](VmState* s) {
              VmTable* t = new_table(s);
              set(s, t, num(0), num(100));
              for (int k = 1; k <= 3; k++) set(s, t, num(k), num(k * 10));
              // Keys 1 to 3 occupy an array part of 4 slots, so slot 4 is empty and the traversal
              // below has to skip it.
              EXPECT_EQ(t->array_size, 4);
              std::vector<double> keys;
              vm_push_nil(s);
              // Each step takes the key from the top and pushes the next key and its value.
              while (vm_next(s, 1)) {
                keys.push_back(vm_to_number(s, -2));
                // Drops the value but leaves the key on top, where the next vm_next expects it.
                vm_set_top(s, -2);
              }
              // Key 0 was written first yet comes last, because the array part is walked before
              // the hash part.
              EXPECT_EQ(keys, (std::vector<double>{1, 2, 3, 0}));
            }),
            0);
}

// -0.0 and 0 compare equal but differ in their bits, so a hash taken from the raw bits would give
// them separate slots.
TEST_F(VmTables, NegativeZeroIsZero) {
  ASSERT_EQ(run([](VmState* s) {
              VmTable* t = new_table(s);
              set(s, t, num(-0.0), num(1));
              set(s, t, num(0), num(2));
              EXPECT_EQ(val_num(vmtab_get_int(t, 0)), 2);
              VmValue r = get(t, num(-0.0));
              EXPECT_EQ(val_num(&r), 2);
              int n = 0;
              VmValue k = nil(), v;
              while (vmtab_next(s, t, &k, &v)) n++;
              // One entry shows that the second write reused the slot of the first instead of
              // adding a key.
              EXPECT_EQ(n, 1);
            }),
            0);
}

TEST_F(VmTables, NanKeyCannotBeStoredButReadsAsNil) {
  VmTable* t = nullptr;
  EXPECT_EQ(run([&](VmState* s) {
              t = new_table(s);
              // The read has to come before the write, since the write raises and ends the body.
              // NaN is unequal even to itself, so no lookup can match it, and the read gives nil
              // without an error.
              VmValue r = get(t, num(NAN));
              EXPECT_TRUE(val_is_nil(&r));
              set(s, t, num(NAN), num(1));
            }),
            ERR_TABLEINDEX);
}

TEST_F(VmTables, TraversalFromAForeignKeyFails) {
  EXPECT_EQ(run([](VmState* s) {
              VmTable* t = new_table(s);
              set(s, t, str(s, "a"), num(1));
              // The string was not stored in the table, so there is no position to continue from.
              VmValue k = str(s, "never"), v;
              vmtab_next(s, t, &k, &v);
            }),
            ERR_INVNEXTKEY);
  EXPECT_EQ(run([](VmState* s) {
              VmTable* t = new_table(s);
              // 1.5 cannot be an array index either, and the table is empty, so this covers a
              // foreign number key as well.
              VmValue k = num(1.5), v;
              vmtab_next(s, t, &k, &v);
            }),
            ERR_INVNEXTKEY);
}

TEST_F(VmTables, HashExponentAbove24Overflows) {
  // The last argument is an exponent, not a count: 3 gives 2^3 = 8 nodes, while 25 would ask for
  // 2^25 = 33554432.
  EXPECT_EQ(run([](VmState* s) { vm_create_table(s, 0, 25); }), ERR_TABLEOVERFLOW);
  EXPECT_EQ(run([](VmState* s) { vm_create_table(s, 0, 3); }), 0);
}

// Many keys of every kind: every one reads back after the rehashes, removed
// ones are gone, traversal visits each live key once with array keys first.
TEST_F(VmTables, ManyKeysSurviveGrowthAndTraversal) {
  ASSERT_EQ(run([](VmState* s) {
              VmTable* t = new_table(s);
              // Serves only as a key further down; on the stack it stays reachable.
              VmTable* other = new_table(s);
              std::vector<VmValue> keys;
              vm_check_stack(s, 10);
              for (int i = 0; i < 600; i++) {
                keys.push_back(num(i));            // array candidates and 0
                keys.push_back(num(i + 0.5));      // never integers
                // Shifted by one to give -1 to -600. Starting at -0 would repeat key 0 and
                // overwrite its value, breaking the index check below.
                keys.push_back(num(-i - 1));       // negatives
                keys.push_back(str(s, "k" + std::to_string(i)));
              }
              VmValue tr, fa, lu, tk;
              val_set_bool(&tr, 1);
              val_set_bool(&fa, 0);
              // The address of the vector object itself, which stays the same while its elements
              // are reallocated.
              val_set_light(&lu, &keys);
              val_set_table(&tk, other);
              keys.push_back(tr);
              keys.push_back(fa);
              keys.push_back(lu);
              keys.push_back(tk);
              keys.push_back(num(1e300));
              // Each value is the index of its key, so the traversal can find the expected key
              // from the value alone.
              for (size_t i = 0; i < keys.size(); i++) set(s, t, keys[i], num(static_cast<double>(i)));
              for (size_t i = 0; i < keys.size(); i++) {
                VmValue r = get(t, keys[i]);
                ASSERT_TRUE(val_is_number(&r)) << i;
                EXPECT_EQ(val_num(&r), static_cast<double>(i)) << i;
              }
              // The integers 1 to 599 are all present, enough to fill 512 array slots.
              EXPECT_GE(t->array_size, 512);
              // Remove every third key.
              for (size_t i = 0; i < keys.size(); i += 3) set(s, t, keys[i], nil());
              std::set<double> seen;
              VmValue k = nil(), v;
              bool in_hash = false;
              int last_array_key = 0;
              while (vmtab_next(s, t, &k, &v)) {
                size_t i = static_cast<size_t>(val_num(&v));
                EXPECT_NE(i % 3, 0u) << i;
                EXPECT_TRUE(value_raw_equal(&k, &keys[i])) << i;
                EXPECT_TRUE(seen.insert(val_num(&v)).second) << "visited twice " << i;
                int ik;
                // The order of the tests matters: ik is read only once the conversion to an
                // integer has succeeded.
                bool array_key = val_is_number(&k) && vm_num_to_int(val_num(&k), &ik) && ik >= 1 && ik <= t->array_size;
                if (array_key) {
                  // in_hash is never reset, so a single hash key followed by an array key fails
                  // here.
                  EXPECT_FALSE(in_hash) << "array key after hash keys";
                  EXPECT_GT(ik, last_array_key);
                  last_array_key = ik;
                } else {
                  in_hash = true;
                }
              }
              // Indices 0, 3, 6 and so on were removed, rounded up: of 2405 keys (2405 + 2) / 3 =
              // 802 go and 1603 remain.
              EXPECT_EQ(seen.size(), keys.size() - (keys.size() + 2) / 3);
            }),
            0);
}

// Random writes and removals against a reference map: every read, the
// traversal and the count agree after each burst.
TEST_F(VmTables, RandomOperationsMatchAReferenceMap) {
  ASSERT_EQ(run([](VmState* s) {
              VmTable* t = new_table(s);
              std::map<std::string, double> ref;  // key text -> value
              // A fixed seed makes every run perform the same operations.
              uint32_t seed = 12345;
              // The multiplication wraps at 32 bits by design of unsigned arithmetic; dropping the
              // low 8 bits, which vary least, leaves a number from 0 to 65535.
              auto next = [&]() { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xffff; };
              std::vector<VmString*> names;
              for (int i = 0; i < 64; i++) names.push_back(vmstr_new_cstr(s, ("n" + std::to_string(i)).c_str()));
              auto key_of = [&](uint32_t r, std::string* text) {
                // Splits r into one of 4 kinds and a number from 0 to 95. For r = 10 the kind is 2
                // and v is 2, giving the key -2 with the text "i-2".
                uint32_t kind = r % 4, v = (r / 4) % 96;
                VmValue k;
                if (kind == 0) val_set_number(&k, v), *text = "i" + std::to_string(v);
                else if (kind == 1) val_set_number(&k, v + 0.25), *text = "f" + std::to_string(v);
                else if (kind == 2) val_set_number(&k, -static_cast<double>(v)), *text = "i-" + std::to_string(v);
                else val_set_string(&k, names[v % 64]), *text = "s" + std::to_string(v % 64);
                // Without this the reference map would hold "i-0" and "i0" as two entries where
                // the table has one.
                if (kind == 2 && v == 0) *text = "i0";  // -0 is 0
                return k;
              };
              for (int burst = 0; burst < 40; burst++) {
                for (int op = 0; op < 200; op++) {
                  std::string text;
                  VmValue k = key_of(next(), &text);
                  if (next() % 3 == 0) {
                    *vmtab_set(s, t, &k) = nil();
                    ref.erase(text);
                  } else {
                    double v = next();
                    *vmtab_set(s, t, &k) = num(v);
                    ref[text] = v;
                  }
                }
                // The values 0 to 383 run through every kind and number once, so keys never
                // written are checked too.
                for (uint32_t r = 0; r < 4 * 96; r++) {
                  std::string text;
                  VmValue k = key_of(r, &text);
                  const VmValue* v = vmtab_get(t, &k);
                  auto it = ref.find(text);
                  if (it == ref.end()) EXPECT_TRUE(val_is_nil(v)) << text;
                  else EXPECT_TRUE(val_is_number(v) && val_num(v) == it->second) << text;
                }
                size_t n = 0;
                VmValue k = nil(), v;
                while (vmtab_next(s, t, &k, &v)) n++;
                // The reads above would miss an entry stored twice or a removed key that traversal
                // still returns; the count reveals both.
                EXPECT_EQ(n, ref.size()) << "burst " << burst;
              }
            }),
            0);
}

TEST_F(VmTables, ClearingDuringTraversalIsAllowed) {
  ASSERT_EQ(run([](VmState* s) {
              VmTable* t = new_table(s);
              for (int i = 0; i < 50; i++) set(s, t, str(s, "x" + std::to_string(i)), num(i));
              for (int i = 1; i <= 20; i++) set(s, t, num(i), num(i));
              int visited = 0;
              VmValue k = nil(), v;
              // k has just been set to nil when it is passed back, so traversal must still be able
              // to find the place of a cleared key.
              while (vmtab_next(s, t, &k, &v)) {
                set(s, t, k, nil());
                visited++;
              }
              EXPECT_EQ(visited, 70);
              k = nil();
              // Starting over from nil finds no live entry, though all 70 keys were once stored.
              EXPECT_EQ(vmtab_next(s, t, &k, &v), 0);
            }),
            0);
}

TEST_F(VmTables, ArrayPartShrinksWhenItsKeysGo) {
  ASSERT_EQ(run([](VmState* s) {
              VmTable* t = new_table(s);
              for (int i = 1; i <= 64; i++) set(s, t, num(i), num(i));
              EXPECT_EQ(t->array_size, 64);
              // Leaves 40 as the only live key among 64 array slots.
              for (int i = 1; i <= 64; i++)
                if (i != 40) set(s, t, num(i), nil());
              // New hash keys force rehashes; key 40 must move to the hash part.
              for (int i = 0; i < 100; i++) set(s, t, str(s, "s" + std::to_string(i)), num(i));
              EXPECT_LT(t->array_size, 64);
              // The integer getter has to find the key in whichever part holds it after the
              // rehash.
              EXPECT_EQ(val_num(vmtab_get_int(t, 40)), 40);
              for (int i = 0; i < 100; i++) {
                VmValue r = get(t, str(s, "s" + std::to_string(i)));
                EXPECT_EQ(val_num(&r), i);
              }
            }),
            0);
}

TEST_F(VmTables, PresizedTablesKeepTheirSizes) {
  ASSERT_EQ(run([](VmState* s) {
              vm_create_table(s, 10, 3);
              VmTable* t = val_table(s->top - 1);
              // The requested array size is kept as given, not rounded up to a power of two.
              EXPECT_EQ(t->array_size, 10);
              EXPECT_EQ(vmtab_node_count(t), 8);
              for (int i = 1; i <= 10; i++) vm_push_number(s, i), vm_raw_set_index(s, 1, i);
              // Seven keys fit in the 8 nodes without a rehash. The strings "1" to "6" are
              // separate from the numbers 1 to 6 already stored.
              for (int i = 0; i < 7; i++) set(s, t, str(s, std::to_string(i)), num(i));
              EXPECT_EQ(t->array_size, 10);
              EXPECT_EQ(vmtab_node_count(t), 8);
            }),
            0);
}

// Reads, writes to existing keys and interning of existing strings allocate nothing.
TEST_F(VmTables, HotPathsAllocateNothing) {
  ASSERT_EQ(run([](VmState* s) {
              VmTable* t = new_table(s);
              VmString* key = vmstr_new_cstr(s, "name");
              set(s, t, str(s, "name"), num(1));
              for (int i = 1; i <= 16; i++) set(s, t, num(i), num(i));
              // Taken after every key and string exists, so any growth from here on comes from the
              // loop.
              size_t before = s->g->gc_bytes;
              double sum = 0;
              for (int round = 0; round < 1000; round++) {
                sum += val_num(vmtab_get_str(t, key));
                sum += val_num(vmtab_get_int(t, 1 + round % 16));
                *vmtab_set_int(s, t, 1 + round % 16) = num(round);
                *vmtab_set_str(s, t, key) = num(round);
                // Equal text must give the same string object, which is what lets the key pointer
                // be used for lookups.
                EXPECT_EQ(vmstr_new_cstr(s, "name"), key);
              }
              EXPECT_EQ(s->g->gc_bytes, before);
              // Round 0 reads 1 twice, so sum is already 2, and no later value is negative.
              EXPECT_GT(sum, 0);
            }),
            0);
}

TEST_F(VmTables, RawWritesClearTheAbsentEventCache) {
  ASSERT_EQ(run([](VmState* s) {
              VmTable* mt = new_table(s);
              // The miss is recorded in the table, as the bit checked next shows.
              EXPECT_EQ(meta_event(s, mt, VM_EV_INDEX), nullptr);
              EXPECT_TRUE(mt->absent & 1);
              set(s, mt, str(s, "__index"), num(1));
              // If the write left that bit set, the lookup would keep reporting the event as
              // missing.
              EXPECT_NE(meta_event(s, mt, VM_EV_INDEX), nullptr);
            }),
            0);
}

}  // namespace
