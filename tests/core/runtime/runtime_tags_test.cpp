// Runtime tags: core switches, handler order, what counts as taken.
#include <gtest/gtest.h>

#include "core/runtime/runtime_tags.h"

namespace {

class RuntimeTags : public ::testing::Test {
 protected:
  void SetUp() override { runtime_tags_reset(); }
  void TearDown() override {
    runtime_handlers_free();
    runtime_tags_reset();
  }
};

TEST_F(RuntimeTags, NestingCounterCountsUpAndDown) {
  EXPECT_EQ(runtime_set_attrs(nullptr, RTTAG_ERROR_HANDLER_NESTING, 1, RTTAG_ERROR_HANDLER_NESTING, 1,
                              RTTAG_ERROR_HANDLER_NESTING, 0, 0),
            3);
  int32_t n = -1;
  EXPECT_EQ(runtime_get_attrs(nullptr, RTTAG_ERROR_HANDLER_NESTING, &n, 0), 1);
  EXPECT_EQ(n, 1);
  // A stray release never drives it below zero.
  runtime_set_attrs(nullptr, RTTAG_ERROR_HANDLER_NESTING, 0, RTTAG_ERROR_HANDLER_NESTING, 0, 0);
  EXPECT_EQ(runtime_error_handler_nesting(), 0);
}

TEST_F(RuntimeTags, UnansweredTagLeavesItsValue) {
  runtime_set_attrs(nullptr, RTTAG_QUIET, 1, 0);
  int32_t quiet = 0, other = 77;
  EXPECT_EQ(runtime_get_attrs(nullptr, RTTAG_QUIET, &quiet, 99, &other, 0), 1);
  EXPECT_EQ(quiet, 1);
  EXPECT_EQ(other, 77);
}

TEST_F(RuntimeTags, CoreSwitchesAndDefaults) {
  EXPECT_EQ(runtime_exit_on_error(), 1);  // on by default
  EXPECT_EQ(runtime_positions_valid(), 0);
  EXPECT_EQ(runtime_set_attrs(nullptr, RTTAG_EXIT_ON_ERROR, 0, RTTAG_PRELOADING, 1, RTTAG_POSITIONS_VALID, 1, 0), 3);
  EXPECT_EQ(runtime_exit_on_error(), 0);
  EXPECT_EQ(runtime_preloading(), 1);
  EXPECT_EQ(runtime_positions_valid(), 1);
  // Tag 22 is set by the core but read only through handlers.
  int32_t v = 5;
  EXPECT_EQ(runtime_get_attrs(nullptr, RTTAG_POSITIONS_VALID, &v, 0), 0);
  EXPECT_EQ(v, 5);
}

std::vector<std::pair<int, int>> g_seen;

int first_set(VmState*, int tag, int value) {
  g_seen.push_back({1, tag});
  return tag == 4;
}
int second_set(VmState*, int tag, int value) {
  g_seen.push_back({2, tag});
  return tag == 4 || tag == 6;
}
int sound_get(VmState*, int tag, int32_t* out) {
  if (tag < 7 || tag > 32) return 0;
  *out = tag * 10;
  return 1;
}

TEST_F(RuntimeTags, OtherTagsGoToHandlersInRegistrationOrder) {
  g_seen.clear();
  ASSERT_EQ(runtime_set_handler_add(first_set), 0);
  ASSERT_EQ(runtime_set_handler_add(second_set), 0);
  ASSERT_EQ(runtime_get_handler_add(sound_get), 0);
  // 4: taken by the first handler, 6: by the second, 50: by nobody (not counted).
  EXPECT_EQ(runtime_set_attrs(nullptr, 4, 1, 6, 1, 50, 1, 0), 2);
  std::vector<std::pair<int, int>> expected = {{1, 4}, {1, 6}, {2, 6}, {1, 50}, {2, 50}};
  EXPECT_EQ(g_seen, expected);
  int32_t a = -1, b = -1;
  EXPECT_EQ(runtime_get_attrs(nullptr, 12, &a, 40, &b, 0), 1);
  EXPECT_EQ(a, 120);
  EXPECT_EQ(b, -1);
}

}  // namespace
