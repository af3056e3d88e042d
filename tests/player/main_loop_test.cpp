// The main loop with the platform started (SDL's dummy drivers): a C
// function as the main chunk runs on the script thread, GUI requests run on
// the main thread, passes pump window events into the window procedure and
// run the per-display step, and a fake display adapter runs the script on
// the main thread.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "core/error/error.h"
#include "core/events/event_display.h"
#include "core/events/event_hooks.h"
#include "core/events/event_queue.h"
#include "core/events/line_hook.h"
#include "core/events/window_state.h"
#include "player/main_loop.h"
#include "core/vm/vm.h"
#include "core/vm/vm_debug_access.h"
#include "platform/display_window.h"
#include "platform/gui_request.h"
#include "platform/inbox.h"
#include "platform/loop.h"
#include "platform/sdl/sdl_loop.h"
#include "platform/thread.h"

namespace {

using ThreadId = std::thread::id;

std::vector<Uint32> g_seen;  // main thread: what the window procedure got
std::mutex g_seen_lock;
std::atomic<int> g_procedure_ms{0};

void procedure(const SDL_Event* e)
{
  // The pump holds the display-state lock while the procedure runs.
  if (int ms = g_procedure_ms.load()) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  std::lock_guard<std::mutex> hold(g_seen_lock);
  g_seen.push_back(e->type);
}

size_t seen_count(Uint32 type)
{
  std::lock_guard<std::mutex> hold(g_seen_lock);
  size_t n = 0;
  for (Uint32 t : g_seen) n += t == type;
  return n;
}

int32_t record_thread(void* arg)
{
  *static_cast<ThreadId*>(arg) = std::this_thread::get_id();
  return 1;
}

int32_t nested_on_main(void* arg)
{
  auto* ids = static_cast<ThreadId*>(arg);
  ids[0] = std::this_thread::get_id();
  gui_call(record_thread, &ids[1]);  // runs directly: the main thread is the server
  return 2;
}

// An event type of the test's own (the loop's wake-ups have another).
Uint32 g_test_event = 0;
void push_user_event()
{
  SDL_Event e{};
  e.type = g_test_event;
  SDL_PushEvent(&e);
}

class MainLoop : public ::testing::Test {
 protected:
  void SetUp() override
  {
    err_set_stop_flag(0);
    event_hooks_reset();
    ASSERT_EQ(platform_init(), ERR_NONE) << platform_last_error();
    sdl_set_window_procedure(procedure);
    g_test_event = SDL_RegisterEvents(1);
    event_queue_init();
    {
      std::lock_guard<std::mutex> hold(g_seen_lock);
      g_seen.clear();
    }
    g_procedure_ms.store(0);
    vm_ = vm_open();
    ASSERT_NE(vm_, nullptr);
    main_thread_ = std::this_thread::get_id();
  }
  void TearDown() override
  {
    if (display_.window) {
      event_display_unregister(&display_);
      window_record_free(&display_);
    }
    display_window_ops() = DisplayWindowOps{};
    event_queue_shutdown();
    vm_close(vm_);
    sdl_set_window_procedure(nullptr);
    platform_shutdown();
    event_hooks_reset();
    quit_request_take();
    err_set_stop_flag(0);
  }
  // A display with a window record in the display list.
  DisplayWindow* add_display()
  {
    event_display_init(&display_, 1);
    window_record_create(vm_, &display_);
    event_display_register(&display_);
    return display_.window;
  }
  // The script: fn with one light userdata upvalue.
  ErrorCode run(VmNativeFunction fn, void* data)
  {
    vm_push_light_userdata(vm_, data);
    vm_push_native_closure(vm_, fn, 1);
    return run_main_loop(vm_);
  }
  template <typename T>
  static T* data_of(VmState* s)
  {
    return static_cast<T*>(vm_to_userdata(s, vm_upvalue_index(1)));
  }

