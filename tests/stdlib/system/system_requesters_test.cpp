// The requester commands against a scripted requester table: what the
// commands hand the requester (start folders, cut defaults, items) and what
// they make of its answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/auxlib/auxlib.h"
#include "core/error/error.h"
#include "core/objects/object_registry.h"
#include "core/runtime/library_registry.h"
#include "core/runtime/runtime_tags.h"
#include "platform/requesters.h"
#include "stdlib/system/system_library.h"
#include "tlc.h"

namespace {

// What the scripted requester saw and what it answers next.
struct Script {
  // One start field serves the path, string and font requesters, so a check on it refers to
  // whichever of them ran last.
  std::string folder, file, start, body;
  std::vector<std::string> items;
  // The active field holds the list's preselected entry or the colour requester's start colour.
  int active = 0, mode = 0, maxlen = 0;
  std::string answer_folder = "/data";
  std::vector<std::string> answer_names = {"a.txt", "b.txt"};
  std::string answer_text = "typed";
  int answer_index = 1;
  ErrorCode answer_code = ERR_NONE;
  // The colour 0x123456 is 1193046 in decimal, the form in which the script prints it.
  FontChoice font_answer{"Family", 14, 40, 100, 1, 0, 0x123456, 0, 1};
} g;

ErrorCode scripted_system(const char*, const char* body, const char*, int, int* choice)
{
  g.body = body;
  *choice = g.answer_index;
  return g.answer_code;
}
ErrorCode scripted_file(const char*, const char*, int mode, const char* folder, const char* file, std::string* out,
                        std::vector<std::string>* names)
{
  g.mode = mode;
  g.folder = folder;
  g.file = file;
  *out = g.answer_folder;
  *names = g.answer_names;
  return g.answer_code;
}
ErrorCode scripted_path(const char*, int, const char* start, std::string* out, int* chosen)
{
  g.start = start;
  *out = g.answer_folder;
  *chosen = 1;
  return g.answer_code;
}
ErrorCode scripted_string(const char*, const char*, const char* start, int, int maxlen, int, std::string* out,
                          int* entered)
{
  g.start = start;
  g.maxlen = maxlen;
  *out = g.answer_text;
  *entered = 1;
  return g.answer_code;
}
ErrorCode scripted_list(const char*, const char*, const std::vector<std::string>& items, int active, int* chosen)
{
  g.items = items;
  g.active = active;
  *chosen = g.answer_index;
  return g.answer_code;
}
ErrorCode scripted_font(const char*, FontChoice* c)
{
  // The incoming family is recorded before the answer overwrites the same struct.
  g.start = c->family;
  *c = g.font_answer;
  return g.answer_code;
}
ErrorCode scripted_color(const char*, int start, int* out)
{
  g.active = start;
  *out = 0x00FF00;
  return g.answer_code;
}

// Gives each test a new machine with the system library opened and the requester table pointing at
// the scripted functions. Tests set answers in g, execute a script with run, then check g for what
// the requester was given and text for what the script got.
class ScriptedRequesters : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // Puts the default answers back, since tests change g freely.
    g = Script{};
    // The entries are matched by position, so their order has to follow the members of
    // RequesterOps.
    requester_ops() = RequesterOps{scripted_system, scripted_file,  scripted_path, scripted_string,
                                   scripted_list,   scripted_font, scripted_color};
    runtime_tags_reset();
    err_set_stop_flag(0);
    s = vm_open();
    ASSERT_NE(s, nullptr);
    vm_push_value(s, VM_GLOBALS_INDEX);
    ASSERT_EQ(system_library_open(s), 0);
    // Clears the globals table pushed above and whatever opening the library left on the stack.
    vm_set_top(s, 0);
  }
  void TearDown() override
  {
    // The library's cleanup takes the machine as its argument, so it has to run before vm_close.
    system_free_all(s);
    vm_close(s);
    library_registry_free();
    obj_registry_free();
    // The table is process-wide; without this, code running after the test would still reach the
    // scripted functions.
    requester_ops_reset();
    err_set_stop_flag(0);
  }

  // Compiles the source in memory, loads the chunk and calls it, returning the error code, or -1
  // when compiling failed. Globals stay in the machine between runs, which is how text can read
  // results afterwards.
  int run(const std::string& source)
  {
    std::vector<uint8_t> chunk;
    std::string error;
    if (!tlc_compile_chunk(source, "test.tl", chunk, error)) {
      ADD_FAILURE() << error;
      return -1;
    }
    struct Input {
      const std::vector<uint8_t>* bytes;
      bool done;
    } in{&chunk, false};
    // Hands over the whole chunk on the first call, then a null pointer with size 0 to mark the
    // end. It captures nothing, so it converts to the plain function pointer the loader takes.
    auto reader = [](VmState*, void* user, size_t* size) -> const char* {
      auto* i = static_cast<Input*>(user);
      *size = i->done ? 0 : i->bytes->size();
      const char* p = i->done ? nullptr : reinterpret_cast<const char*>(i->bytes->data());
      i->done = true;
      return p;
    };
    // A stop flag set during an earlier run must not carry over into this one.
    err_set_stop_flag(0);
    int code = vm_load(s, reader, &in, "test.tl");
    if (!code) code = vm_pcall(s, 0, 0, 0);
    vm_set_top(s, 0);
    return code;
  }
  // Looks up a global by name and returns it as text, numbers included. Other types, such as an
  // unset global, give "", so an expected "" does not prove that the script set a string.
  std::string text(const char* global)
  {
    vm_push_string(s, global);
    vm_get_table(s, VM_GLOBALS_INDEX);
    // The length is passed along so that a zero byte inside the string does not cut it short.
    std::string t = vm_type(s, -1) == VM_TSTRING || vm_type(s, -1) == VM_TNUMBER
                        ? std::string(vm_to_string(s, -1), vm_strlen(s, -1))
                        : "";
    vm_set_top(s, -2);
    return t;
  }

  VmState* s = nullptr;
};

