#include "platform/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

namespace {

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free atomics");

std::atomic<int> g_enabled{1};
std::atomic<int> g_pending{0};
std::atomic<int> g_write_fd{-1};
int g_read_fd = -1;
std::atomic<void (*)()> g_notify{nullptr};
std::thread g_watcher;
bool g_started = false;
bool g_installed = false;
bool g_was_ignored = false;
struct sigaction g_old_action;
std::mutex g_control;  // start, stop and enable; never taken by the handler

// Async-signal-safe only: lock-free atomics, write, sigaction, raise.
extern "C" void on_interrupt(int sig)
{
  int saved = errno;
  if (!g_enabled.load()) {
    // CtrlCQuit off: Ctrl+C does nothing (the player keeps running and
    // cleans up at its end).
  } else if (g_pending.exchange(1)) {
    // The first request is still pending: end the process the default way.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    raise(sig);  // delivered as soon as this handler returns
  } else {
    int fd = g_write_fd.load();
    char byte = 1;
    if (fd >= 0) {
      ssize_t n = write(fd, &byte, 1);
      (void)n;
    }
  }
  errno = saved;
}

void watch(int fd)
{
  for (;;) {
    char byte = 0;
    ssize_t n = read(fd, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || byte == 0) return;  // a zero byte asks the watcher to end
    if (auto notify = g_notify.load()) notify();
  }
}

// Puts the handler in place while the watch runs, the old action back when
// it stops. CtrlCQuit only changes what the handler does.
void apply_locked()
{
  bool want = g_started && !g_was_ignored;
  if (want == g_installed) return;
  if (want) {
    struct sigaction act {};
    act.sa_handler = on_interrupt;
    sigemptyset(&act.sa_mask);
    act.sa_flags = SA_RESTART;  // other threads' system calls go on
    sigaction(SIGINT, &act, nullptr);
  } else {
    sigaction(SIGINT, &g_old_action, nullptr);
  }
  g_installed = want;
}

}  // namespace

int interrupt_watch_start(void (*notify)())
{
  std::lock_guard<std::mutex> hold(g_control);
  g_notify.store(notify);
  if (g_started) return 1;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return 0;
  try {
    g_watcher = std::thread(watch, fds[0]);
  } catch (...) {
    close(fds[0]);
    close(fds[1]);
    return 0;
  }
  g_read_fd = fds[0];
  g_write_fd.store(fds[1]);
  g_pending.store(0);
  sigaction(SIGINT, nullptr, &g_old_action);
  g_was_ignored = g_old_action.sa_handler == SIG_IGN;
  g_started = true;
  apply_locked();
  return 1;
}

void interrupt_watch_stop()
{
  std::lock_guard<std::mutex> hold(g_control);
  if (!g_started) return;
  g_started = false;
  apply_locked();
  int fd = g_write_fd.exchange(-1);
  char stop = 0;
  while (write(fd, &stop, 1) < 0 && errno == EINTR) {
  }
  if (g_watcher.joinable()) g_watcher.join();
  close(fd);
  close(g_read_fd);
  g_read_fd = -1;
  g_pending.store(0);
  g_notify.store(nullptr);
}

void interrupt_watch_enable(int on)
{
  std::lock_guard<std::mutex> hold(g_control);
  g_enabled.store(on != 0);
  apply_locked();
}

int interrupt_pending() { return g_pending.load(); }
