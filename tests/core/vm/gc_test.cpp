// The collector: thresholds, what survives, finalisers, weak tables, strings,
// and the shrinking of the machine's arrays.
#include <climits>
#include <string>

#include "vm_data_fixture.h"

using namespace vmtest;

namespace {

using VmCollector = Machine;

// Shared by both finalisers, which are plain native functions with no other way to report back. A
// test that checks it sets it to 0 first, since the value carries over from one test to the next.
int g_finalised = 0;
int count_gc(VmState*) {
  g_finalised++;
  return 0;
}
// Stores its userdata in the global "saved".
int resurrect_gc(VmState* s) {
  g_finalised++;
  vm_push_string(s, "saved");
  // Slot 1 is the finaliser's argument, the userdata being finalised. Storing it under a global
  // makes it reachable again.
  vm_push_value(s, 1);
  vm_set_table(s, VM_GLOBALS_INDEX);
  return 0;
}

// Pushes a userdata whose metatable has fn as "__gc".
void push_finalised_udata(VmState* s, VmNativeFunction fn) {
  // The finaliser goes into the metatable at -3, then the metatable is popped onto the userdata at
  // -2, so the userdata alone is left on the top. The 24 bytes must hold the text that the
  // resurrection test writes there.
  vm_new_userdata(s, 24);
  vm_new_table(s);
  vm_push_string(s, "__gc");
  vm_push_native_closure(s, fn, 0);
  vm_raw_set(s, -3);
  vm_set_metatable(s, -2);
}

// Leaves the stack as it found it: setting the top to -2 pops the new table, which nothing else
// refers to.
void make_garbage(VmState* s, int n) {
  for (int i = 0; i < n; i++) {
    vm_create_table(s, 4, 2);
    vm_set_top(s, -2);
  }
}

TEST_F(VmCollector, NegativeThresholdStopsCollection) {
  ASSERT_EQ(run([](VmState* s) {
              vm_set_gc_threshold(s, -1);
              EXPECT_EQ(vm_get_gc_threshold(s), INT_MAX);
              size_t last = s->g->gc_bytes;
              for (int i = 0; i < 2000; i++) {
                make_garbage(s, 1);
                // Strict growth on all 2000 rounds shows that no cycle ran in between, since the
                // dropped tables would otherwise lower the count.
                EXPECT_GT(s->g->gc_bytes, last);  // nothing is ever reclaimed
                last = s->g->gc_bytes;
              }
            }),
            0);
}

TEST_F(VmCollector, ZeroThresholdCollectsAtOnceAndDoublesTheRest) {
  ASSERT_EQ(run([](VmState* s) {
              // With automatic cycles off, all 500 tables are still counted when the size is
              // taken.
              vm_set_gc_threshold(s, -1);
              make_garbage(s, 500);
              size_t with_garbage = s->g->gc_bytes;
              vm_set_gc_threshold(s, 0);
              // The drop must exceed the bare table headers, because the tables were created with
              // room for entries that is released too.
              EXPECT_LT(s->g->gc_bytes, with_garbage - 500 * sizeof(VmTable));
              // The new threshold follows from what survived: 40000 bytes left would give 80000,
              // and the count in whole KiB would read 39.
              EXPECT_EQ(s->g->gc_threshold, 2 * s->g->gc_bytes);
              EXPECT_EQ(vm_get_gc_count(s), static_cast<int>(s->g->gc_bytes / 1024));
            }),
            0);
}

TEST_F(VmCollector, ReachableValuesSurvive) {
  ASSERT_EQ(run([](VmState* s) {
              // registry.keep = {1 = "one", nested = {x = 2}} and a closure upvalue table
              vm_push_string(s, "keep");
              vm_new_table(s);
              vm_push_string(s, "one");
              vm_raw_set_index(s, -2, 1);
              vm_push_string(s, "nested");
              vm_new_table(s);
              vm_push_string(s, "x");
              vm_push_number(s, 2);
              vm_raw_set(s, -3);
              // The two calls look alike but hit different tables. The first pops "x" and 2 into
              // the nested table; that leaves "keep", the outer table, "nested" and the nested
              // table, so -3 is now the outer one.
              vm_raw_set(s, -3);
              vm_raw_set(s, VM_REGISTRY_INDEX);
              vm_push_string(s, "fn");
              vm_push_string(s, "upvalue text");
              // The closure takes the string off the stack as its upvalue, so from here the text
              // is reachable through the global "fn" alone.
              vm_push_native_closure(s, count_gc, 1);
              vm_raw_set(s, VM_GLOBALS_INDEX);
              make_garbage(s, 100);
              gc_collect(s);
              // The second cycle shows that the survivors of the first were left in a state the
              // next one can mark again.
              gc_collect(s);
              vm_push_string(s, "keep");
              vm_raw_get(s, VM_REGISTRY_INDEX);
              vm_raw_get_index(s, -1, 1);
              EXPECT_STREQ(vm_to_string(s, -1), "one");
              vm_push_string(s, "nested");
              vm_raw_get(s, -3);
              vm_push_string(s, "x");
              vm_raw_get(s, -2);
              EXPECT_EQ(vm_to_number(s, -1), 2);
              vm_push_string(s, "fn");
              vm_raw_get(s, VM_GLOBALS_INDEX);
              // Besides returning a name, the call pushes the upvalue's value, which the next line
              // reads from the top.
              EXPECT_STREQ(vm_get_upvalue(s, -1, 1), "");
              EXPECT_STREQ(vm_to_string(s, -1), "upvalue text");
            }),
            0);
}

TEST_F(VmCollector, FinaliserRunsOnceForUnreachableUserdata) {
  g_finalised = 0;
  ASSERT_EQ(run([](VmState* s) {
              push_finalised_udata(s, count_gc);
              gc_collect(s);
              EXPECT_EQ(g_finalised, 0);  // still on the stack
              vm_set_top(s, -2);
              gc_collect(s);
              EXPECT_EQ(g_finalised, 1);
              // The finaliser has had its turn, so another cycle must leave the count at 1.
              gc_collect(s);
              EXPECT_EQ(g_finalised, 1);
            }),
            0);
}

TEST_F(VmCollector, ResurrectedUserdataSurvivesAndIsNotFinalisedAgain) {
  g_finalised = 0;
  ASSERT_EQ(run([](VmState* s) {
              push_finalised_udata(s, resurrect_gc);
              auto* block = static_cast<char*>(vm_to_userdata(s, -1));
              // Eleven bytes with the terminator, within the 24 allocated. Reading them back at
              // the end shows that the block was not freed or reused.
              std::strcpy(block, "still here");
              vm_set_top(s, -2);
              gc_collect(s);
              EXPECT_EQ(g_finalised, 1);
              // The global "saved" now holds the userdata, so these two cycles find it reachable
              // and must neither free it nor call its finaliser.
              gc_collect(s);
              gc_collect(s);
              EXPECT_EQ(g_finalised, 1);
              vm_push_string(s, "saved");
              vm_raw_get(s, VM_GLOBALS_INDEX);
              ASSERT_EQ(vm_type(s, -1), VM_TUSERDATA);
              EXPECT_STREQ(static_cast<char*>(vm_to_userdata(s, -1)), "still here");
            }),
            0);
}

// Opens a state of its own instead of using the fixture, because the count has to be read after
// the state is closed.
TEST(VmCollectorClose, CloseRunsPendingFinalisers) {
  g_finalised = 0;
  VmState* s = vm_open();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(run(s, [](VmState* s) {
              push_finalised_udata(s, count_gc);
              vm_push_string(s, "u");
              // Moves the key below the userdata, the order in which the raw set expects key and
              // value.
              vm_insert(s, -2);
              vm_raw_set(s, VM_REGISTRY_INDEX);  // reachable until the end
              push_finalised_udata(s, count_gc);
              // This one is unreachable at once. Whether a cycle or the close finalises it, the
              // total is 2.
              vm_set_top(s, -2);
            }),
            0);
  vm_close(s);
  EXPECT_EQ(g_finalised, 2);
}

// Sets registry.weak = a table with __mode = mode and returns it on the top.
void push_weak_table(VmState* s, const char* mode) {
  // The registry entry keeps the weak table itself alive. The tests then address it as index 1, so
  // they must call this on an empty stack.
  vm_new_table(s);
  vm_new_table(s);
  vm_push_string(s, "__mode");
  vm_push_string(s, mode);
  vm_raw_set(s, -3);
  vm_set_metatable(s, -2);
  vm_push_string(s, "weak");
  vm_push_value(s, -2);
  vm_raw_set(s, VM_REGISTRY_INDEX);
}

int count_entries(VmState* s, int index) {
  int n = 0;
  vm_push_nil(s);
  // The key pushed for the traversal shifts relative indices by one, so a table at -1 is found at
  // -2. Popping just the value leaves the key in place for the next step, and the end of the
  // traversal leaves nothing behind.
  while (vm_next(s, index < 0 ? index - 1 : index)) {
    n++;
    vm_set_top(s, -2);
  }
  return n;
}

TEST_F(VmCollector, WeakKeysLoseUnreachableTablesButKeepStrings) {
  ASSERT_EQ(run([](VmState* s) {
              push_weak_table(s, "k");
              vm_new_table(s);  // unreachable key
              vm_push_number(s, 1);
              vm_raw_set(s, -3);
              vm_push_string(s, "text key");
              vm_push_number(s, 2);
              vm_raw_set(s, -3);
              vm_push_string(s, "held");  // registry.held is a reachable key
              vm_new_table(s);
              vm_push_value(s, -1);
              // Turns "held", table, table into table, "held", table. The registry takes the upper
              // two, and the copy left below becomes the key for the value 3.
              vm_insert(s, -3);
              vm_raw_set(s, VM_REGISTRY_INDEX);
              vm_push_number(s, 3);
              vm_raw_set(s, -3);
              vm_set_top(s, 1);
              EXPECT_EQ(count_entries(s, 1), 3);
              gc_collect(s);
              // Just the unreferenced table key goes. "text key" has no other reference either,
              // yet a string key does not count as lost.
              EXPECT_EQ(count_entries(s, 1), 2);
              vm_push_string(s, "text key");
              vm_raw_get(s, 1);
              EXPECT_EQ(vm_to_number(s, -1), 2);
            }),
            0);
}

TEST_F(VmCollector, WeakValuesLoseUnreachableObjects) {
  ASSERT_EQ(run([](VmState* s) {
              push_weak_table(s, "v");
              vm_new_table(s);
              vm_raw_set_index(s, 1, 1);  // unreachable value in the array part
              vm_push_string(s, "text value");
              vm_raw_set_index(s, 1, 2);
              vm_push_string(s, "gone");
              vm_new_userdata(s, 4);
              vm_raw_set(s, 1);  // unreachable value in the hash part
              vm_push_string(s, "kept");
              vm_push_value(s, 1);  // the table itself, reachable through the registry
              vm_raw_set(s, 1);
              gc_collect(s);
              // Of four entries, index 2 and "kept" remain; index 1 and "gone" held objects with
              // no other reference.
              EXPECT_EQ(count_entries(s, 1), 2);
              vm_raw_get_index(s, 1, 2);
              EXPECT_STREQ(vm_to_string(s, -1), "text value");
            }),
            0);
}

TEST_F(VmCollector, StringsAreInterned) {
  ASSERT_EQ(run([](VmState* s) {
              // The explicit length keeps the zero byte inside the string. The third string
              // differs after that zero, so a comparison stopping there would wrongly match it.
              std::string a("ab\0cd", 5), b("ab\0cd", 5), c("ab\0ce", 5);
              EXPECT_EQ(vmstr_new(s, a.data(), a.size()), vmstr_new(s, b.data(), b.size()));
              EXPECT_NE(vmstr_new(s, a.data(), a.size()), vmstr_new(s, c.data(), c.size()));
              // A 33-byte string hashes every second byte from the end: byte 1 is skipped.
              std::string x(33, 'q'), y(33, 'q'), z(33, 'q');
              y[1] = 'r';
              // The hash visits bytes 32, 30 and so on down to 2, so this change must alter it.
              z[2] = 'r';
              EXPECT_EQ(vmstr_hash(x.data(), 33), vmstr_hash(y.data(), 33));
              EXPECT_NE(vmstr_hash(x.data(), 33), vmstr_hash(z.data(), 33));
              // Equal hashes put both in the same bucket, so interning has to compare the bytes
              // and not just the hash.
              EXPECT_NE(vmstr_new(s, x.data(), 33), vmstr_new(s, y.data(), 33));
              vm_push_lstring(s, x.data(), 33);
              vm_push_lstring(s, x.data(), 33);
              EXPECT_EQ(vm_raw_equal(s, -1, -2), 1);
            }),
            0);
}

TEST_F(VmCollector, StringTableGrowsAndShrinks) {
  ASSERT_EQ(run([](VmState* s) {
              vm_set_gc_threshold(s, -1);
              int start = s->g->strt.size;
              for (int i = 0; i < 5000; i++) {
                vm_push_string(s, ("string " + std::to_string(i)).c_str());
                vm_set_top(s, -2);
              }
              EXPECT_GT(s->g->strt.size, 4096);
              // True for powers of two: 8192 & 8191 is 0. With the check above, the size is at
              // least 8192.
              EXPECT_EQ(s->g->strt.size & (s->g->strt.size - 1), 0);
              gc_collect(s);
              gc_collect(s);
              // One cycle may halve the table once, so a single one would not do: 8192 goes to
              // 4096, which is not yet below the limit.
              gc_collect(s);
              EXPECT_LT(s->g->strt.size, 4096);
              EXPECT_GE(s->g->strt.size, start);
              // The event names are fixed and stay.
              for (int e = 0; e < VM_EVENT_COUNT; e++)
                EXPECT_STREQ(vmstr_data(s->g->event_names[e]), vm_event_names[e]);
            }),
            0);
}

// Marking works from a list, not by recursion: a long chain of tables neither
// overflows the native stack nor loses a link.
TEST_F(VmCollector, LongChainsSurvive) {
  ASSERT_EQ(run([](VmState* s) {
              const int n = 200000;
              vm_new_table(s);
              for (int i = 0; i < n; i++) {
                vm_new_table(s);
                vm_push_string(s, "next");
                vm_push_value(s, -3);
                vm_raw_set(s, -3);
                // Drops the older table from the stack, leaving it reachable only through the new
                // one's "next". At the end one slot holds the whole chain.
                vm_remove(s, -2);
              }
              gc_collect(s);
              int depth = 0;
              vm_push_value(s, 1);
              for (;;) {
                vm_push_string(s, "next");
                vm_raw_get(s, -2);
                vm_remove(s, -2);
                // The first table made has no "next", so the walk ends on nil after 200000 links,
                // having visited 200001 tables.
                if (vm_type(s, -1) != VM_TTABLE) break;
                depth++;
              }
              EXPECT_EQ(depth, n);
            }),
            0);
}

TEST_F(VmCollector, SlotArrayShrinksAndKeepsLiveValues) {
  ASSERT_EQ(run([](VmState* s) {
              ASSERT_EQ(vm_check_stack(s, 1500), 1);
              for (int i = 0; i < 1500; i++) vm_push_number(s, i);
              int big = s->stack_size;
              EXPECT_GT(big, 1500);
              vm_set_top(s, 3);
              s->ci->top = s->top + VM_MIN_NATIVE_STACK;  // the frame no longer needs the room
              gc_collect(s);
              EXPECT_LT(s->stack_size, big);
              // Slot i + 1 was given the number i, so slots 1 and 3 must still read 0 and 2 in the
              // smaller array.
              EXPECT_EQ(vm_to_number(s, 1), 0);
              EXPECT_EQ(vm_to_number(s, 3), 2);
            }),
            0);
}

TEST_F(VmCollector, GarbageReturnsToTheBaseline) {
  ASSERT_EQ(run([](VmState* s) {
              // Clears what was left from setting up the state, so the baseline holds live data
              // only.
              gc_collect(s);
              size_t base = s->g->gc_bytes;
              vm_set_gc_threshold(s, -1);
              for (int i = 0; i < 300; i++) {
                vm_new_table(s);
                vm_push_string(s, ("v" + std::to_string(i)).c_str());
                vm_raw_set_index(s, -2, i);
                vm_new_userdata(s, 100);
                vm_raw_set_index(s, -2, i + 1000);
                vm_set_top(s, -2);
              }
              // The string table halves once per cycle.
              for (int i = 0; i < 5; i++) gc_collect(s);
              ASSERT_EQ(s->g->strt.size, 2 * VM_MIN_STRTAB);  // no smaller than 64 buckets
              // The baseline was taken with 32 buckets and the table now has 64, so the 32 extra
              // bucket pointers are the one allowed difference. Any other surplus would be memory
              // not returned or not accounted for.
              EXPECT_EQ(s->g->gc_bytes, base + VM_MIN_STRTAB * sizeof(VmGcObject*));
            }),
            0);
}

// Small blocks are cut from chunks; after a collection the empty chunks go
// back once more than VM_POOL_KEEP of them wait, and the blocks of the
// chunks that stay (live or on the free lists) keep serving.
TEST_F(VmCollector, EmptyChunksGoBackAfterACollectionAndLiveBlocksStay) {
  auto chunks = [](VmState* s, bool empty_only) {
    size_t n = 0;
    for (VmPoolChunk* c = vm_pool(s)->chunks; c; c = c->next)
      if (!empty_only || c->live == 0) n++;
    return n;
  };
  // A collection sets the threshold afresh: none runs but these.
  auto collect = [](VmState* s) {
    gc_collect(s);
    vm_set_gc_threshold(s, -1);
  };
  ASSERT_EQ(run([&](VmState* s) {
              collect(s);
              const size_t before = chunks(s, false);
              // About 25 MiB of records; every 1000th stays reachable.
              vm_create_table(s, 0, 0);
              const int kept = vm_get_top(s);
              for (int i = 0; i < 100000; i++) {
                vm_create_table(s, 0, 2);
                vm_push_number(s, i);
                vm_raw_set_index(s, -2, 7);
                // Both branches take the record off the stack. Rounds 0, 1000 and so on up to
                // 99000 file it under indices 0 to 99, which makes 100 survivors.
                if (i % 1000 == 0) vm_raw_set_index(s, kept, i / 1000);
                else vm_set_top(s, -2);
              }
              const size_t grown = chunks(s, false);
              // The bound asks for 20 MiB worth of chunks, below the estimated 25, so it does not
              // depend on exact block sizes.
              ASSERT_GT(grown, before + (size_t{20} << 20) / VM_POOL_CHUNK);
              collect(s);
              const size_t keep = VM_POOL_KEEP / VM_POOL_CHUNK;
              EXPECT_LE(chunks(s, true), keep + 1);  // the newest chunk stays for cutting
              // A chunk with one live block cannot go back, so at worst the 100 kept records hold
              // 100 separate chunks, on top of the empty ones allowed to wait.
              EXPECT_LE(chunks(s, false), before + 100 + keep + 1);
              for (int i = 0; i < 100; i++) {
                vm_raw_get_index(s, kept, i);
                vm_raw_get_index(s, -1, 7);
                // Record i was made in round i * 1000 and stores that number under key 7, so
                // record 42 must read 42000. A block handed out twice would show up here as a
                // wrong number.
                EXPECT_EQ(vm_to_number(s, -1), i * 1000);
                vm_set_top(s, -3);
              }
              // The same again reuses what stayed, then cuts new chunks.
              make_garbage(s, 100000);
              collect(s);
              EXPECT_LE(chunks(s, true), keep + 1);
            }),
            0);
}

}  // namespace
