#include "stdlib/net/net_engines.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/args/command_args.h"
#include "core/error/error.h"
#include "core/events/event_dispatcher.h"
#include "core/files/vfs.h"
#include "core/runtime/runtime_tags.h"
#include "core/vm/vm.h"
#include "platform/clock.h"
#include "stdlib/net/net_objects.h"

namespace {

// How long an engine waits for the peer between two polls of the events.
constexpr double kIdleSlice = 0.001;
// Bytes for a file or a growing text skip the receive buffer while it is
// empty: one call then moves this many.
constexpr size_t kBulkSize = 65536;

// Whether the network time-out has passed since the given time.
bool idle_too_long(double since)
{
  int ms = net_timeout_ms();
  return ms != 0 && (unix_time_seconds() - since) * 1000 >= ms;
}

// Stops when the runtime asks to: the events' code, ERR_USERABORT for a quit.
ErrorCode poll_events(VmState* vm)
{
  ErrorCode code = ERR_NONE;
  if (vm && poll_system_events_long(vm, &code)) return code ? code : ERR_USERABORT;
  return ERR_NONE;
}

// The bytes of one block to the target; 0 or the code that stops the receive.
ErrorCode deliver(VmState* vm, ReceiveTarget& t, int mode, const char* bytes, size_t n, uint64_t total)
{
  if (t.file) {
    return vfs_write(t.file, bytes, n) == n ? ERR_NONE : ERR_WRITE;
  }
  if (t.buffer) {
    size_t room = t.capacity - (mode == RECEIVE_LINE ? 1 : 0);
    if (total > room) return ERR_MEM;
    std::memcpy(t.buffer + (total - n), bytes, n);
    return ERR_NONE;
  }
  if (t.text) {
    t.text->append(bytes, n);
    return ERR_NONE;
  }
  if (t.callback) {
    vm_push_value(vm, t.callback);
    vm_new_table(vm);
    table_set_int(vm, "action", RECEIVEDATA_PACKET);
    table_set_double(vm, "size", static_cast<double>(n));
    table_set_double(vm, "total", static_cast<double>(total));
    vm_push_string(vm, "data");
    vm_push_lstring(vm, bytes, n);
    vm_set_table(vm, -3);
    if (t.userdata) {
      vm_push_string(vm, "userdata");
      vm_push_value(vm, t.userdata);
      vm_set_table(vm, -3);
    }
    bool stop = false;
    ErrorCode code = net_call_script(vm, 1, &stop);
    if (code) return code;
    return stop ? ERR_USERABORT : ERR_NONE;
  }
  return ERR_NONE;
}

// A callback may close the connection it receives from: the receive then
// ends at once with the connection's lookup error, touching nothing of it.
bool lost(NetClient* c, ObjectRef ref, ReceiveResult& res)
{
  if (net_client_alive(c)) return false;
  res.code = object_not_found(ref, ERR_FINDCLIENT);
  res.status = SOCK_DONE;
  return true;
}

// After a block: the URL client's progress callback, when installed.
ErrorCode progress(VmState* vm, NetClient* c, uint64_t n)
{
  if (!c->progress_callback) return ERR_NONE;
  c->progress_count += static_cast<int64_t>(n);
  return net_progress_callback(vm, c);
}

}  // namespace

ErrorCode net_call_script(VmState* vm, int nargs, bool* returned_true)
{
  int base = vm_get_top(vm) - nargs - 1;
  ErrorCode code = callback_pcall(vm, nargs, 1);
  *returned_true = false;
  if (!code) {
    int t = vm_type(vm, -1);
    *returned_true = (t == VM_TBOOLEAN && vm_to_boolean(vm, -1)) ||
                     (t == VM_TNUMBER && vm_to_number(vm, -1) == 1);
  }
  vm_set_top(vm, base);
  if (!code && err_stop_flag()) code = ERR_USERABORT;
  return code;
}

ErrorCode net_progress_callback(VmState* vm, NetClient* c)
{
  vm_push_value(vm, 3);
  vm_new_table(vm);
  table_set_int(vm, "action", c->progress_action);
  table_set_double(vm, "count", static_cast<double>(c->progress_count));
  table_set_double(vm, "total", static_cast<double>(c->progress_total));
  if (c->progress_userdata) {
    vm_push_string(vm, "userdata");
    vm_push_value(vm, 4);
    vm_set_table(vm, -3);
  }
  bool stop = false;
  ErrorCode code = net_call_script(vm, 1, &stop);
  if (code) return code;
  return stop ? ERR_USERABORT : ERR_NONE;
}

