// A requester of the dialog helper on the script thread while the main loop
// runs: the loop's passes go on (GUI requests, window events), a quit ends
// the helper's wait at once, and the helper is ended and reaped, no child
// left behind.
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "core/error/error.h"
#include "core/events/event_hooks.h"
#include "core/events/event_queue.h"
#include "core/events/line_hook.h"
#include "player/main_loop.h"
#include "core/vm/vm.h"
#include "platform/gui_request.h"
#include "platform/loop.h"
#include "platform/requesters.h"
#include "platform/sdl/sdl_loop.h"
#include "support/run_in_folder.h"

namespace fs = std::filesystem;

namespace {

// Raised on the main thread by the pump and read by the driver thread, hence atomic.
std::atomic<int> g_events_seen{0};
Uint32 g_event_type = 0;

void procedure(const SDL_Event* e)
{
  if (e->type == g_event_type) g_events_seen.fetch_add(1);
}

int32_t count_call(void* arg)
{
  static_cast<std::atomic<int>*>(arg)->fetch_add(1);
  return 1;
}

// The starting values differ from the expected ones, so a requester that never ran cannot pass.
struct Script {
  ErrorCode code = ERR_NONE;
  int entered = -1;
  std::chrono::steady_clock::time_point returned;
};

class RequesterLoop : public pm_test::FolderTest {
 protected:
  RequesterLoop() : FolderTest("pm_reqloop") {}
  void SetUp() override
  {
    FolderTest::SetUp();
    fs::create_directories(dir_ / "bin");
    // The shell writes its own process id, and exec keeps that id, so the file names the very
    // child to be reaped. Sleep has an absolute path because PATH will hold just the bin folder.
    pm_test::spit(dir_ / "bin" / "yad", "#!/bin/sh\necho $$ > '" + (dir_ / "pid").string() + "'\nexec /bin/sleep 30\n");
    fs::permissions(dir_ / "bin" / "yad", fs::perms::owner_all);
    listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = (dir_ / "wayland-test").string();
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Nothing accepts here; the backlog alone lets a client's connect succeed.
    ASSERT_EQ(listen(listener_, 8), 0);
    const char* path_var = getenv("PATH");
    // Copied, since setenv may invalidate the pointer from getenv.
    saved_path_ = path_var ? path_var : "";
    setenv("PATH", (dir_ / "bin").c_str(), 1);
    setenv("WAYLAND_DISPLAY", path.c_str(), 1);

    err_set_stop_flag(0);
    event_hooks_reset();
    ASSERT_EQ(platform_init(), ERR_NONE) << platform_last_error();
    sdl_set_window_procedure(procedure);
    g_event_type = SDL_RegisterEvents(1);
    event_queue_init();
    vm_ = vm_open();
    ASSERT_NE(vm_, nullptr);
  }
  void TearDown() override
  {
    // TearDown also runs after a failed assertion in SetUp, when vm_ may still be null.
    if (vm_) vm_close(vm_);
    event_queue_shutdown();
    sdl_set_window_procedure(nullptr);
    platform_shutdown();
    requester_ops_reset();
    event_hooks_reset();
    quit_request_take();
    err_set_stop_flag(0);
    setenv("PATH", saved_path_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    if (listener_ >= 0) close(listener_);
    FolderTest::TearDown();
  }

  VmState* vm_ = nullptr;
  int listener_ = -1;
  std::string saved_path_;
};

TEST_F(RequesterLoop, TheLoopRunsOnAndAQuitEndsTheHelper)
{
  Script script;
  vm_push_light_userdata(vm_, &script);
  vm_push_native_closure(vm_, [](VmState* s) {
    auto* sc = static_cast<Script*>(vm_to_userdata(s, vm_upvalue_index(1)));
    std::string out;
    // Blocks the script thread until the helper ends. Its code travels through the Script record,
    // as the function itself returns 0 and the loop reports ERR_NONE.
    sc->code = requester_ops().string("t", "b", "", 0, 0, 0, &out, &sc->entered);
    sc->returned = std::chrono::steady_clock::now();
    return 0;
  }, 1);

  std::atomic<int> calls{0};
  pid_t helper = 0;
  std::chrono::steady_clock::time_point asked;
  // run_main_loop occupies the main thread until the script ends, so the requests and the quit
  // come from another thread.
  std::thread driver([&] {
    // With this limit a helper that never starts fails the check on its id instead of hanging the
    // test.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(dir_ / "pid") && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The redirection creates the file before echo fills it; the pause lets the id arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    helper = std::atoi(pm_test::slurp(dir_ / "pid").c_str());
    // The main thread serves requests and pumps events meanwhile.
    for (int i = 0; i < 5; i++) {
      gui_call(count_call, &calls);
      SDL_Event e{};
      e.type = g_event_type;
      SDL_PushEvent(&e);
      // An SDL event alone does not wake a loop that has no window and sleeps on its inbox.
      inbox_post(INBOX_WAKE);
    }
    auto seen_until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The quit ends the script and with it the loop, so the events are counted first.
    while (g_events_seen.load() < 5 && std::chrono::steady_clock::now() < seen_until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    asked = std::chrono::steady_clock::now();
    quit_request_post();
  });
  EXPECT_EQ(run_main_loop(vm_), ERR_NONE);
  // The driver writes helper and asked without a lock; they may be read only after the join.
  driver.join();

  EXPECT_EQ(calls.load(), 5);
  EXPECT_EQ(g_events_seen.load(), 5);
  EXPECT_EQ(script.code, ERR_USERABORT);
  EXPECT_EQ(script.entered, 0);
  // The helper would sleep for 30 seconds, so a return within 3 must come from the quit.
  EXPECT_LT(script.returned - asked, std::chrono::seconds(3));
  // Zero would make waitpid and kill below address the whole process group.
  ASSERT_GT(helper, 0);
  errno = 0;
  // A result of 0 would mean a child still running, its own id one that nobody had reaped; -1 with
  // ECHILD means it is already gone.
  EXPECT_EQ(waitpid(helper, nullptr, WNOHANG), -1) << "the helper is reaped";
  EXPECT_EQ(errno, ECHILD);
  EXPECT_NE(kill(helper, 0), 0) << "no child left";
  // The request is still there for the script's next line.
  EXPECT_EQ(quit_request_take(), 1);
}

}  // namespace
