#include "stdlib/net/socket_layer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/error/error.h"
#include "core/events/event_dispatcher.h"
#include "base/mem.h"
#include "platform/clock.h"

namespace {

constexpr double kConnectSlice = 0.010;

// Waits for the wanted readiness as the time-out allows: 0 ready, -1 none
// (at once when the time-out does not block), else an error number.
int wait_for(SocketHandle s, int want, const SocketTimeout* t)
{
  if (t && t->block == 0) return SOCK_TIMEOUT;
  int ready = 0;
  int e = psock_wait(s, want, t ? timeout_get_retry(*t) : -1, &ready);
  if (e) return e;
  return ready ? SOCK_DONE : SOCK_TIMEOUT;
}

double seconds_of(const TimeValue& v) { return v.seconds + v.microseconds / 1e6; }

void record_init(SocketRecord* r, SocketHandle socket)
{
  std::memset(r, 0, sizeof *r);
  r->socket = socket;
  r->io = SocketIo{r, socket_send, socket_recv, socket_error_text};
  r->buffer.birthday = unix_time_seconds();
  r->buffer.io = &r->io;
  r->buffer.timeout = &r->timeout;
  r->timeout = SocketTimeout{-1, -1, 0};
}

}  // namespace

int socket_startup() { return 1; }
void socket_cleanup() {}

int socket_create(SocketHandle* out, SocketKind kind)
{
  *out = SOCKET_NONE;
  return psock_open(kind, out);
}

ErrorCode socket_record_new(SocketRecord** out)
{
  *out = nullptr;
  auto* r = static_cast<SocketRecord*>(mem_alloc(sizeof(SocketRecord), 0));
  if (!r) return ERR_MEM;
  SocketHandle s = SOCKET_NONE;
  int e = socket_create(&s, SOCKET_STREAM);
  if (!e) e = socket_set_nonblocking(s);
  if (e) {
    psock_close(s);
    mem_free(r);
    set_error_arg_string(socket_error_text(e));
    return ERR_SOCKET;
  }
  record_init(r, s);
  *out = r;
  return ERR_NONE;
}

SocketRecord* socket_record_wrap(SocketHandle socket)
{
  auto* r = static_cast<SocketRecord*>(mem_alloc(sizeof(SocketRecord), 0));
  if (!r || socket_set_nonblocking(socket)) {
    psock_close(socket);
    mem_free(r);
    return nullptr;
  }
  record_init(r, socket);
  return r;
}

void socket_record_free(SocketRecord* r)
{
  if (!r) return;
  socket_destroy(&r->socket);
  mem_free(r);
}

UdpSocketRecord* udp_record_new()
{
  auto* r = static_cast<UdpSocketRecord*>(mem_alloc(sizeof(UdpSocketRecord), 0));
  if (!r) return nullptr;
  r->socket = SOCKET_NONE;
  r->timeout = SocketTimeout{-1, -1, 0};
  return r;
}

void udp_record_free(UdpSocketRecord* r)
{
  if (!r) return;
  socket_destroy(&r->socket);
  mem_free(r);
}

int socket_set_nonblocking(SocketHandle s) { return psock_set_nonblocking(s, 1); }

void socket_destroy(SocketHandle* s)
{
  if (*s == SOCKET_NONE) return;
  psock_close(*s);
  *s = SOCKET_NONE;
}

int socket_bind(SocketHandle s, const SockAddr& address) { return psock_bind(s, address); }
int socket_listen(SocketHandle s, int backlog) { return psock_listen(s, backlog); }

int socket_connect_pumped(VmState* vm, SocketRecord* r, const SockAddr& address, int timeout_ms,
                          ErrorCode* code_out)
{
  *code_out = ERR_NONE;
  if (r->socket == SOCKET_NONE) return SOCK_CLOSED;
  int e = psock_connect(r->socket, address);
  if (e == 0) return SOCK_DONE;
  if (e != NETERR_WOULDBLOCK && e != NETERR_INPROGRESS) return e;
  TimeValue start;
  current_time_sec_usec(&start);
  for (;;) {
    ErrorCode code = ERR_NONE;
    if (vm && poll_system_events_long(vm, &code)) {
      *code_out = code ? code : ERR_USERABORT;
      return SOCK_TIMEOUT;
    }
    int ready = 0;
    e = psock_wait(r->socket, SOCKET_WRITABLE, kConnectSlice, &ready);
    if (e) return e;
    if (!ready) {
      TimeValue now;
      current_time_sec_usec(&now);
      if ((seconds_of(now) - seconds_of(start)) * 1000 <= timeout_ms) continue;
      return SOCK_TIMEOUT;
    }
    // A refused or failed connect also shows as writable: its error decides.
    int pending = psock_pending_error(r->socket);
    if (pending) return pending;
    return (ready & SOCKET_FAILED) ? SOCK_CONNECT_FAILED : SOCK_DONE;
  }
}