ReceiveResult net_receive(VmState* vm, NetClient* c, int mode, uint64_t count, bool wait,
                          ReceiveTarget& target)
{
  ReceiveResult res{SOCK_DONE, ERR_NONE, 0};
  const ObjectRef ref = c->header.ref;
  SocketRecord* r = c->socket;
  SocketBuffer& b = r->buffer;
  if (mode == RECEIVE_BYTES && target.buffer && count > target.capacity) {
    res.code = ERR_MEM;
    return res;
  }
  r->timeout.start = unix_time_seconds();
  double last_data = r->timeout.start;
  bool bulk = mode != RECEIVE_LINE && (target.file || (target.text && !target.buffer));
  std::vector<char> scratch(bulk && target.file ? kBulkSize : 0);
  bool done = false;
  while (!done) {
    if ((res.code = poll_events(vm)) != ERR_NONE) break;
    if (b.first >= b.last && bulk) {
      size_t want = mode == RECEIVE_BYTES ? static_cast<size_t>(std::min<uint64_t>(kBulkSize, count - res.count))
                                          : kBulkSize;
      size_t old = target.text ? target.text->size() : 0;
      if (!target.file) target.text->resize(old + want);
      char* into = target.file ? scratch.data() : target.text->data() + old;
      double got = 0;
      res.status = b.io->recv(r, into, want, &got, b.timeout);
      size_t n = res.status == SOCK_DONE ? static_cast<size_t>(got) : 0;
      if (!target.file) target.text->resize(old + n);
      if (n > 0) {
        last_data = unix_time_seconds();
        res.count += n;
        if (target.file && vfs_write(target.file, into, n) != n) res.code = ERR_WRITE;
        done = mode == RECEIVE_BYTES && res.count >= count;
        if (!res.code) res.code = progress(vm, c, n);
        if (res.code) break;
        continue;
      }
    } else if (b.first >= b.last) {
      b.first = b.last = 0;
      double got = 0;
      res.status = b.io->recv(r, b.data, sizeof b.data, &got, b.timeout);
      if (res.status == SOCK_DONE) {
        b.last = static_cast<uint64_t>(got);
        last_data = unix_time_seconds();
      }
    }
    if (b.first < b.last) {
      const char* p = b.data + b.first;
      size_t avail = static_cast<size_t>(b.last - b.first);
      size_t used = avail;
      if (mode == RECEIVE_ALL) {
        res.count += avail;
        res.code = deliver(vm, target, mode, p, avail, res.count);
        if (target.callback && lost(c, ref, res)) return res;
      } else if (mode == RECEIVE_BYTES) {
        used = static_cast<size_t>(std::min<uint64_t>(avail, count - res.count));
        res.count += used;
        res.code = deliver(vm, target, mode, p, used, res.count);
        if (target.callback && lost(c, ref, res)) return res;
        done = res.count >= count;
      } else {
        const void* nl = std::memchr(p, '\n', avail);
        used = nl ? static_cast<size_t>(static_cast<const char*>(nl) - p) + 1 : avail;
        size_t line = nl ? used - 1 : used;
        for (size_t i = 0; i < line && !res.code; i++) {
          if (p[i] == '\r') continue;
          // A callback gets the line byte by byte; other targets take runs.
          size_t run = 1;
          if (!target.callback)
            while (i + run < line && p[i + run] != '\r') run++;
          res.count += run;
          res.code = deliver(vm, target, mode, p + i, run, res.count);
          if (target.callback && lost(c, ref, res)) return res;
          i += run - 1;
        }
        done = nl != nullptr;
      }
      b.first += used;
      res.status = SOCK_DONE;
      if (!res.code) res.code = progress(vm, c, used);
      if (res.code) break;
      continue;
    }
    if (res.status == SOCK_TIMEOUT && wait && !idle_too_long(last_data)) {
      int ready = 0;
      psock_wait(r->socket, SOCKET_READABLE, kIdleSlice, &ready);
      continue;
    }
    break;
  }
  if (mode == RECEIVE_ALL && res.status == SOCK_CLOSED && res.count > 0) res.status = SOCK_DONE;
  if (target.buffer && mode == RECEIVE_LINE && !(res.code == ERR_MEM)) target.buffer[res.count] = 0;
  return res;
}

ErrorCode receive_outcome(const ReceiveResult& r)
{
  if (r.code) return r.code;
  switch (r.status) {
    case SOCK_DONE: return ERR_NONE;
    case SOCK_CLOSED: return ERR_RECVCLOSED;
    case SOCK_TIMEOUT: return ERR_RECVTIMEOUT;
    default:
      set_error_arg_string(socket_error_text(r.status));
      return ERR_SOCKET;
  }
}

SendResult net_send(VmState* vm, NetClient* c, const char* data, size_t length)
{
  SendResult res{SOCK_DONE, ERR_NONE, 0};
  SocketRecord* r = c->socket;
  double last_progress = unix_time_seconds();
  while (res.sent < length) {
    if ((res.code = poll_events(vm)) != ERR_NONE) break;
    size_t piece = std::min(length - static_cast<size_t>(res.sent), NET_PIECE_SIZE);
    double n = 0;
    r->timeout.start = unix_time_seconds();
    res.status = r->io.send(r, data + res.sent, piece, &n, &r->timeout);
    if (res.status == SOCK_DONE) {
      res.sent += static_cast<uint64_t>(n);
      last_progress = unix_time_seconds();
      if ((res.code = progress(vm, c, static_cast<uint64_t>(n))) != ERR_NONE) break;
      continue;
    }
    if (res.status == SOCK_TIMEOUT && !idle_too_long(last_progress)) {
      int ready = 0;
      psock_wait(r->socket, SOCKET_WRITABLE, kIdleSlice, &ready);
      continue;
    }
    break;
  }
  return res;
}

ErrorCode net_send_all(VmState* vm, NetClient* c, const char* data, size_t length)
{
  SendResult res = net_send(vm, c, data, length);
  if (res.code) return res.code;
  if (res.status != SOCK_DONE && res.status != SOCK_TIMEOUT) {
    set_error_arg_string(socket_error_text(res.status));
    return ERR_SOCKET;
  }
  return res.sent < length ? ERR_SENDDATA : ERR_NONE;
}
