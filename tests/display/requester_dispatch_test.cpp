// The requester dispatch against a fake requester adapter that logs what
// each entry point got (kind, window, style or flags, the tag list) and
// answers with texts of its own heap, which FreeRequest must hand back; the
// platform's table is replaced by one that logs the calls it takes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/error_text.h"
#include "core/runtime/runtime_tags.h"
#include "display/display_record.h"
#include "display/requester_dispatch.h"

// Allocations fail on this thread while set: the adapter sets it as it
// answers, so the dispatch's own copy of the answer fails. The whole test
// program allocates through these (the plain and the nothrow forms).
thread_local bool g_fail_new = false;

// The replacements pair malloc with free, which the compiler cannot see.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size)
{
  // The throwing form reports failure as std::bad_alloc. A size of 0 asks malloc for one byte,
  // because malloc(0) may return null and that would look like a failure.
  if (g_fail_new) throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
  // The nothrow form must answer null rather than throw, so both ways of allocating fail under the
  // flag.
  return g_fail_new ? nullptr : std::malloc(size ? size : 1);
}
// All the delete forms go to free, whichever one the compiler picks, because both new forms above
// take their memory from malloc.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using Tags = std::vector<std::pair<uint32_t, uint64_t>>;

// One logged call of an adapter entry. The tags are copied, since the list belongs to the caller
// and need not outlive the call.
struct Call {
  std::string kind;
  void* window = nullptr;
  uint32_t style = 0;  // style, mode or flags
  Tags tags;
};

// What the fakes are told to answer and what they saw. It is one global because the entry points
// are plain functions with no context argument; SetUp resets it before each test.
struct Fake {
  std::vector<Call> calls;
  std::vector<std::pair<int, void*>> freed;
  std::vector<std::string> builtin;  // the platform's requesters that ran
  std::string choices;               // what the list requester got
  const char* answer = nullptr;      // copied into a block of the adapter's own
  // 0 means one C string, measured with strlen. A list of several texts needs its size set, as
  // strlen would stop at the first zero byte.
  size_t answer_size = 0;            // with the zero bytes it holds
  uint32_t font_flags = 0;
  int number = 0;
  bool fail_copy = false;
  // The block handed out last, which the tests compare by address with what came back in freed.
  void* given = nullptr;
} f;

void log(const char* kind, void* window, uint32_t style, const RequesterTag* tags)
{
  // The entry is stored before the end test, so the closing zero tag is logged as well. Tag counts
  // in the tests include it: a list with only tag 1 has size 2.
  Call c{kind, window, style, {}};
  for (const RequesterTag* t = tags;; t++) {
    c.tags.emplace_back(t->tag, t->value);
    if (!t->tag) break;
  }
  f.calls.push_back(c);
}

// The answer in a block of exactly its size: a read past its end shows
// under the address sanitizer.
char* answer()
{
  // A null answer is how the adapter says the user cancelled.
  if (!f.answer) return nullptr;
  size_t n = f.answer_size ? f.answer_size : std::strlen(f.answer) + 1;
  auto* block = static_cast<char*>(std::malloc(n));
  std::memcpy(block, f.answer, n);
  f.given = block;
  // Set last, so that from here until fake_free runs each new on this thread fails, which hits the
  // dispatch while it copies the text.
  if (f.fail_copy) g_fail_new = true;
  return block;
}

int fake_system(void* w, const char*, const char*, uint32_t style, int* result, const RequesterTag* tags)
{
  // Here style is the set of button and icon bits that req_system worked out.
  log("system", w, style, tags);
  *result = f.number;
  return 0;
}
int fake_file(void* w, const char*, int mode, char** paths, const RequesterTag* tags)
{
  // Logged before answer() is called: logging allocates with new, which fails once answer() has
  // set the flag.
  log("file", w, static_cast<uint32_t>(mode), tags);
  *paths = answer();
  return 0;
}
int fake_path(void* w, const char*, int save, char** path, const RequesterTag* tags)
{
  log("path", w, static_cast<uint32_t>(save), tags);
  *path = answer();
  return 0;
}
int fake_string(void* w, const char*, const char*, uint32_t flags, char** text, const RequesterTag* tags)
{
  log("string", w, flags, tags);
  *text = answer();
  return 0;
}
int fake_list(void* w, const char*, const char*, const char* choices, int, int* index, const RequesterTag* tags)
{
  log("list", w, 0, tags);
  // Copied with an explicit length, because the list holds zero bytes between its texts and a
  // plain C string copy would stop after "a".
  f.choices.assign(choices, 7);  // "a", "bc", the empty one
  *index = f.number;
  return 0;
}
int fake_font(void* w, const char*, int, char** text, uint32_t* flags, const RequesterTag* tags)
{
  log("font", w, 0, tags);
  *text = answer();
  *flags = f.font_flags;
  return 0;
}
int fake_color(void* w, const char*, int, int* colour, const RequesterTag* tags)
{
  log("color", w, 0, tags);
  *colour = f.number;
  return 0;
}
void fake_free(int kind, void* result)
{
  // Cleared before the entry is logged, since emplace_back allocates too. This also ends the
  // failure for the rest of the test.
  g_fail_new = false;
  // The kind and the address are kept, so a test can check both that the right kind was named and
  // that the very same block came back.
  f.freed.emplace_back(kind, result);
  std::free(result);
}

