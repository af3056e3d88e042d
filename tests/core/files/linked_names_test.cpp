// Linked-file names: making and parsing both forms, extensions, the path
// helpers, and the lookup of the running applet's linked files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/files/vfs.h"

namespace {

// base_or_ref is added to the offset in the ordinary form and is the reference number in the
// virtual one. The sum alone is stored, 100 + 24 as 124 in the first row, so parsing cannot give
// the base back and the table lists the parsed offset separately.
TEST(LinkedNames, MakeAndParseRoundTrip) {
  struct Case {
    const char* inner;
    int64_t offset;  // -1: virtual form
    uint64_t size;
    int64_t base_or_ref;
    const char* container;
    const char* expected_name;
    uint64_t parsed_offset;
  };
  // The first '?' ends the inner name, so "x?y" survives as a container. The offset of 5000000000
  // needs more than 32 bits.
  const Case cases[] = {
      {"pics/a.png", 100, 2000, 24, "/apps/demo.pma", ":::chunk124:2000*pics/a.png?/apps/demo.pma", 124},
      {"x", 0, 0, 0, "", ":::chunk0:0*x?", 0},
      {"big.bin", 5000000000LL, 7, 0, "c", ":::chunk5000000000:7*big.bin?c", 5000000000ULL},
      {"data.txt", -1, 0, 17, "unused", ":::chunkS17:0*data.txt?unused", 0},
      {"neg", -1, 0, -3, "unused", ":::chunkS-3:0*neg?unused", 0},
      {"ab", 1, 2, 0, "x?y", ":::chunk1:2*ab?x?y", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected_name);
    char buf[1024];
    ASSERT_EQ(make_linked_file_name(c.inner, buf, sizeof buf, c.offset, c.size, c.base_or_ref,
                                    c.container),
              1);
    EXPECT_STREQ(buf, c.expected_name);
    EXPECT_TRUE(is_linked_file_name(buf));
    LinkedFileNameParts parts;
    ASSERT_EQ(parse_linked_file_name(buf, &parts, nullptr), 1);
    EXPECT_EQ(parts.virtual_form, c.offset == -1 ? 1 : 0);
    EXPECT_EQ(parts.offset, c.parsed_offset);
    EXPECT_EQ(parts.size, c.size);
    // The virtual form yields an empty container even though the text after '?' says "unused".
    if (c.offset == -1) {
      EXPECT_EQ(parts.reference, c.base_or_ref);
      EXPECT_STREQ(parts.container, "");
    } else {
      EXPECT_STREQ(parts.container, c.container);
    }
    EXPECT_STREQ(parts.inner, c.inner);
  }
}

TEST(LinkedNames, MakeRefusesWhatDoesNotFit) {
  char small[20];
  // The full name would take 24 characters and the terminator, which 20 bytes cannot hold; the
  // call fails instead of cutting it.
  EXPECT_EQ(make_linked_file_name("inner.png", small, sizeof small, 1, 2, 0, "/c"), 0);
  char exact[32];
  // ":::chunk1:2*ab?c" is 16 characters: a 17-byte buffer fits, 16 does not.
  EXPECT_EQ(make_linked_file_name("ab", exact, 17, 1, 2, 0, "c"), 1);
  EXPECT_EQ(make_linked_file_name("ab", exact, 16, 1, 2, 0, "c"), 0);
  // The buffer is large enough here. The refusal is due to the offset: -1 selects the virtual
  // form, and -2 is not accepted in its place.
  EXPECT_EQ(make_linked_file_name("ab", exact, sizeof exact, -2, 2, 0, "c"), 0);
}

TEST(LinkedNames, MalformedNamesFail) {
  // A part this long is refused rather than shortened, as inner name and as container alike.
  const std::string long_part(1024, 'a');
  // Beside missing separators, the numbers are checked. A minus sign fails in an offset or size,
  // though a virtual reference may be negative; the twenty nines exceed 64 bits, and the eleven
  // nines after S exceed 32.
  const std::vector<std::string> bad = {
      ":::chunk",
      ":::chunk12",
      ":::chunk12:",
      ":::chunk12:5",
      ":::chunk12:5*inner",       // no '?'
      ":::chunk12:5inner?c",      // no '*'
      ":::chunkx:5*a?c",
      ":::chunk-1:5*a?c",
      ":::chunk1:-5*a?c",
      ":::chunk99999999999999999999:1*a?c",
      ":::chunkS:0*a?b",
      ":::chunkS99999999999:0*a?b",
      ":::chunk1:2*" + long_part + "?c",
      ":::chunk1:2*a?" + long_part,
      "plain/path.txt",
  };
  for (const std::string& name : bad) {
    SCOPED_TRACE(name.substr(0, 60));
    LinkedFileNameParts parts;
    EXPECT_EQ(parse_linked_file_name(name.c_str(), &parts, nullptr), 0);
  }
}

// The extension starts at the last dot of the last path component, with either slash as separator.
// So "pics.v2/readme" has none, a final dot gives none, and ".hidden" counts as an extension in
// full.
TEST(LinkedNames, ExtensionRules) {
  const struct {
    const char* inner;
    const char* ext;
  } cases[] = {
      {"a.png", ".png"},      {"archive.tar.gz", ".gz"}, {"noext", ""},
      {"ends.", ""},          {"a.b.", ""},              {"pics.v2/readme", ""},
      {"pics.v2\\readme", ""}, {"dir/x.JPG", ".JPG"},     {".hidden", ".hidden"},
      {"x", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inner);
    char name[256];
    ASSERT_EQ(make_linked_file_name(c.inner, name, sizeof name, 0, 1, 0, "c"), 1);
    LinkedFileNameParts parts;
    ASSERT_EQ(parse_linked_file_name(name, &parts, nullptr), 1);
    EXPECT_STREQ(parts.extension, c.ext);
  }
}

// For a linked name the result comes from the inner name and not from the container, so the first
// such row gives "a.png" and not "applet.pma". A lone "/" is returned as it is, while "dir/" gives
// an empty part.
TEST(LinkedNames, FilePartAndPathHelpers) {
  const struct {
    const char* path;
    const char* part;
  } cases[] = {
      {"a/b/c.txt", "c.txt"},
      {"a\\b\\c.txt", "c.txt"},
      {"a/b\\c.txt", "c.txt"},
      {"vol:file.txt", "file.txt"},
      {"Work:dir/file", "file"},
      {"x", "x"},
      {"/", "/"},
      {"", ""},
      {"dir/", ""},
      {":::chunk5:6*pics/a.png?/c/applet.pma", "a.png"},
      {":::chunkS3:0*data\\b.bin?unused", "b.bin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_STREQ(file_part(c.path), c.part);
  }

  EXPECT_TRUE(has_volume_part("C:foo"));
  EXPECT_FALSE(has_volume_part("/usr/share"));
}

// A fake applet with a linked-file list.
struct FakeEntry {
  // An empty container stands for the applet's own file.
  std::string name, container;
  uint64_t offset, size;
};
// Global because the walker is a plain function and cannot reach a fixture's members.
std::vector<FakeEntry> g_entries;

// The view lives for one round of the loop and borrows its strings from g_entries, so a visitor
// must not keep its address. A nonzero result from the visitor ends the walk.
void walk_fake(VmState*, LinkedFileVisitor visit, void* ctx) {
  for (const FakeEntry& e : g_entries) {
    LinkedFileEntryView v{e.name.c_str(), e.container.c_str(), e.offset, e.size, "/apps/demo.pma", 1000};
    if (visit(&v, ctx)) return;
  }
}

class LinkedLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    // "Serif" is listed both as a font and as a file, with different windows, so the offset in the
    // result shows which entry was chosen.
    g_entries = {
        {"Pics/Logo.PNG", "", 10, 20},
        {"sounds\\beep.wav", "/other/container.bin", 30, 40},
        {"::font:Serif", "", 50, 60},
        {"Serif", "", 70, 80},
        {"::font:mono.ttf", "", 90, 100},
        {"fonts/mono.ttf", "", 110, 120},
    };
    vfs_set_linked_file_walker(walk_fake);
  }
  // The walker is set outside the fixture, so it is removed here to keep later tests from finding
  // these entries.
  void TearDown() override { vfs_set_linked_file_walker(nullptr); }
};

