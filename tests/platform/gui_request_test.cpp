// GUI requests without a window system: a serving thread plays the main
// loop's part (wait on the inbox, serve), requester threads ask. Runs under
// ThreadSanitizer in CI, so the two-requester case checks the record's locking.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/gui_request.h"
#include "platform/inbox.h"

namespace {

std::atomic<bool> g_stop{false};

// The main loop's part: serve requests until asked to stop.
void serve_until_stopped()
{
  gui_requests_serve_begin();
  while (!g_stop.load()) {
    if (!inbox_wait(5)) continue;
    InboxTake t;
    inbox_take(&t);
    if (t.slots & (1u << INBOX_REQUEST)) gui_request_serve();
  }
  gui_requests_serve_end();
}

struct Server {
  Server()
  {
    g_stop.store(false);
    thread = std::thread(serve_until_stopped);
    // Requests route to the server once it has begun serving.
    while (gui_request_direct()) std::this_thread::yield();
  }
  ~Server()
  {
    g_stop.store(true);
    inbox_post(INBOX_WAKE);
    thread.join();
  }
  std::thread thread;
};

int32_t record_thread(void* arg)
{
  *static_cast<std::thread::id*>(arg) = std::this_thread::get_id();
  return 7;
}

int32_t nested(void* arg)
{
  // On the serving thread an operation runs directly: no deadlock.
  return gui_call(record_thread, arg) + 1;
}

int32_t sum_op(void* target, intptr_t a, intptr_t b, intptr_t c)
{
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(target) + a + b + c);
}

class GuiRequests : public ::testing::Test {
 protected:
  void SetUp() override { inbox_clear(); }
  void TearDown() override
  {
    gui_request_register(GUI_OPEN_WINDOW, nullptr);
    gui_request_register(GUI_CLOSE_WINDOW, nullptr);
    inbox_clear();
  }
};

TEST_F(GuiRequests, WithoutAServerTheyRunOnTheCaller)
{
  std::thread::id ran;
  EXPECT_TRUE(gui_request_direct());
  EXPECT_EQ(gui_call(record_thread, &ran), 7);
  EXPECT_EQ(ran, std::this_thread::get_id());
}

TEST_F(GuiRequests, RunOnTheServingThreadAndNestDirectly)
{
  Server server;
  std::thread::id ran;
  EXPECT_EQ(gui_call(record_thread, &ran), 7);
  EXPECT_EQ(ran, server.thread.get_id());
  ran = std::thread::id();
  EXPECT_EQ(gui_call(nested, &ran), 8);
  EXPECT_EQ(ran, server.thread.get_id());
}

TEST_F(GuiRequests, OnlyOpsWithAResultReportOne)
{
  gui_request_register(GUI_OPEN_WINDOW, sum_op);
  gui_request_register(GUI_CLOSE_WINDOW, sum_op);
  Server server;
  void* five = reinterpret_cast<void*>(intptr_t{5});
  EXPECT_EQ(gui_request_run(GUI_OPEN_WINDOW, five, 1, 2, 3), 11);
  EXPECT_EQ(gui_request_run(GUI_CLOSE_WINDOW, five, 1, 2, 3), 0);  // op 2 has no result
  EXPECT_EQ(gui_request_run(GUI_MENU_STRIP, five, 1, 2, 3), 0);    // nobody registered it
  EXPECT_EQ(gui_request_run(55, five, 1, 2, 3), 0);                // no such op
}

TEST_F(GuiRequests, TwoRequestersNeverShareTheRecord)
{
  gui_request_register(GUI_OPEN_WINDOW, sum_op);
  Server server;
  std::atomic<int> wrong{0};
  auto ask = [&](intptr_t base) {
    for (intptr_t i = 0; i < 300; i++) {
      void* target = reinterpret_cast<void*>(base + i);
      if (gui_request_run(GUI_OPEN_WINDOW, target, i, 0, 1) != static_cast<int32_t>(base + 2 * i + 1))
        wrong.fetch_add(1);
    }
  };
  std::thread a(ask, 1000), b(ask, 5000);
  a.join();
  b.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(GuiRequests, AfterTheServerEndedTheyRunDirectly)
{
  { Server server; }
  std::thread::id ran, caller;
  std::thread other([&] {
    caller = std::this_thread::get_id();
    gui_call(record_thread, &ran);
  });
  other.join();
  EXPECT_EQ(ran, caller);
  EXPECT_TRUE(gui_request_direct());
}

TEST_F(GuiRequests, ARequestInFlightWhenServingEndsIsStillServed)
{
  // The server takes no pass after begin: only serve_end can answer.
  std::atomic<bool> end_now{false};
  std::thread::id server_id;
  std::thread server([&] {
    server_id = std::this_thread::get_id();
    gui_requests_serve_begin();
    while (!end_now.load()) std::this_thread::yield();
    gui_requests_serve_end();
  });
  while (gui_request_direct()) std::this_thread::yield();
  std::thread::id ran;
  std::thread requester([&] { gui_call(record_thread, &ran); });
  while (!inbox_pending()) std::this_thread::yield();  // the request is posted
  end_now.store(true);
  requester.join();
  server.join();
  EXPECT_EQ(ran, server_id);
}

}  // namespace