// The entries are positional, so their order has to match the fields of RequesterAdapterEntries.
constexpr RequesterAdapterEntries kEntries = {fake_system, fake_file,  fake_path, fake_string,
                                              fake_list,   fake_font, fake_color, fake_free};

// Answers 7, a choice the fake adapter is never told to give, so the result alone tells who ran.
ErrorCode builtin_system(const char*, const char*, const char* buttons, int, int* choice)
{
  f.builtin.push_back(std::string("system ") + buttons);
  *choice = 7;
  return ERR_NONE;
}
// Logs pattern and mode, and gives a fixed folder and name that no adapter answer uses.
ErrorCode builtin_file(const char*, const char* pattern, int mode, const char*, const char*, std::string* folder,
                       std::vector<std::string>* names)
{
  f.builtin.push_back("file " + std::string(pattern) + " " + std::to_string(mode));
  *folder = "/b";
  *names = {"n"};
  return ERR_NONE;
}

// A catalog that translates just the OK and Cancel pair and returns the built-in text for each
// other id.
const char* translated(int id, const char* builtin) { return id == MSG_OK_CANCEL ? "Ja|Nein" : builtin; }

// A tag value that carries a text is its address, so a comparison with this checks that the same
// pointer arrived, not an equal copy.
uint64_t text(const char* s) { return reinterpret_cast<uintptr_t>(s); }

class RequesterDispatch : public ::testing::Test {
 protected:
  // The platform table is saved by value before two of its entries are replaced, so TearDown can
  // put the whole table back.
  void SetUp() override
  {
    f = Fake{};
    saved_ = requester_ops();
    requester_ops().system = builtin_system;
    requester_ops().file = builtin_file;
    // All seven kinds go to the adapter by default; tests that need fewer call install() again.
    install(REQFLAG_SYSTEM | REQFLAG_FILE | REQFLAG_PATH | REQFLAG_STRING | REQFLAG_LIST | REQFLAG_FONT |
            REQFLAG_COLOR);
    // Only the address matters: the fakes log it and never look behind it.
    display_.ev.window = reinterpret_cast<DisplayWindow*>(&window_marker_);
  }
  // The adapter, the platform table, the catalog hook and the tags outlive a test object, so each
  // is undone here or the next test would inherit it.
  void TearDown() override
  {
    requester_adapter_remove();
    requester_ops() = saved_;
    set_message_catalog_hook(nullptr);
    runtime_tags_reset();
  }
  // Removes the adapter in place first, so a test can install again over the one from SetUp. The
  // phase is opened just for the call, because installing is refused outside it.
  void install(uint32_t flags, int foreign = 0)
  {
    requester_adapter_remove();
    RequesterPlugin p{PLUGINCAPS_REQUESTERADAPTER, foreign, kEntries};
    set_plugin_init_phase(1);
    ASSERT_EQ(set_requester_adapter(nullptr, &p, flags), ERR_NONE);
    set_plugin_init_phase(0);
  }
  void* window() { return &window_marker_; }

  RequesterOps saved_{};
  DisplayRecord display_{};
  int window_marker_ = 0;
};