int socket_accept(SocketRecord* r, SocketHandle* out, SockAddr* peer, SocketTimeout* t)
{
  if (r->socket == SOCKET_NONE) return SOCK_CLOSED;
  for (;;) {
    int e = psock_accept(r->socket, out, peer);
    if (e == 0) return SOCK_DONE;
    if (e != NETERR_WOULDBLOCK && e != NETERR_CONNABORTED) return e;
    if ((e = wait_for(r->socket, SOCKET_READABLE, t)) != SOCK_DONE) return e;
  }
}

int socket_send(SocketRecord* r, const void* data, size_t length, double* count, SocketTimeout* t)
{
  *count = 0;
  if (r->socket == SOCKET_NONE) return SOCK_CLOSED;
  for (;;) {
    size_t n = 0;
    int e = psock_send(r->socket, data, length, &n);
    if (e == 0 && n > 0) {
      *count = static_cast<double>(n);
      r->buffer.sent += n;
      return SOCK_DONE;
    }
    if (e && e != NETERR_WOULDBLOCK) return e;
    if ((e = wait_for(r->socket, SOCKET_WRITABLE, t)) != SOCK_DONE) return e;
  }
}

int socket_recv(SocketRecord* r, void* data, size_t length, double* count, SocketTimeout* t)
{
  *count = 0;
  if (r->socket == SOCKET_NONE) return SOCK_CLOSED;
  for (;;) {
    size_t n = 0;
    int e = psock_recv(r->socket, data, length, 0, &n);
    if (e == 0) {
      if (n == 0) return SOCK_CLOSED;
      *count = static_cast<double>(n);
      r->buffer.received += n;
      return SOCK_DONE;
    }
    if (e != NETERR_WOULDBLOCK) return e;
    if ((e = wait_for(r->socket, SOCKET_READABLE, t)) != SOCK_DONE) return e;
  }
}

int socket_sendto(UdpSocketRecord* r, const void* data, size_t length, const SockAddr& to,
                  double* count)
{
  *count = 0;
  if (r->socket == SOCKET_NONE) return SOCK_CLOSED;
  for (;;) {
    size_t n = 0;
    int e = psock_send_to(r->socket, data, length, to, &n);
    if (e == 0) {
      *count = static_cast<double>(n);
      return SOCK_DONE;
    }
    if (e != NETERR_WOULDBLOCK) return e;
    if ((e = wait_for(r->socket, SOCKET_WRITABLE, &r->timeout)) != SOCK_DONE) return e;
  }
}

int socket_recvfrom(UdpSocketRecord* r, void* data, size_t length, double* count, SockAddr* from)
{
  *count = 0;
  if (r->socket == SOCKET_NONE) return SOCK_CLOSED;
  for (;;) {
    size_t n = 0;
    // An empty datagram is a datagram: a count of 0 with its sender.
    int e = psock_recv_from(r->socket, data, length, 0, &n, from);
    if (e == 0) {
      *count = static_cast<double>(n);
      return SOCK_DONE;
    }
    if (e != NETERR_WOULDBLOCK) return e;
    if ((e = wait_for(r->socket, SOCKET_READABLE, &r->timeout)) != SOCK_DONE) return e;
  }
}

int socket_peek(SocketHandle s, SocketTimeout* t, int is_udp)
{
  if (s == SOCKET_NONE) return SOCK_CLOSED;
  for (;;) {
    char byte;
    size_t n = 0;
    int e = is_udp ? psock_recv_from(s, &byte, 1, 1, &n, nullptr) : psock_recv(s, &byte, 1, 1, &n);
    if (e == 0) return (n > 0 || is_udp) ? SOCK_DONE : SOCK_CLOSED;
    if (is_udp && e == NETERR_MSGSIZE) return SOCK_DONE;
    if (e != NETERR_WOULDBLOCK) return e;
    if ((e = wait_for(s, SOCKET_READABLE, t)) != SOCK_DONE) return e;
  }
}

int socket_gethostbyname(const char* name, HostEntry* out) { return psock_lookup_name(name, out); }
int socket_gethostbyaddr(uint32_t address, HostEntry* out) { return psock_lookup_address(address, out); }

double timeout_get_retry_at(const SocketTimeout& t, double now)
{
  if (t.block < 0 && t.total < 0) return -1;
  double left = std::max(t.total - (now - t.start), 0.0);
  if (t.block < 0) return left;
  if (t.total < 0) return t.block;
  return std::min(t.block, left);
}

double timeout_get_retry(const SocketTimeout& t) { return timeout_get_retry_at(t, unix_time_seconds()); }

void mac_address_text(char* buffer)
{
  uint8_t mac[6];
  if (!psock_mac_address(mac)) return;
  std::snprintf(buffer, 18, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4],
                mac[5]);
}
