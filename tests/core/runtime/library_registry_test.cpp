// The library registry finds the registered spelling of a command.
#include <gtest/gtest.h>

#include <cstring>

#include "core/runtime/library_registry.h"

namespace {

int cmd(VmState*) { return 0; }

const CommandTable kBrush[] = {{"DisplayBrush", cmd}, {"FreeBrush", cmd}, {nullptr, nullptr}};
const CommandTable kOther[] = {{"displaybrush", cmd}, {"PlaySample", cmd}, {nullptr, nullptr}};

TEST(LibraryRegistry, CanonicalNamesIgnoreCaseAndFollowRegistrationOrder) {
  ASSERT_EQ(register_library(kBrush, "brush"), 0);
  ASSERT_EQ(register_library(kOther, "a library name that is longer than sixty-three characters to be cut"), 0);
  struct Case {
    const char* asked;
    const char* found;
  } cases[] = {
      {"displaybrush", "DisplayBrush"}, {"DISPLAYBRUSH", "DisplayBrush"}, {"DisplayBrush", "DisplayBrush"},
      {"playsample", "PlaySample"},     {"freebrush", "FreeBrush"},       {"NoSuchCommand", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    const char* got = command_canonical_name(c.asked);
    if (c.found)
      EXPECT_STREQ(got, c.found);
    else
      EXPECT_EQ(got, nullptr);
  }
  const LibraryRegistryNode* first = library_registry_first();
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->name, "brush");
  ASSERT_NE(first->next, nullptr);
  EXPECT_EQ(std::strlen(first->next->name), 63u);
  library_registry_free();
  EXPECT_EQ(command_canonical_name("DisplayBrush"), nullptr);
}

}  // namespace