TEST_F(RequesterDispatch, SystemRequesterStyleWords)
{
  // The style joins one button bit and one icon bit. The button sets, matched without regard to
  // case, are 1 for OK, 2 for OK|Cancel, 4 for Yes|No, 8 for Yes|No|Cancel and 16 for anything
  // else; no text or an empty one counts as OK. Icons 0 to 4 give 0x20 shifted left by the icon:
  // icon 2 gives 0x80, so "OK|Cancel" with it is 0x82. Icons outside that range, such as 9 and -1,
  // add no bit.
  struct Case {
    const char* buttons;
    int icon;
    uint32_t style;
  } cases[] = {
      {"yes|no", 0, 4 | 0x20},        {"OK", 1, 1 | 0x40},           {"OK|Cancel", 2, 2 | 0x80},
      {"Yes|No|Cancel", 3, 8 | 0x100}, {"Retry|Skip", 4, 16 | 0x200}, {nullptr, 9, 1},
      {"", 2, 1 | 0x80},              {"ok|cancel", -1, 2},
  };
  for (const Case& c : cases) {
    f.calls.clear();
    // Neither the fake's answer nor a default, so a result that is never written shows.
    int choice = -5;
    f.number = 3;
    EXPECT_EQ(req_system(&display_, "T", "B", c.buttons, c.icon, 1, &choice), ERR_NONE);
    ASSERT_EQ(f.calls.size(), 1u);
    EXPECT_EQ(f.calls[0].style, c.style) << (c.buttons ? c.buttons : "(none)");
    EXPECT_EQ(f.calls[0].window, window());
    // Tag 1 carries the argument just before the result pointer.
    Tags want{{1, 1}, {0, 0}};
    // Only a button set outside the standard ones needs its labels, so tag 2 appears together with
    // bit 16 and holds the caller's own pointer.
    if (c.style & 16) want = {{1, 1}, {2, text(c.buttons)}, {0, 0}};
    EXPECT_EQ(f.calls[0].tags, want) << (c.buttons ? c.buttons : "(none)");
    EXPECT_EQ(choice, 3);
  }
  // The player's own requester: no display, tag 1 is 0.
  f.calls.clear();
  int choice = 0;
  EXPECT_EQ(req_system(nullptr, "PantomimePlayer", "B", nullptr, 2, 0, &choice), ERR_NONE);
  EXPECT_EQ(f.calls[0].window, nullptr);
  EXPECT_EQ(f.calls[0].tags, (Tags{{1, 0}, {0, 0}}));
  EXPECT_EQ(f.calls[0].style, 1u | 0x80);
}

TEST_F(RequesterDispatch, TranslatedButtonSetsAreStandardToo)
{
  set_message_catalog_hook(translated);
  // With the catalog in place both the English and the translated pair are recognised, again
  // without regard to case.
  for (const char* buttons : {"OK|Cancel", "ja|nein"}) {
    f.calls.clear();
    int choice = 0;
    ASSERT_EQ(req_system(&display_, "T", "B", buttons, 0, 1, &choice), ERR_NONE);
    EXPECT_EQ(f.calls[0].style, 2u | 0x20) << buttons;
    // Tag 1 and the end: a recognised set sends no label text, which would be a third entry.
    EXPECT_EQ(f.calls[0].tags.size(), 2u) << buttons;
  }
}

TEST_F(RequesterDispatch, FileRequesterTagsAndPaths)
{
  // Three ways to say "all files". None of them sends a pattern tag (2), so the list goes from tag
  // 1 straight to the start folder (3) and start file (4).
  for (const char* pattern : {"", "*", "#?"}) {
    f.calls.clear();
    std::string folder;
    std::vector<std::string> names;
    EXPECT_EQ(req_file(&display_, "T", pattern, 0, "/start", "a.txt", 1, &folder, &names), ERR_NONE);
    EXPECT_TRUE(names.empty());  // the adapter gave no text: cancelled
    std::vector<uint32_t> kinds;
    for (const auto& t : f.calls[0].tags) kinds.push_back(t.first);
    EXPECT_EQ(kinds, (std::vector<uint32_t>{1, 3, 4, 0})) << pattern;
    EXPECT_STREQ(reinterpret_cast<const char*>(f.calls[0].tags[1].second), "/start");
  }
  // Cancelled requests gave no block, so there was nothing to hand back.
  EXPECT_TRUE(f.freed.empty());

  // Several paths come as zero-ended texts closed by an empty one. Each path takes 11 bytes, so
  // the array is 23 bytes long with the final zero.
  static const char kTwo[] = "pics/x.png\0pics/y.png\0";
  f.answer = kTwo;
  f.answer_size = sizeof kTwo;  // the array's own terminator is the empty one
  std::string folder;
  std::vector<std::string> names;
  f.calls.clear();
  ASSERT_EQ(req_file(&display_, "T", "png", 1, "", "", 1, &folder, &names), ERR_NONE);
  // The paths are split into the shared folder and the bare names.
  EXPECT_EQ(folder, "pics");
  EXPECT_EQ(names, (std::vector<std::string>{"x.png", "y.png"}));
  EXPECT_EQ(f.calls[0].style, 1u);
  // A real pattern does get its tag, right after tag 1.
  EXPECT_EQ(f.calls[0].tags[1].first, 2u);
  EXPECT_STREQ(reinterpret_cast<const char*>(f.calls[0].tags[1].second), "png");
  ASSERT_EQ(f.freed.size(), 1u);
  // The block itself must come back, with the kind that matches the request.
  EXPECT_EQ(f.freed[0], (std::pair<int, void*>{FREEREQ_FILE, f.given}));

  // A single choice: the one path; the save mode is 2.
  f.answer = "/home/u/new.pma";
  // Back to strlen, so the block ends after a single zero byte. Looking for the empty text that
  // closes a list would read past the block when only one path was asked for.
  f.answer_size = 0;
  ASSERT_EQ(req_file(&display_, "T", "pma", 2, "", "", 0, &folder, &names), ERR_NONE);
  EXPECT_EQ(folder, "/home/u");
  EXPECT_EQ(names, (std::vector<std::string>{"new.pma"}));
  EXPECT_EQ(f.calls.back().style, 2u);
  EXPECT_EQ(f.calls.back().tags[0], (std::pair<uint32_t, uint64_t>{1, 0}));
}

