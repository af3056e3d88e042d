// LoaderList matching: keywords as whole items, plug-in names by their
// leading characters, the "plugin" wildcard.
#include <gtest/gtest.h>

#include "core/files/loader_list.h"
#include "base/text_encoding.h"

namespace {

TEST(LoaderList, Matching) {
  const struct {
    const char* list;
    const char* name;
    int wildcard;
    int want;
  } cases[] = {
      {nullptr, "inbuilt", 0, 1},
      {"", "native", 0, 1},
      {"default", "inbuilt", 0, 1},
      {"DeFault", "someplugin", 0, 1},
      {"inbuilt", "inbuilt", 0, 1},
      {"inbuilt", "native", 0, 0},
      {"INBUILT", "inbuilt", 0, 1},
      {"native|inbuilt", "inbuilt", 0, 1},
      {"inbuiltx", "inbuilt", 0, 0},
      {"xinbuilt", "inbuilt", 0, 0},
      {"xinbuilt|inbuilt", "inbuilt", 0, 1},  // the whole item further on counts
      {"in|built", "inbuilt", 0, 0},
      {"plugin", "native", 1, 0},
      {"default|inbuilt", "native", 0, 0},  // "default" counts only as the whole list
      {"jpegplugin", "JPEGPLUGIN", 0, 1},
      {"jpeg", "jpegplugin", 0, 1},  // an item matches the name's leading characters
      {"jpegplugin", "jpeg", 0, 0},
      {"png|jpeg", "jpegplugin", 0, 1},
      {"plugin", "anyname", 1, 1},
      {"plugin", "anyname", 0, 0},
      {"plug", "anyname", 1, 1},
      {"inbuilt|", "anyname", 0, 1},  // an empty item admits every plug-in name
      {"||", "anyname", 0, 1},
      {"inbuilt|", "native", 0, 0},  // ... but no keyword
      {"||", "inbuilt", 0, 0},
      {"\xC3\x84rger", "\xC3\xA4rgerplugin", 0, 1},  // case folding in UTF-8
  };
  set_text_mode(TEXTMODE_UTF8);
  for (const auto& c : cases)
    EXPECT_EQ(loaderlist_match(c.list, c.name, c.wildcard), c.want)
        << (c.list ? c.list : "NULL") << " / " << c.name << " / " << c.wildcard;
  EXPECT_EQ(loaderlist_match("inbuilt", nullptr, 0), 0);
}

TEST(LoaderList, Latin1ComparesItsOwnLetters) {
  set_text_mode(TEXTMODE_LATIN1);
  EXPECT_EQ(loaderlist_match("\xC4rger", "\xE4rgerplugin", 0), 1);
  set_text_mode(TEXTMODE_UTF8);
}

// Only a list that names the plug-in itself counts: not a default list, not
// the "plugin" wildcard.
TEST(LoaderList, ExplicitNaming) {
  const struct {
    const char* list;
    const char* name;
    int want;
  } cases[] = {
      {nullptr, "gifplugin", 0}, {"", "gifplugin", 0},        {"default", "gifplugin", 0},
      {"plugin", "gifplugin", 0}, {"inbuilt|gif", "gifplugin", 1}, {"GIFPLUGIN", "gifplugin", 1},
      {"png", "gifplugin", 0}, {"inbuilt|", "gifplugin", 0}, {"png||jpeg", "gifplugin", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(loaderlist_match_explicit(c.list, c.name), c.want) << (c.list ? c.list : "NULL") << " / " << c.name;
}

const char* module_name(const void* loader) { return static_cast<const char*>(loader); }

TEST(LoaderList, LoaderNames) {
  EXPECT_STREQ(loader_name(nullptr), "inbuilt");
  EXPECT_STREQ(loader_name(LOADER_NATIVE), "native");
  static const char kPlugin[] = "animplugin";
  EXPECT_STREQ(loader_name(kPlugin), "plugin");
  loader_name_set_lookup(module_name);
  EXPECT_STREQ(loader_name(kPlugin), "animplugin");
  EXPECT_STREQ(loader_name(nullptr), "inbuilt");
  loader_name_set_lookup(nullptr);
}

}  // namespace
