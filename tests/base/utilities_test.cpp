/*
 * Checks the small base helpers: memory, linked lists, bounded strings and paths, bit and rounding
 * functions, CRC-32, the random generator and time values. The tests share no fixture and most
 * compare a table of inputs with fixed results, while the CRC and the random numbers are held
 * against zlib and the C library. Some helpers rest on global state that has to be set first: the
 * CRC table before any checksum, the seed before any random number.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/crc32.h"
#include "base/list.h"
#include "base/math_util.h"
#include "base/mem.h"
#include "base/rand48.h"
#include "base/text_encoding.h"
#include "base/text_util.h"
#include "base/time_value.h"

TEST(Mem, ZeroSizeGivesNullAndClearZeroes) {
  // The second argument asks for cleared memory; a zero size gives NULL with or without it, so
  // NULL alone does not prove that memory ran out.
  EXPECT_EQ(mem_alloc(0, 1), nullptr);
  EXPECT_EQ(mem_alloc(0, 0), nullptr);
  unsigned char* p = static_cast<unsigned char*>(mem_alloc(4096, 1));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 4096; i++) ASSERT_EQ(p[i], 0) << i;
  mem_free(p);
  // Freeing NULL does nothing, so callers need no check.
  mem_free(nullptr);
  mem_free_alias(mem_alloc(16, 0));
}

TEST(Mem, LinkMarkerCopyIsExact) {
  unsigned char marker[LINK_MARKER_SIZE] = "Corvane Works Studios";
  // These bytes lie behind the text's terminator, so a copy that stopped at the end of the string
  // would lose them.
  marker[32] = 0xDE, marker[33] = 0xAD, marker[34] = 0xC0, marker[35] = 0xDE;
  void* copy = link_marker_copy(marker);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::memcmp(copy, marker, LINK_MARKER_SIZE), 0);
  mem_free(copy);
}

// ---- Lists -----------------------------------------------------------------------
struct Item {
  // Has to be the first member: values() casts a node pointer straight to its Item.
  ListNode node;
  int value;
};

static std::vector<int> values(const ListHeader& list) {
  std::vector<int> out;
  for (ListNode* n = list_head(&list); n; n = list_next(n)) out.push_back(reinterpret_cast<Item*>(n)->value);
  return out;
}

// An empty list points into its own header: first at the tail word, last at the first word, and
// tail stays NULL as the end mark. Nodes therefore always have a neighbour on both sides, and
// adding or removing needs no special case.
static void expect_empty_shape(ListHeader& list) {
  EXPECT_EQ(list.first, reinterpret_cast<ListNode*>(&list.tail));
  EXPECT_EQ(list.tail, nullptr);
  EXPECT_EQ(list.last, reinterpret_cast<ListNode*>(&list.first));
  EXPECT_TRUE(list_is_empty(&list));
}

TEST(List, EmptyListAndSingleNodeRestoreExactly) {
  ListHeader list;
  list_init(&list);
  expect_empty_shape(list);
  EXPECT_EQ(list_remove_head(&list), nullptr);
  expect_empty_shape(list);

  Item a{{}, 1};
  list_add_tail(&list, &a.node);
  EXPECT_EQ(a.node.pred, reinterpret_cast<ListNode*>(&list.first));  // predecessor is the header
  EXPECT_EQ(a.node.succ, reinterpret_cast<ListNode*>(&list.tail));   // successor is the tail word
  EXPECT_EQ(list_remove_head(&list), &a.node);
  expect_empty_shape(list);

  list_add_tail(&list, &a.node);
  // Takes no list: the node's two neighbours are enough, and for a single node both are the header
  // itself.
  list_remove(&a.node);
  expect_empty_shape(list);
}

TEST(List, InsertPositions) {
  ListHeader list;
  list_init(&list);
  Item a{{}, 1}, b{{}, 2}, c{{}, 3}, d{{}, 4}, e{{}, 5};
  list_add_tail(&list, &b.node);
  // A NULL predecessor means the head of the list.
  list_insert(&list, &a.node, nullptr);                                   // head
  list_insert(&list, &d.node, reinterpret_cast<ListNode*>(&list.tail));  // successor NULL: tail
  list_insert(&list, &c.node, &b.node);                                   // behind b
  list_insert_after(&d.node, &e.node);
  EXPECT_EQ(values(list), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(list_tail_node(&list), &e.node);
  list_remove(&c.node);
  EXPECT_EQ(list_remove_head(&list), &a.node);
  EXPECT_EQ(values(list), (std::vector<int>{2, 4, 5}));
}

// ---- Bounded strings and paths ------------------------------------------------------
TEST(TextUtil, CopyAndAppendBounded) {
  struct Case {
    // The size counts the terminator, so 4 holds three characters: "abc" fits, "abcdef" is cut and
    // reports 0.
    size_t size;
    const char* text;
    const char* want;
    int fitted;
  } cases[] = {
      {4, "abcdef", "abc", 0}, {4, "abc", "abc", 1}, {1, "abc", "", 0}, {1, "", "", 1}, {10, "", "", 1},
  };
  for (const Case& c : cases) {
    char buf[16];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(text_copy_bounded(buf, c.size, c.text), c.fitted) << c.text << " " << c.size;
    EXPECT_STREQ(buf, c.want);
    // The byte just behind the given size must still hold the filling.
    EXPECT_EQ(buf[c.size], 'x') << "wrote past size";
  }
  char untouched[2] = {'q', 'q'};
  // With size 0 there is no room even for a terminator, so the buffer is left alone.
  EXPECT_EQ(text_copy_bounded(untouched, 0, "abc"), 0);
  EXPECT_EQ(untouched[0], 'q');

  char buf[8] = "ab";
  EXPECT_EQ(text_append_bounded(buf, sizeof buf, "cde"), 1);
  EXPECT_STREQ(buf, "abcde");
  // Five characters are there and the terminator needs one of the 8 bytes, so only "fg" is added.
  EXPECT_EQ(text_append_bounded(buf, sizeof buf, "fghij"), 0);
  EXPECT_STREQ(buf, "abcdefg");
  EXPECT_EQ(text_append_bounded(buf, 0, "x"), 0);
}

TEST(TextUtil, EscapePercent) {
  // NULL says there is nothing to escape and the original can be used; only a non-NULL result has
  // to be freed.
  EXPECT_EQ(text_escape_percent("no percent"), nullptr);
  char* e = text_escape_percent("100% and %s%%");
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e, "100%% and %%s%%%%");
  mem_free(e);
}

TEST(TextUtil, PathPartEnd) {
  // The offset where the last part is split off. A colon stays with the front ("vol:file" gives
  // 4), a single slash does not ("a/b/c" gives 3), and leading slashes are kept ("///x" gives 3).
  struct Case {
    const char* path;
    size_t offset;
  } cases[] = {
      {"a/b/c", 3}, {"vol:file", 4}, {"///x", 3}, {"name", 0}, {"a\\b", 1}, {"a/b:c", 4}, {"v:a/b", 3}, {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(static_cast<size_t>(path_part_end(c.path) - c.path), c.offset) << c.path;
}

TEST(TextUtil, FilePart) {
  // A trailing slash leaves an empty part, but a path that is only "/" comes back whole.
  struct Case {
    const char* path;
    const char* part;
  } cases[] = {
      {"pics/a.png", "a.png"}, {"c:\\dir\\b.jpg", "b.jpg"}, {"vol:file", "file"}, {"x", "x"},
      {"/", "/"},              {"plain", "plain"},          {"dir/", ""},
  };
  for (const Case& c : cases) EXPECT_STREQ(path_file_part(c.path), c.part) << c.path;
}

TEST(TextUtil, PathCompare) {
  set_text_mode(TEXTMODE_UTF8);
  // Slash and backslash count as the same separator, and case is ignored.
  EXPECT_EQ(path_compare("Dir\\Sub/File.TXT", "dir/sub\\file.txt"), 0);
  EXPECT_NE(path_compare("dir/a", "dir/b"), 0);
  // Only the first 1023 bytes count.
  std::string a(1023, 'a'), b(1023, 'a');
  // The strings differ only in byte 1024, which is no longer looked at.
  EXPECT_EQ(path_compare((a + "x").c_str(), (b + "y").c_str()), 0);
}

// ---- Numbers --------------------------------------------------------------------------
TEST(MathUtil, LowestSetBit) {
  // Counted from 0; an input of 0 has no set bit and gives -1. 0x18 is binary 11000, so 3.
  struct Case {
    uint32_t v;
    int bit;
  } cases[] = {{0, -1}, {1, 0}, {2, 1}, {0x80000000u, 31}, {0x4000, 14}, {0xFFFFFFFFu, 0}, {0x18, 3}};
  for (const Case& c : cases) EXPECT_EQ(lowest_set_bit(c.v), c.bit) << c.v;
}

TEST(MathUtil, RoundToIntTiesToEven) {
  // Halves go to the even neighbour: 2.5 to 2, 3.5 to 4. At 2147483646.5 that also keeps the
  // result within an int.
  struct Case {
    double v;
    int want;
  } cases[] = {{2.5, 2},   {3.5, 4},   {-1.5, -2},        {-2.5, -2},         {0.4999, 0},
               {-0.5, 0},  {1.5, 2},   {2147483646.5, 2147483646}, {-2147483647.0, -2147483647},
               {123.75, 124}, {-7.25, -7}};
  for (const Case& c : cases) EXPECT_EQ(round_to_int(c.v), c.want) << c.v;
}

// ---- CRC-32 ------------------------------------------------------------------------------
TEST(Crc32, MatchesZlib) {
  // The table has to be built before the first checksum.
  crc32_table_init();
  std::mt19937 rng(1234);
  std::vector<unsigned char> data(70000);
  for (auto& b : data) b = static_cast<unsigned char>(rng());
  for (size_t len : {size_t(0), size_t(1), size_t(3), size_t(255), size_t(4096), data.size()}) {
    uLong want = crc32(0L, data.data(), static_cast<uInt>(len));
    EXPECT_EQ(crc32_buffer(data.data(), len), static_cast<uint32_t>(want)) << len;
  }
  const char* text = "123456789";
  EXPECT_EQ(crc32_buffer(text, 9), 0xCBF43926u);  // the family's check value
  // Continuing over a split gives the CRC of the whole.
  uint32_t part = crc32_buffer(data.data(), 1000);
  // The finished CRC of the first 1000 bytes is passed in as it is; the caller does no inversion
  // between parts.
  EXPECT_EQ(crc32_update(part, data.data() + 1000, 5000), crc32_buffer(data.data(), 6000));
}

// ---- Random generator ------------------------------------------------------------------------
// glibc's erand48 is an independent implementation of the same generator.
TEST(Rand48, MatchesErand48) {
  for (uint32_t seed : {0u, 1u, 0x00421234u, 0xFFFFFFFFu, 0x80000000u}) {
    // The 48-bit state lowest word first: a fixed low word with the seed in the upper 32 bits, the
    // layout srand48 uses.
    unsigned short xsubi[3] = {0x330E, static_cast<unsigned short>(seed & 0xFFFF),
                               static_cast<unsigned short>(seed >> 16)};
    rand48_seed(seed);
    for (int i = 0; i < 1000; i++) {
      double got = rand48_next();
      // Exact equality is fair, since a 48-bit fraction fits a double without rounding.
      ASSERT_EQ(got, erand48(xsubi)) << seed << " step " << i;
      ASSERT_GE(got, 0.0);
      ASSERT_LT(got, 1.0);
    }
  }
}

// ---- TimeValue ----------------------------------------------------------------------------------
TEST(TimeValue, Arithmetic) {
  struct Case {
    // Microseconds carry at a million: 3.5 s plus 1.5 s gives {5, 0}. Subtraction borrows: {5,
    // 100} less {2, 200} gives {2, 999900}.
    TimeValue a, b, sum, diff;
  } cases[] = {
      {{5, 100}, {2, 200}, {7, 300}, {2, 999900}},
      {{1, 999999}, {0, 1}, {2, 0}, {1, 999998}},
      {{3, 500000}, {1, 500000}, {5, 0}, {2, 0}},
      {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    // Both operations overwrite their first argument, so each gets its own copy.
    TimeValue s = c.a, d = c.a;
    timeval_add(&s, &c.b);
    timeval_sub(&d, &c.b);
    EXPECT_EQ(s.seconds, c.sum.seconds);
    EXPECT_EQ(s.microseconds, c.sum.microseconds);
    EXPECT_EQ(d.seconds, c.diff.seconds);
    EXPECT_EQ(d.microseconds, c.diff.microseconds);
  }
}

// Seconds decide first, then microseconds. 0x80000000 seconds is later than 1; read as signed it
// would be negative and sort before it.
TEST(TimeValue, CompareIsUnsigned) {
  struct Case {
    TimeValue a, b;
    int want;
  } cases[] = {
      {{1, 0}, {0, 999999}, 1}, {{0, 999999}, {1, 0}, -1}, {{7, 7}, {7, 7}, 0},
      {{0x80000000u, 0}, {1, 0}, 1}, {{2, 10}, {2, 9}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(timeval_cmp(&c.a, &c.b), c.want);
}