TEST_F(RequesterDispatch, StringFlagsPathAndListTags)
{
  // Types 1 to 4 give the flags 1, 2, 4 and 8, types 0 and 5 give none, and the password argument
  // adds 0x10. Type 3 with a password is 4 | 0x10 = 0x14.
  struct Case {
    int type, password;
    uint32_t flags;
  } cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 1, 0x14}, {4, 0, 8}, {5, 1, 0x10}};
  f.answer = "what the user typed in";
  for (const Case& c : cases) {
    std::string out;
    int entered = 0;
    ASSERT_EQ(req_string(&display_, "T", "B", "def", c.type, 12, c.password, 1, &out, &entered), ERR_NONE);
    EXPECT_EQ(f.calls.back().style, c.flags) << c.type;
    // The end tag is counted, so three tags carry data; tag 3 is the 12 passed to the call.
    EXPECT_EQ(f.calls.back().tags.size(), 4u);
    EXPECT_EQ(f.calls.back().tags[2], (std::pair<uint32_t, uint64_t>{3, 12}));
    EXPECT_EQ(out, "what the user typed in");
    EXPECT_EQ(entered, 1);
  }
  EXPECT_EQ(f.freed.back().first, FREEREQ_STRING);

  std::string path;
  int chosen = 0;
  f.answer = nullptr;
  // The 2 passed here reaches the adapter as a plain 1, unlike in the file requester, where mode 2
  // is passed on as it is.
  ASSERT_EQ(req_path(&display_, "T", 2, "/s", 1, &path, &chosen), ERR_NONE);
  EXPECT_EQ(chosen, 0);
  EXPECT_EQ(f.calls.back().style, 1u);

  int index = 0;
  f.number = 1;
  // A start entry of -1 means none is selected, so tag 2 is left out. It cannot be sent as 0,
  // which would name the first entry.
  ASSERT_EQ(req_list(&display_, "T", "B", {"a", "bc"}, -1, 1, &index), ERR_NONE);
  EXPECT_EQ(f.calls.back().tags, (Tags{{1, 1}, {0, 0}}));
  // The length is given because the expected text has zero bytes inside.
  EXPECT_EQ(f.choices, std::string("a\0bc\0\0", 7));
  EXPECT_EQ(index, 1);
  ASSERT_EQ(req_list(&display_, "T", "B", {"a", "bc"}, 1, 1, &index), ERR_NONE);
  EXPECT_EQ(f.calls.back().tags, (Tags{{1, 1}, {2, 1}, {0, 0}}));

  int colour = 0;
  f.number = 0x123456;
  // As in the list, -1 means no start value and drops tag 2; the next call shows that a given
  // colour is sent in it.
  ASSERT_EQ(req_color(&display_, "T", -1, 1, &colour), ERR_NONE);
  EXPECT_EQ(f.calls.back().tags, (Tags{{1, 1}, {0, 0}}));
  ASSERT_EQ(req_color(&display_, "T", 0xFF, 1, &colour), ERR_NONE);
  EXPECT_EQ(f.calls.back().tags, (Tags{{1, 1}, {2, 0xFF}, {0, 0}}));
  EXPECT_EQ(colour, 0x123456);
}

