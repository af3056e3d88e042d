/*
 * Gathers posts from other threads under g_lock and lets a loop wait for them, take them all at
 * once and run their handlers. Repeated posts of a slot or flag merge into one bit, while channel
 * posts add up. g_total is kept equal to the sum of g_counts, so a wait can test for work without
 * scanning the table. Handlers run from the taken copy with the lock released, so they may post
 * again.
 */
#include "platform/inbox.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

std::mutex g_lock;
std::condition_variable g_changed;
uint32_t g_slots = 0;
uint32_t g_flags = 0;
std::vector<uint32_t> g_counts;
uint32_t g_total = 0;

std::atomic<void (*)()> g_poke{nullptr};
std::atomic<void (*)(int, uint32_t)> g_channel_handler{nullptr};
std::atomic<void (*)()> g_flag_handlers[INBOX_FLAG_MAX];
std::atomic<int> g_flag_count{0};

bool pending_locked() { return g_slots || g_flags || g_total; }

void poke()
{
  if (auto p = g_poke.load()) p();
}

// Sets something under the lock, then wakes the waits.
template <typename F>
void post(F&& change)
{
  {
    std::lock_guard<std::mutex> hold(g_lock);
    change();
  }
  g_changed.notify_all();
  poke();
}

}  // namespace

void inbox_post(int slot)
{
  if (slot < 0 || slot >= INBOX_SLOT_COUNT) return;
  post([slot] { g_slots |= 1u << slot; });
}

void inbox_reserve_channels(int count)
{
  std::lock_guard<std::mutex> hold(g_lock);
  // Only ever grows the table, so a smaller count cannot discard pending notifications.
  if (count > 0 && static_cast<size_t>(count) > g_counts.size()) g_counts.resize(static_cast<size_t>(count), 0);
}

void inbox_channel_post(int channel)
{
  if (channel < 0) return;
  post([channel] {
    size_t c = static_cast<size_t>(channel);
    // A post to channel 5 with two counters grows the table to six.
    if (c >= g_counts.size()) {
      try {
        g_counts.resize(c + 1, 0);
      } catch (...) {
        // Leaves only the lambda: post still notifies and pokes, but no count was added.
        return;  // no memory: the notification is lost, as a failed event set would be
      }
    }
    g_counts[c]++;
    g_total++;
  });
}

int inbox_flag_register(void (*handler)())
{
  int n = g_flag_count.load();
  if (n >= INBOX_FLAG_MAX) return -1;
  // Stored before the count is raised; as the count is read and written separately, registrations
  // must not overlap.
  g_flag_handlers[n].store(handler);
  g_flag_count.store(n + 1);
  return n;
}

void inbox_flag_post(int flag)
{
  if (flag < 0 || flag >= INBOX_FLAG_MAX) return;
  post([flag] { g_flags |= 1u << flag; });
}

void inbox_set_channel_handler(void (*handler)(int, uint32_t)) { g_channel_handler.store(handler); }

void inbox_take(InboxTake* out)
{
  std::lock_guard<std::mutex> hold(g_lock);
  out->slots = g_slots;
  out->flags = g_flags;
  out->channel_total = g_total;
  g_slots = g_flags = 0;
  // Never shrunk, so a reused take allocates only after the table has grown.
  if (out->channel_counts.size() < g_counts.size()) out->channel_counts.resize(g_counts.size(), 0);
  // Old counts must go even when g_total is 0, since the copy below is then skipped.
  std::fill(out->channel_counts.begin(), out->channel_counts.end(), 0);
  if (g_total) {
    std::copy(g_counts.begin(), g_counts.end(), out->channel_counts.begin());
    std::fill(g_counts.begin(), g_counts.end(), 0);
    g_total = 0;
  }
}

void inbox_run_handlers(const InboxTake& take)
{
  if (take.channel_total) {
    auto handler = g_channel_handler.load();
    // Three posts to one channel before a take give one call with count 3.
    for (size_t c = 0; handler && c < take.channel_counts.size(); c++)
      if (take.channel_counts[c]) handler(static_cast<int>(c), take.channel_counts[c]);
  }
  for (int f = 0; take.flags && f < INBOX_FLAG_MAX; f++)
    if (take.flags & (1u << f))
      if (auto handler = g_flag_handlers[f].load()) handler();
}

int inbox_wait(int timeout_ms)
{
  std::unique_lock<std::mutex> hold(g_lock);
  if (timeout_ms < 0) {
    // The predicate is tested before sleeping, so an earlier post ends the wait at once.
    g_changed.wait(hold, pending_locked);
    return 1;
  }
  return g_changed.wait_for(hold, std::chrono::milliseconds(timeout_ms), pending_locked) ? 1 : 0;
}

int inbox_pending()
{
  std::lock_guard<std::mutex> hold(g_lock);
  return pending_locked();
}

void inbox_set_poke(void (*p)()) { g_poke.store(p); }

void inbox_clear()
{
  std::lock_guard<std::mutex> hold(g_lock);
  g_slots = g_flags = 0;
  // Zeroes the counters but keeps the table's size, so reserved channels stay reserved.
  std::fill(g_counts.begin(), g_counts.end(), 0);
  g_total = 0;
}