TEST_F(ScriptedRequesters, FileRequestsRememberTheFirstFile)
{
  // With multiple selection the result is a list closed by an empty string: two files make three
  // items, hence the "||3" at the end.
  ASSERT_EQ(run("local l = FileRequest('t', '*.txt', 1)\nr = Concat(l, '|') .. '|' .. ListItems(l)\n"), 0);
  EXPECT_EQ(text("r"), "/data/a.txt|/data/b.txt||3");
  EXPECT_EQ(g.mode, 1);
  EXPECT_EQ(g.folder, "");
  // The next requester without a start begins at the first file chosen.
  g.answer_names = {"c.txt"};
  // The requester sees mode 2 only; the 65536 part is kept from it.
  ASSERT_EQ(run("r = FileRequest('t', '', 2 + 65536)\n"), 0);
  EXPECT_EQ(text("r"), "/data/c.txt");
  EXPECT_EQ(g.mode, 2);
  // The remembered path "/data/a.txt" comes from the first of the two files and is handed over
  // split into folder and file name.
  EXPECT_EQ(g.folder, "/data");
  EXPECT_EQ(g.file, "a.txt");
  // A given start wins.
  ASSERT_EQ(run("r = FileRequest('t', '', 0, '/given')\n"), 0);
  EXPECT_EQ(g.folder, "/given");
  EXPECT_EQ(g.file, "");
  // With no names in the answer the script gets an empty string, not the folder.
  g.answer_names.clear();
  ASSERT_EQ(run("r = FileRequest('t') .. '|'\n"), 0);
  EXPECT_EQ(text("r"), "|");
}

