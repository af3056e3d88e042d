/*
 * Opens the script libraries on a fresh machine, calls the first commands by their global names
 * and runs small native functions as the script under the main loop. The open function of a
 * library can be overridden by name, which lets a test make one fail or leave one out. Overrides,
 * the library registry and the event queue outlive a single machine, so the fixture or the test
 * itself has to reset them.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/applet/applet_state.h"
#include "core/auxlib/auxlib.h"
#include "core/events/event_queue.h"
#include "core/runtime/library_registry.h"
#include "core/runtime/run_records.h"
#include "player/first_commands.h"
#include "player/library_table.h"
#include "player/main_loop.h"
#include "player/startup.h"
#include "base/mem.h"
#include "core/vm/vm.h"
#include "platform/thread.h"

namespace {

class Startup : public ::testing::Test {
protected:
  void SetUp() override
  {
    startup_state_reset();
    vm_ = vm_open();
    ASSERT_NE(vm_, nullptr);
    o_ = static_cast<RunOptions*>(mem_alloc(sizeof(RunOptions), 1));
    a_ = static_cast<AppletRecord*>(mem_alloc(sizeof(AppletRecord), 1));
  }
  void TearDown() override
  {
    // Null takes an override away again; one left in place would reach the next test.
    for (const LibraryEntry* e = kLibraryTable; e->name; e++) library_table_override(e->name, nullptr);
    library_registry_free();
    // The machine refers to both records, as get_applet_record shows, so it is closed before they
    // are freed.
    vm_close(vm_);
    mem_free(o_);
    mem_free(a_);
  }
  // Calls global name with the values already pushed after it.
  ErrorCode call(const char* name, int nargs)
  {
    vm_push_string(vm_, name);
    vm_get_table(vm_, VM_GLOBALS_INDEX);
    // Moves the function below its arguments, where the call expects it: with one argument the
    // index is -2, with none it is -1 and nothing moves.
    vm_insert(vm_, -1 - nargs);
    return vm_pcall(vm_, nargs, 1, 0);
  }
  VmState* vm_ = nullptr;
  RunOptions* o_ = nullptr;
  AppletRecord* a_ = nullptr;
};

std::vector<std::string> g_opened;
ErrorCode record_open(VmState*)
{
  g_opened.push_back("opened");
  return ERR_NONE;
}
ErrorCode failing_open(VmState*) { return ERR_MEM; }

TEST_F(Startup, LibrariesOpenInTheFixedOrder)
{
  ASSERT_EQ(open_script_libraries(vm_, o_, a_), ERR_NONE);
  std::vector<std::string> names;
  // The registry lists the libraries in the order they were opened, so comparing the names checks
  // order and completeness together.
  for (const LibraryRegistryNode* n = library_registry_first(); n; n = n->next) names.push_back(n->name);
  std::vector<std::string> want = {"string", "math", "graphics", "draw", "moveobject", "dos", "event",
                                   "system", "layers", "text", "anim", "display", "sound", "brush",
                                   "bgpic", "transitionfx", "sprite", "memblock", "vectorgraphics",
                                   "network", "video"};
  EXPECT_EQ(names, want);
  EXPECT_EQ(get_applet_record(vm_), a_);
  EXPECT_EQ(get_clargs_record(vm_), o_);
  EXPECT_STREQ(command_canonical_name("debugprintnr"), "DebugPrintNR");
}

TEST_F(Startup, AFailingLibraryStopsStartUp)
{
  g_opened.clear();
  // The dos library comes directly before event in the fixed order, so event would be the next to
  // open and leave its mark in g_opened.
  library_table_override("dos", failing_open);
  library_table_override("event", record_open);
  EXPECT_EQ(open_script_libraries(vm_, o_, a_), ERR_MEM);
  EXPECT_TRUE(g_opened.empty());  // nothing after the failing library opened
}

// The commands become globals when the libraries open, so that comes first.
TEST_F(Startup, FirstCommands)
{
  ASSERT_EQ(open_script_libraries(vm_, o_, a_), ERR_NONE);
  struct Case {
    void (*push)(VmState*);
    const char* text;
  } cases[] = {
      {[](VmState* v) { vm_push_nil(v); }, "Nil"},
      {[](VmState* v) { vm_push_boolean(v, 1); }, "true"},
      {[](VmState* v) { vm_push_number(v, 0.1); }, "0.1"},
      {[](VmState* v) { vm_push_number(v, 1e15); }, "1e+15"},
      {[](VmState* v) { vm_push_string(v, "as is"); }, "as is"},
  };
  for (const Case& c : cases) {
    c.push(vm_);
    ASSERT_EQ(call("tostring", 1), ERR_NONE);
    EXPECT_STREQ(vm_to_string(vm_, -1), c.text);
    vm_set_top(vm_, 0);
  }
  vm_new_table(vm_);
  ASSERT_EQ(call("tostring", 1), ERR_NONE);
  // Tests for a prefix, as the rest of the text differs from table to table.
  EXPECT_EQ(std::string(vm_to_string(vm_, -1)).rfind("Table: ", 0), 0u);
  vm_set_top(vm_, 0);
  // A __tostring metamethod has the last word.
  vm_new_table(vm_);
  // The second table becomes the metatable. Key and closure go on top of it, which puts it at -3
  // for the raw set; that pops both, and setting the metatable pops it too, so the first table
  // remains as the argument.
  vm_new_table(vm_);
  vm_push_string(vm_, "__tostring");
  vm_push_native_closure(vm_, [](VmState* v) {
    vm_push_string(v, "custom");
    return 1;
  }, 0);
  vm_raw_set(vm_, -3);
  vm_set_metatable(vm_, -2);
  ASSERT_EQ(call("tostring", 1), ERR_NONE);
  EXPECT_STREQ(vm_to_string(vm_, -1), "custom");
  vm_set_top(vm_, 0);
  EXPECT_EQ(call("debugprint", 0), ERR_MISSINGPARAMTR);
  vm_set_top(vm_, 0);
  vm_push_number(vm_, 5);
  // The end command stops the script through an error code, and its argument is kept for
  // end_value.
  EXPECT_EQ(call("end", 1), ERR_USERABORT);
  EXPECT_EQ(end_value(), 5);
}

// Stores its thread id through the upvalue for the test to compare after the loop has returned.
int wake_and_wait(VmState* vm)
{
  // The script runs on its own thread and waits for passes of the loop.
  static_cast<std::thread::id*>(vm_to_userdata(vm, vm_upvalue_index(1)))[0] = std::this_thread::get_id();
  for (int i = 0; i < 3; i++) {
    // Asks for a pass at once, so that the wait need not run to its limit of 2000 ms.
    wake_event_loop();
    wait_event_loop_iteration(2000);
  }
  return 0;
}
int fail_in_script(VmState*) { return ERR_WRONGUSAGE; }

TEST_F(Startup, MainLoopRunsTheScriptOnItsOwnThread)
{
  std::thread::id script_thread;
  vm_push_light_userdata(vm_, &script_thread);
  vm_push_native_closure(vm_, wake_and_wait, 1);
  EXPECT_EQ(run_main_loop(vm_), ERR_NONE);
  // A default id belongs to no thread, so this shows that the script ran at all; the next check
  // shows that it ran elsewhere.
  EXPECT_NE(script_thread, std::thread::id());
  EXPECT_NE(script_thread, std::this_thread::get_id());
  EXPECT_EQ(main_loop_running(), 0);
  // The same machine can go through the loop a second time, and the script's error code becomes
  // the loop's result.
  vm_push_native_closure(vm_, fail_in_script, 0);
  EXPECT_EQ(run_main_loop(vm_), ERR_WRONGUSAGE);
}

TEST_F(Startup, TheEventQueueExistsBeforeTheLibrariesOpen)
{
  // A queue left open would accept the post below whether or not parse_arguments had made one.
  event_queue_shutdown();  // whatever an earlier test opened
  library_table_override("event", record_open);  // no event library to make it
  char prog[] = "pantomime", quiet[] = "-QUIET", script[] = "nowhere.pma";
  char* argv[] = {prog, quiet, script};
  ASSERT_EQ(parse_arguments(vm_, o_, a_, 3, argv), ERR_NONE);
  EXPECT_EQ(event_post(nullptr, RAW_QUIT, 0, 0, 0, nullptr), 1);
  event_queue_shutdown();
  // The same post fails once the queue is closed, which proves that the 1 above came from an open
  // queue.
  EXPECT_EQ(event_post(nullptr, RAW_QUIT, 0, 0, 0, nullptr), 0);
}

TEST_F(Startup, BannerNamesLinux)
{
  // Just the beginning is compared; more text may follow.
  EXPECT_EQ(std::string(startup_banner_line()).rfind("PantomimePlayer 7.1 [Linux] [64-bit]", 0), 0u);
}

}  // namespace