  VmState* vm_ = nullptr;
  EventDisplay display_{};
  ThreadId main_thread_;
};

struct ThreadIds {
  ThreadId script, op, nested_outer, nested_inner, other_requester;
};

TEST_F(MainLoop, RequestsRunOnTheMainThreadAndNestedOnesDirectly)
{
  ThreadIds ids;
  ASSERT_EQ(run([](VmState* s) {
              auto* ids = data_of<ThreadIds>(s);
              ids->script = std::this_thread::get_id();
              gui_call(record_thread, &ids->op);
              ThreadId nested[2];
              gui_call(nested_on_main, nested);
              ids->nested_outer = nested[0];
              ids->nested_inner = nested[1];
              // A second requester beside the script.
              std::thread other([ids] { gui_call(record_thread, &ids->other_requester); });
              other.join();
              return 0;
            }, &ids),
            ERR_NONE);
  EXPECT_NE(ids.script, main_thread_);
  EXPECT_EQ(ids.op, main_thread_);
  EXPECT_EQ(ids.nested_outer, main_thread_);
  EXPECT_EQ(ids.nested_inner, main_thread_);
  EXPECT_EQ(ids.other_requester, main_thread_);
  EXPECT_EQ(main_loop_running(), 0);
  // After the loop a request runs on its own thread.
  ThreadId after, caller;
  std::thread late([&] {
    caller = std::this_thread::get_id();
    gui_call(record_thread, &after);
  });
  late.join();
  EXPECT_EQ(after, caller);
  EXPECT_FALSE(platform_subsystem_running(PLATFORM_VIDEO)) << "no window, no video";
}

TEST_F(MainLoop, TheScriptsResultIsTheLoops)
{
  EXPECT_EQ(run([](VmState*) { return static_cast<int>(ERR_WRONGUSAGE); }, nullptr), ERR_WRONGUSAGE);
  EXPECT_EQ(run([](VmState*) { return 0; }, nullptr), ERR_NONE);
}

TEST_F(MainLoop, APassThatSeesTheScriptEndAndAnotherFlagStillPumps)
{
  DisplayWindow* w = add_display();
  push_user_event();
  {
    std::lock_guard<std::mutex> hold(display_state_lock());
    w->moved = 1;
    w->pending = WINDOW_PENDING_POSITION;
  }
  inbox_clear();
  inbox_post(INBOX_REQUEST);
  inbox_post(INBOX_SCRIPT_END);
  InboxTake take;
  EXPECT_TRUE(main_loop_pass(take, true));
  EXPECT_EQ(take.slots, (1u << INBOX_REQUEST) | (1u << INBOX_SCRIPT_END));
  EXPECT_EQ(seen_count(g_test_event), 1u);
  EXPECT_EQ(event_queue_count(), 1) << "the move event of the per-display step";
  EXPECT_EQ(w->moved, 0);
}

TEST_F(MainLoop, APassAsksTheLineHookOnlyWhenItChangedSomething)
{
  DisplayWindow* w = add_display();
  InboxTake take;
  vm_hook_request_done();
  inbox_post(INBOX_WAKE);
  main_loop_pass(take, true);
  EXPECT_FALSE(vm_hook_requested()) << "nothing changed: the script traces no lines";
  {
    std::lock_guard<std::mutex> hold(display_state_lock());
    w->pending = WINDOW_PENDING_KEYS;  // as the window procedure leaves a key
  }
  inbox_post(INBOX_WAKE);
  main_loop_pass(take, true);
  EXPECT_TRUE(vm_hook_requested());
  vm_hook_request_done();
  push_user_event();  // a window event that the procedure handled
  inbox_post(INBOX_WAKE);
  {
    std::lock_guard<std::mutex> hold(display_state_lock());
    w->pending = 0;
  }
  main_loop_pass(take, true);
  EXPECT_TRUE(vm_hook_requested());
  vm_hook_request_done();
}

TEST_F(MainLoop, TheEndingScriptsLastEventsArePumped)
{
  // Without a window the loop sleeps on its inbox; the script's SDL event
  // posts nothing there, so only the pass that sees the end can pump it.
  ASSERT_EQ(run([](VmState*) {
              push_user_event();
              return 0;
            }, nullptr),
            ERR_NONE);
  EXPECT_EQ(seen_count(g_test_event), 1u);
}

SDL_Window* g_window = nullptr;
int32_t open_window_on_main(void*)
{
  if (!platform_subsystem_start(PLATFORM_VIDEO)) return 0;
  g_window = SDL_CreateWindow("loop", 0, 0, 32, 32, SDL_WINDOW_HIDDEN);
  if (g_window) sdl_window_count_add(1);
  return g_window != nullptr;
}
int32_t close_window_on_main(void*)
{
  SDL_DestroyWindow(g_window);
  sdl_window_count_add(-1);
  g_window = nullptr;
  return 0;
}

TEST_F(MainLoop, WithAWindowAnIdleLoopWakesNobody)
{
  struct Times {
    int opened = 0;
    double idle_ms = 0, woken_ms = 0;
  } t;
  ASSERT_EQ(run([](VmState* s) {
              auto* t = data_of<Times>(s);
              t->opened = gui_call(open_window_on_main, nullptr);
              wait_event_loop_iteration(1000);  // the pass that served the request
              using Clock = std::chrono::steady_clock;
              // The new window's own first events (shown, exposed, focus) may arrive over
              // the next passes and wake the script; once they are through, passes still
              // run every 20 ms, yet none wakes a 150 ms wait.
              auto start = Clock::now();
              const auto deadline = start + std::chrono::seconds(3);
              do {
                start = Clock::now();
                wait_event_loop_iteration(150);
                t->idle_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
              } while (t->idle_ms < 140.0 && Clock::now() < deadline);
              start = Clock::now();
              wake_event_loop();
              wait_event_loop_iteration(1000);
              t->woken_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
              gui_call(close_window_on_main, nullptr);
              return 0;
            }, &t),
            ERR_NONE);
  ASSERT_EQ(t.opened, 1) << platform_last_error();
  EXPECT_GE(t.idle_ms, 140.0);
  EXPECT_LT(t.woken_ms, 100.0);
}

struct Placements {
  std::atomic<int> on_main{0}, elsewhere{0};
};
Placements* g_placements = nullptr;

TEST_F(MainLoop, ThePlaceOpWaitsWhileThePumpHoldsTheLock)
{
  DisplayWindow* w = add_display();
  Placements placements;
  g_placements = &placements;
  display_window_ops().place = [](DisplayWindow*, int, int, int, int) {
    if (platform_is_main_thread())
      g_placements->on_main.fetch_add(1);
    else
      g_placements->elsewhere.fetch_add(1);
  };
  g_procedure_ms.store(3);  // the pump holds the lock a while
  struct Run {
    DisplayWindow* w;
  } r{w};
  ASSERT_EQ(run([](VmState* s) {
              auto* r = data_of<Run>(s);
              for (int i = 0; i < 20; i++) {
                push_user_event();
                wake_event_loop();
                {
                  std::lock_guard<std::mutex> hold(display_state_lock());
                  r->w->reapply_geometry = 1;
                }
                // The per-line poll releases the lock around the request:
                // holding it, the main thread could never pump again.
                ErrorCode code = ERR_NONE;
                sync_display_window_state(s, &code);
              }
              return 0;
            }, &r),
            ERR_NONE);
  EXPECT_EQ(placements.on_main.load(), 20);
  EXPECT_EQ(placements.elsewhere.load(), 0);
  EXPECT_EQ(w->reapply_geometry, 0);
  g_placements = nullptr;
}

TEST_F(MainLoop, AQuitFromTheWindowStopsTheScriptAtItsNextPoll)
{
  DisplayWindow* w = add_display();
  ASSERT_EQ(run([](VmState* s) {
              auto* w = data_of<DisplayWindow>(s);
              {
                std::lock_guard<std::mutex> hold(display_state_lock());
                w->close_requested = 1;  // no close handler
              }
              wake_event_loop();
              ErrorCode code = ERR_NONE;
              for (int i = 0; i < 500; i++) {
                wait_event_loop_iteration(100);
                // The machine raises ERR_USERABORT at its stop flag.
                if (sync_display_window_state(s, &code) && err_stop_flag()) return static_cast<int>(ERR_USERABORT);
              }
              return static_cast<int>(ERR_TIMER);
            }, w),
            ERR_USERABORT);
}

struct AdapterRun {
  ThreadId script, direct_op, other_op, other_thread;
};
AdapterRun* g_adapter = nullptr;

TEST_F(MainLoop, AFakeAdapterRunsTheScriptOnTheMainThread)
{
  AdapterRun r;
  g_adapter = &r;
  EventHooks& h = event_hooks();
  h.adapter_installed = 1;
  h.adapter_run_script_main = [](VmState* s) {
    g_adapter->script = std::this_thread::get_id();
    return vm_pcall(s, 0, 0, 0);
  };
  push_user_event();
  ASSERT_EQ(run([](VmState* s) {
              auto* r = data_of<AdapterRun>(s);
              gui_call(record_thread, &r->direct_op);
              std::thread other([r] {
                r->other_thread = std::this_thread::get_id();
                gui_call(record_thread, &r->other_op);
              });
              other.join();
              return static_cast<int>(ERR_WRONGUSAGE);
            }, &r),
            ERR_WRONGUSAGE);
  EXPECT_EQ(r.script, main_thread_);
  EXPECT_EQ(r.direct_op, main_thread_);
  EXPECT_NE(r.other_op, main_thread_) << "served by the adapter's event thread";
  EXPECT_NE(r.other_op, r.other_thread);
  EXPECT_EQ(seen_count(g_test_event), 0u) << "the adapter owns its windows: nothing is pumped";
  EXPECT_EQ(main_loop_running(), 0);
  g_adapter = nullptr;
}

}  // namespace