TEST_F(ScriptedRequesters, PathsStringsListsFontsColours)
{
  g.answer_folder = "/chosen";
  // The second request names no folder, so it starts at the first one's answer.
  ASSERT_EQ(run("a = PathRequest('t')\nb = PathRequest('t', 2)\n"), 0);
  EXPECT_EQ(text("a"), "/chosen");
  EXPECT_EQ(g.start, "/chosen") << "the folder chosen last";
  ASSERT_EQ(run("local t, ok = StringRequest('t', 'b', 'abcdef', 0, 3)\nr = t .. ok\n"), 0);
  // The limit of 3 cuts the default text "abcdef" to "abc". The answer "typed" is longer than 3
  // and still comes back whole: the command relies on the requester to enforce the limit.
  EXPECT_EQ(g.start, "abc");
  EXPECT_EQ(g.maxlen, 3);
  EXPECT_EQ(text("r"), "typed1");
  ASSERT_EQ(run("r = ListRequest('t', 'b', {'one', '', 'three'}, 99)\n"), 0);
  // An empty item is shown as a single blank, so the entries keep their positions.
  EXPECT_EQ(g.items, (std::vector<std::string>{"one", " ", "three"}));
  // Entry 99 lies outside the three items and becomes -1, no preselection; a valid index, as
  // below, is passed unchanged.
  EXPECT_EQ(g.active, -1);
  EXPECT_EQ(text("r"), "1");
  ASSERT_EQ(run("r = ListRequest('t', 'b', {'one', 'two'}, 1)\n"), 0);
  EXPECT_EQ(g.active, 1);
  ASSERT_EQ(run("local f = FontRequest('', 'Start', 9)\n"
                "r = f.name .. '|' .. f.family .. '|' .. f.size .. '|' .. f.weight .. '|' .. f.slant .. '|' .. f.underline .. '|' .. f.italic .. '|' .. f.bold .. '|' .. f.color\n"),
            0);
  EXPECT_EQ(g.start, "Start");
  // The full name is the family followed by words for weight and slant: 40 adds the four light
  // spellings and 100 adds "Italic". Weight 80 with slant 0 adds nothing, while 210 and 110 add
  // "Heavy Black Oblique".
  EXPECT_EQ(text("r"), "Family Extralight Extra-light Ultralight Ultra-light Italic|Family|14|40|100|1|1|0|1193046");
  g.font_answer = FontChoice{"Plain", 10, 80, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(run("r = FontRequest('t').name\n"), 0);
  EXPECT_EQ(text("r"), "Plain");
  g.font_answer = FontChoice{"Heavy", 10, 210, 110, 0, 0, 0, 1, 1};
  ASSERT_EQ(run("r = FontRequest('t').name\n"), 0);
  EXPECT_EQ(text("r"), "Heavy Heavy Black Oblique");
  ASSERT_EQ(run("r = ColorRequest('t', 0xFF)\n"), 0);
  EXPECT_EQ(g.active, 0xFF);
  // The scripted answer 0x00FF00 is 65280 in decimal.
  EXPECT_EQ(text("r"), "65280");
}

TEST_F(ScriptedRequesters, RequesterErrors)
{
  // A quit request while the requester is open is no failure of its own.
  g.answer_code = ERR_USERABORT;
  g.answer_index = 0;
  // The abort code is swallowed and the script goes on with the choice 0, whereas ERR_MEM below
  // ends the script with that code.
  ASSERT_EQ(run("r = SystemRequest('t', 'Message', 'OK')\n"), 0);
  EXPECT_EQ(text("r"), "0");
  EXPECT_EQ(g.body, "Message");
  // Any other error of the requester is the command's.
  g.answer_code = ERR_MEM;
  EXPECT_EQ(run("SystemRequest('t', 'b', 'OK')\n"), ERR_MEM);
  EXPECT_EQ(run("FileRequest('t')\n"), ERR_MEM);
  EXPECT_EQ(run("ColorRequest('t')\n"), ERR_MEM);
}

}  // namespace