// The applet's base of 1000 is added to each offset, also for an entry in another container: 30
// becomes 1030. A font lookup ignores case and a ".font" ending, and the result carries the name
// without its "::font:" prefix. "mono.ttf" fails although a font entry has that name, because the
// ".ttf" ending sends it to the ordinary entries.
TEST_F(LinkedLookup, FindsEntriesWithoutRegardToCaseOrSlashKind) {
  const struct {
    const char* name;
    int font;
    const char* result;  // NULL: the name unchanged
    int as_font;
  } cases[] = {
      {"pics/logo.png", 0, ":::chunk1010:20*Pics/Logo.PNG?/apps/demo.pma", 0},
      {"PICS\\LOGO.png", 0, ":::chunk1010:20*Pics/Logo.PNG?/apps/demo.pma", 0},
      {"sounds/beep.wav", 0, ":::chunk1030:40*sounds\\beep.wav?/other/container.bin", 0},
      {"missing.png", 0, nullptr, 0},
      // Ordinary lookups never see font entries, font lookups only see them.
      {"Serif", 0, ":::chunk1070:80*Serif?/apps/demo.pma", 0},
      {"serif.font", 1, ":::chunk1050:60*Serif?/apps/demo.pma", 1},
      {"SERIF", 1, ":::chunk1050:60*Serif?/apps/demo.pma", 1},
      // A ".ttf" name is looked up as an ordinary file.
      {"fonts/mono.ttf", 1, ":::chunk1110:120*fonts/mono.ttf?/apps/demo.pma", 0},
      {"mono.ttf", 1, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at a value no row expects, so the lookup has to write the result even when nothing is
    // found.
    int as_font = -1;
    const char* r = applet_find_linked_file(nullptr, c.name, c.font, &as_font);
    if (c.result) {
      EXPECT_STREQ(r, c.result);
    } else {
      // Compares pointers, not text: on a miss the caller gets back the very pointer it passed.
      EXPECT_EQ(r, c.name);
    }
    EXPECT_EQ(as_font, c.as_font);
  }
}

// A container in a deep folder gives a long linked name, kept whole: the
// plain name given back instead named the file "a" beside the applet (the
// base offset 1000 is the fake applet's).
TEST_F(LinkedLookup, ALongLinkedNameIsWhole) {
  const std::string container(1100, 'c');
  g_entries = {{"a", container, 0, 1}};
  EXPECT_EQ(std::string(applet_find_linked_file(nullptr, "a", 0, nullptr)), ":::chunk1000:1*a?" + container);
}

}  // namespace