TEST_F(RequesterDispatch, FontTextAndFlags)
{
  // The answer is name, size and colour split by bars, with the colour in decimal: 16711680 is
  // 0xFF0000.
  f.answer = "Vera|24|16711680";
  f.font_flags = 0x80 | 0x1000;
  FontChoice c{"Start", 9, 80, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(req_font(&display_, "T", 1, &c), ERR_NONE);
  EXPECT_EQ(f.calls.back().tags.size(), 4u);  // the start name and size
  EXPECT_EQ(c.family, "Vera");
  EXPECT_EQ(c.size, 24);
  EXPECT_EQ(c.color, 0xFF0000);
  // Weight and slant come from the two flag bits set above, not from the text, and a heavier
  // weight leaves the bold switch at 0.
  EXPECT_EQ(c.weight, 200);
  EXPECT_EQ(c.slant, 100);
  EXPECT_EQ(c.bold, 0);
  EXPECT_EQ(f.freed.back(), (std::pair<int, void*>{FREEREQ_FONT, f.given}));

  // Missing parts keep their presets; nothing past the text is read.
  struct Case {
    const char* text;
    const char* family;
    uint32_t flags;
  } cases[] = {{"Vera", "Vera", 0x10000 | 0x20000 | 0x4000}, {"||", "", 0x400 | 0x8000}};
  // "Vera" has no bars at all and "||" has three empty parts. In both, size and colour stay at the
  // 0 they were preset to.
  for (const Case& k : cases) {
    f.answer = k.text;
    f.font_flags = k.flags;
    FontChoice d{"", 0, 80, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(req_font(&display_, "T", 1, &d), ERR_NONE);
    // An empty start name and a size of 0 send no tags of their own, which leaves tag 1 and the
    // end.
    EXPECT_EQ(f.calls.back().tags.size(), 2u);
    EXPECT_EQ(d.family, k.family);
    EXPECT_EQ(d.size, 0);
    EXPECT_EQ(d.color, 0);
    // Bit 0x400 sets the weight to 215; without a weight bit the preset 80 stays, even when the
    // bold switch is set.
    EXPECT_EQ(d.weight, k.flags & 0x400 ? 215 : 80);
    EXPECT_EQ(d.bold, (k.flags & 0x10000) ? 1 : 0);
    EXPECT_EQ(d.italic, (k.flags & 0x20000) ? 1 : 0);
    EXPECT_EQ(d.underline, (k.flags & 0x4000) ? 1 : 0);
    EXPECT_EQ(d.strikeout, (k.flags & 0x8000) ? 1 : 0);
  }
  // The name is cut at 255 bytes between characters.
  std::string long_name = std::string(254, 'n') + "\xc3\xa9|7";
  // The name is 254 letters and one two-byte character, 256 bytes in all. A cut at 255 would split
  // that character, so it is dropped whole and 254 bytes remain. The size after the bar is still
  // read as 7.
  f.answer = long_name.c_str();
  FontChoice e{"", 0, 80, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(req_font(&display_, "T", 1, &e), ERR_NONE);
  EXPECT_EQ(e.family, std::string(254, 'n'));
  EXPECT_EQ(e.size, 7);
}

TEST_F(RequesterDispatch, KindsWithoutTheirBitGoToThePlatform)
{
  // Installs the adapter for files alone, so the same set-up shows both routes.
  install(REQFLAG_FILE);
  int choice = 0;
  ASSERT_EQ(req_system(&display_, "T", "B", nullptr, 0, 1, &choice), ERR_NONE);
  EXPECT_EQ(choice, 7);
  // No button text reaches the platform's requester as "OK".
  EXPECT_EQ(f.builtin, (std::vector<std::string>{"system OK"}));
  EXPECT_TRUE(f.calls.empty());
  std::string folder;
  std::vector<std::string> names;
  ASSERT_EQ(req_file(&display_, "T", "#?", 0, "", "", 1, &folder, &names), ERR_NONE);
  // The file request did go to the adapter; the builtin log gained nothing to explain its one
  // call.
  EXPECT_EQ(f.calls.size(), 1u);

  requester_adapter_remove();
  // With the adapter gone, files reach the platform too, with pattern and mode unchanged.
  ASSERT_EQ(req_file(&display_, "T", "#?", 1, "", "", 1, &folder, &names), ERR_NONE);
  EXPECT_EQ(f.builtin.back(), "file #? 1");
  EXPECT_EQ(folder, "/b");
}

TEST_F(RequesterDispatch, AForeignAdapterIsNeverCalled)
{
  // The second argument marks the plugin as foreign. Its requests neither reach it nor fall back
  // to the platform: they succeed with the result of a cancelled requester.
  install(0xFE, 1);
  f.answer = "never handed out at all";
  // Set to something other than 0, like out and entered below, so the test shows the results are
  // reset and not just left alone.
  int choice = 5;
  EXPECT_EQ(req_system(&display_, "T", "B", "OK", 0, 1, &choice), ERR_NONE);
  EXPECT_EQ(choice, 0);
  std::string out = "x";
  int entered = 1;
  EXPECT_EQ(req_string(&display_, "T", "B", "", 0, 0, 0, 1, &out, &entered), ERR_NONE);
  EXPECT_EQ(out, "");
  EXPECT_EQ(entered, 0);
  FontChoice c{"Keep", 3, 80, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(req_font(&display_, "T", 1, &c), ERR_NONE);
  EXPECT_TRUE(f.calls.empty());
  EXPECT_TRUE(f.freed.empty());
  EXPECT_TRUE(f.builtin.empty());
}

TEST_F(RequesterDispatch, AFailedCopyStillHandsTheAnswerBack)
{
  // Each request below goes the same way: the adapter answers and makes new fail, the dispatch's
  // copy runs out of memory, and FreeRequest must still be called before the error is returned.
  f.fail_copy = true;
  f.answer = "a text too long for any small-string buffer";
  std::string out;
  int entered = 1;
  EXPECT_EQ(req_string(&display_, "T", "B", "", 0, 0, 0, 1, &out, &entered), ERR_MEM);
  EXPECT_EQ(entered, 0);
  ASSERT_EQ(f.freed.size(), 1u);
  EXPECT_EQ(f.freed[0], (std::pair<int, void*>{FREEREQ_STRING, f.given}));

  std::string folder;
  std::vector<std::string> names;
  // Folder and file name are both long, so the copy needs the heap for either part.
  f.answer = "/a folder of some length/and a file name of some length.txt";
  EXPECT_EQ(req_file(&display_, "T", "", 0, "", "", 1, &folder, &names), ERR_MEM);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(f.freed.back(), (std::pair<int, void*>{FREEREQ_FILE, f.given}));

  f.answer = "A family name longer than fifteen|12|0";
  FontChoice c{"", 0, 80, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(req_font(&display_, "T", 1, &c), ERR_MEM);
  EXPECT_EQ(f.freed.back(), (std::pair<int, void*>{FREEREQ_FONT, f.given}));
  // One block for each of the three requests: none is kept and none is handed back twice.
  EXPECT_EQ(f.freed.size(), 3u);
}

TEST_F(RequesterDispatch, InstallingTheAdapter)
{
  requester_adapter_remove();
  RequesterPlugin p{PLUGINCAPS_REQUESTERADAPTER, 0, kEntries};
  EXPECT_EQ(set_requester_adapter(nullptr, &p, REQFLAG_SYSTEM), ERR_SETADAPTER);  // outside the phase
  set_plugin_init_phase(1);
  // Capabilities that do not include the requester adapter are refused as wrong usage even inside
  // the phase.
  RequesterPlugin no_caps{0x2, 0, kEntries};
  EXPECT_EQ(set_requester_adapter(nullptr, &no_caps, REQFLAG_SYSTEM), ERR_WRONGUSAGE);
  // Exclusive: the next call tries to replace it and fails.
  EXPECT_EQ(set_requester_adapter(nullptr, &p, REQFLAG_SYSTEM | REQFLAG_EXCLUSIVE), ERR_NONE);
  EXPECT_EQ(set_requester_adapter(nullptr, &p, REQFLAG_FILE), ERR_SETADAPTER);  // an exclusive one stays
  set_plugin_init_phase(0);
  int choice = 0;
  ASSERT_EQ(req_system(&display_, "T", "B", "OK", 0, 1, &choice), ERR_NONE);
  // This shows that the refused call changed nothing. Had the adapter been put in again for files
  // alone, the system requester would have gone to the platform.
  EXPECT_EQ(f.calls.size(), 1u);
}

}  // namespace
