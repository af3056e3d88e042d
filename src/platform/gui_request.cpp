/*
 * Runs an operation on the calling thread, or hands it through one shared record to the serving
 * thread. The requester fills the record under g_record_lock, posts INBOX_REQUEST and sleeps until
 * g_done is set; the server copies the record, performs it with no lock held and wakes the
 * requester. g_requesters stays locked for the whole exchange, so a second request cannot
 * overwrite the first.
 */
#include "platform/gui_request.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/inbox.h"
#include "platform/thread.h"

namespace {

std::atomic<GuiOperation> g_ops[GUI_OP_LAST + 1];

std::mutex g_requesters;  // one request in flight
std::mutex g_record_lock;  // the record, the done flag and the server
std::condition_variable g_done_changed;
GuiRequest g_record{};
bool g_in_flight = false;
bool g_done = false;
std::atomic<bool> g_serving{false};
std::thread::id g_server;

using CallFn = int32_t (*)(void*);

int32_t perform(int op, void* target, intptr_t a, intptr_t b, intptr_t c)
{
  // The function travels as an integer in a and its argument as target.
  if (op == GUI_CALL) return a ? reinterpret_cast<CallFn>(a)(target) : 0;
  if (op < 1 || op > GUI_OP_LAST) return 0;
  GuiOperation fn = g_ops[op].load();
  int32_t result = fn ? fn(target, a, b, c) : 0;
  // Only these operations have a result; the others report nothing.
  return op == GUI_OPEN_WINDOW || op == GUI_TRAY_ICON || op == GUI_CREATE_PORT || op == GUI_MENU_STRIP ? result
                                                                                                        : 0;
}

bool direct_for_caller()
{
  if (!g_serving.load()) return true;
  if (platform_is_main_thread()) return true;
  // g_server is not atomic, so it is read under the lock that guards its writes.
  std::lock_guard<std::mutex> hold(g_record_lock);
  return g_server == std::this_thread::get_id();
}

}  // namespace

void gui_request_register(int op, GuiOperation fn)
{
  if (op >= 1 && op <= GUI_OP_LAST) g_ops[op].store(fn);
}

int gui_request_direct() { return direct_for_caller(); }

int32_t gui_request_run(int op, void* target, intptr_t a, intptr_t b, intptr_t c)
{
  if (direct_for_caller()) return perform(op, target, a, b, c);
  std::lock_guard<std::mutex> one(g_requesters);
  bool queued = false;
  {
    std::lock_guard<std::mutex> hold(g_record_lock);
    // The loop may have ended while this thread waited for its turn.
    if (g_serving.load()) {
      g_record = GuiRequest{op, 0, target, a, b, c};
      g_in_flight = true;
      g_done = false;
      queued = true;
    }
  }
  if (!queued) return perform(op, target, a, b, c);
  // Posted after g_record_lock is released, because the server needs that lock to read the record.
  inbox_post(INBOX_REQUEST);
  std::unique_lock<std::mutex> hold(g_record_lock);
  // The predicate catches a result that was stored before this wait began.
  g_done_changed.wait(hold, [] { return g_done; });
  int32_t result = g_record.result;
  g_record.op = 0;
  g_in_flight = false;
  g_done = false;
  return result;
}

int32_t gui_call(int32_t (*fn)(void*), void* arg)
{
  return gui_request_run(GUI_CALL, arg, reinterpret_cast<intptr_t>(fn), 0, 0);
}

void gui_requests_serve_begin()
{
  std::lock_guard<std::mutex> hold(g_record_lock);
  g_server = std::this_thread::get_id();
  g_serving.store(true);
}

void gui_request_serve()
{
  GuiRequest r;
  {
    std::lock_guard<std::mutex> hold(g_record_lock);
    // A late wake-up may find the request already performed; g_done keeps it from running twice.
    if (!g_in_flight || g_done) return;
    // Copied so that the operation runs unlocked: it may nest gui_request_run, which can take this
    // lock itself.
    r = g_record;
  }
  int32_t result = perform(r.op, r.target, r.param_a, r.param_b, r.param_c);
  {
    std::lock_guard<std::mutex> hold(g_record_lock);
    g_record.result = result;
    g_done = true;
  }
  g_done_changed.notify_all();
}

void gui_requests_serve_end()
{
  {
    std::lock_guard<std::mutex> hold(g_record_lock);
    g_serving.store(false);
    g_server = std::thread::id();
  }
  // A request queued before g_serving fell still has its thread asleep; without this pass it would
  // never wake.
  gui_request_serve();
}
