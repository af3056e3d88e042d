// GUI-request round trip against a condition-variable ping-pong between two
// threads, measured in the same run:
//   ping-pong  one mutex, one condition, two flags (the least two threads
//              can do for a round trip)
//   request    gui_call of an empty function, served by a thread that waits
//              on the inbox and serves, as the main loop's pass does
//   loop pass  the same served by the real main_loop_pass (platform up, no
//              window: inbox wait, request, handlers, pump, display step)
// Prints microseconds per round trip and the ratio to ping-pong.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "core/events/event_hooks.h"
#include "player/main_loop.h"
#include "platform/gui_request.h"
#include "platform/inbox.h"
#include "platform/loop.h"

namespace {

using Clock = std::chrono::steady_clock;

double micros(Clock::duration d, int rounds)
{
  return std::chrono::duration<double, std::micro>(d).count() / rounds;
}

double ping_pong(int rounds)
{
  std::mutex m;
  std::condition_variable cv;
  bool ping = false, pong = false, stop = false;
  std::thread server([&] {
    std::unique_lock<std::mutex> hold(m);
    for (;;) {
      cv.wait(hold, [&] { return ping || stop; });
      if (stop) return;
      ping = false;
      pong = true;
      cv.notify_all();
    }
  });
  auto start = Clock::now();
  for (int i = 0; i < rounds; i++) {
    std::unique_lock<std::mutex> hold(m);
    ping = true;
    cv.notify_all();
    cv.wait(hold, [&] { return pong; });
    pong = false;
  }
  auto took = Clock::now() - start;
  {
    std::lock_guard<std::mutex> hold(m);
    stop = true;
  }
  cv.notify_all();
  server.join();
  return micros(took, rounds);
}

int32_t nothing(void*) { return 0; }

// The main thread serves (as in the player); a second thread asks.
template <typename Serve>
double requests(int rounds, Serve serve)
{
  std::atomic<bool> stop{false};
  double result = 0;
  gui_requests_serve_begin();
  std::thread client([&] {
    auto start = Clock::now();
    for (int i = 0; i < rounds; i++) gui_call(nothing, nullptr);
    result = micros(Clock::now() - start, rounds);
    stop.store(true);
    inbox_post(INBOX_WAKE);
  });
  while (!stop.load()) serve();
  client.join();
  gui_requests_serve_end();
  return result;
}

}  // namespace

int main(int argc, char** argv)
{
  int rounds = argc > 1 ? std::atoi(argv[1]) : 20000;
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  if (platform_init() != ERR_NONE) {
    std::fprintf(stderr, "the platform does not start: %s\n", platform_last_error());
    return 1;
  }
  platform_hooks_install();
  double reference = ping_pong(rounds);
  double bare = requests(rounds, [] {
    inbox_wait(-1);
    InboxTake t;
    inbox_take(&t);
    if (t.slots & (1u << INBOX_REQUEST)) gui_request_serve();
  });
  InboxTake take;
  double pass = requests(rounds, [&] { main_loop_pass(take, true); });
  std::printf("%-10s %10s %8s\n", "", "us/trip", "ratio");
  std::printf("%-10s %10.2f %8.2f\n", "ping-pong", reference, 1.0);
  std::printf("%-10s %10.2f %8.2f\n", "request", bare, bare / reference);
  std::printf("%-10s %10.2f %8.2f\n", "loop pass", pass, pass / reference);
  platform_shutdown();
  return 0;
}
