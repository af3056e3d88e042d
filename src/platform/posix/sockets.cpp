/*
 * Wraps IPv4 sockets, poll and the C library's host lookups so that failure comes back as a return
 * value instead of in errno. Most calls return 0 or a NETERR code that last_error makes from
 * errno, with results going out through pointers. Addresses pass through to_system and from_system
 * at the border, and both name lookups share one retry loop. No state is kept between calls; the
 * caller owns a handle until it passes it to psock_close.
 */
#include "platform/sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace {

// Pairs an errno value with the code callers see. Several rows share one net value (EACCES and
// EPERM, for instance), so the table can only be read in this direction.
struct ErrnoMap {
  int system;
  int net;
};

// EAGAIN and EWOULDBLOCK are one number on Linux; EPIPE is a reset peer.
const ErrnoMap kErrnoMap[] = {
    {EINTR, NETERR_INTR}, {EACCES, NETERR_ACCES}, {EPERM, NETERR_ACCES},
    {EFAULT, NETERR_FAULT}, {EINVAL, NETERR_INVAL}, {EMFILE, NETERR_MFILE},
    {ENFILE, NETERR_MFILE}, {EAGAIN, NETERR_WOULDBLOCK}, {EINPROGRESS, NETERR_INPROGRESS},
    {EALREADY, NETERR_ALREADY}, {ENOTSOCK, NETERR_NOTSOCK}, {EBADF, NETERR_NOTSOCK},
    {EDESTADDRREQ, NETERR_DESTADDRREQ}, {EMSGSIZE, NETERR_MSGSIZE},
    {EPROTOTYPE, NETERR_PROTOTYPE}, {ENOPROTOOPT, NETERR_NOPROTOOPT},
    {EPROTONOSUPPORT, NETERR_PROTONOSUPPORT}, {ESOCKTNOSUPPORT, NETERR_SOCKTNOSUPPORT},
    {EOPNOTSUPP, NETERR_OPNOTSUPP}, {EPFNOSUPPORT, NETERR_PFNOSUPPORT},
    {EAFNOSUPPORT, NETERR_AFNOSUPPORT}, {EADDRINUSE, NETERR_ADDRINUSE},
    {EADDRNOTAVAIL, NETERR_ADDRNOTAVAIL}, {ENETDOWN, NETERR_NETDOWN},
    {ENETUNREACH, NETERR_NETUNREACH}, {ENETRESET, NETERR_NETRESET},
    {ECONNABORTED, NETERR_CONNABORTED}, {ECONNRESET, NETERR_CONNRESET},
    {EPIPE, NETERR_CONNRESET}, {ENOBUFS, NETERR_NOBUFS}, {ENOMEM, NETERR_NOBUFS},
    {EISCONN, NETERR_ISCONN}, {ENOTCONN, NETERR_NOTCONN}, {ESHUTDOWN, NETERR_SHUTDOWN},
    {ETIMEDOUT, NETERR_TIMEDOUT}, {ECONNREFUSED, NETERR_CONNREFUSED},
    {EHOSTDOWN, NETERR_HOSTDOWN}, {EHOSTUNREACH, NETERR_HOSTUNREACH},
};

// Reads errno, so it must run straight after the failing call, before another library call can
// overwrite it.
int last_error() { return psock_error_from_system(errno); }

// The address is copied as it stands, already in network byte order, while the port is swapped
// from host order. Port 80 ends up as the bytes 00 50.
sockaddr_in to_system(const SockAddr& a)
{
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = a.address;
  sa.sin_port = htons(a.port);
  return sa;
}

// Mirrors to_system: only the port is swapped, so a round trip gives back the same SockAddr.
SockAddr from_system(const sockaddr_in& sa) { return SockAddr{sa.sin_addr.s_addr, ntohs(sa.sin_port)}; }

// Resolver failures use their own number space (h_errno), so they cannot go through kErrnoMap.
// Codes without a case here, NO_RECOVERY among them, become NETERR_NO_RECOVERY.
int host_error(int h)
{
  switch (h) {
    case HOST_NOT_FOUND: return NETERR_HOST_NOT_FOUND;
    case TRY_AGAIN: return NETERR_TRY_AGAIN;
    case NO_DATA: return NETERR_NO_DATA;
    default: return NETERR_NO_RECOVERY;
  }
}

// The hostent points into the scratch buffer of lookup, so names and addresses are copied before
// that buffer goes away. Clearing first keeps a reused entry from mixing two answers.
void fill_entry(const hostent& h, HostEntry* out)
{
  out->name = h.h_name ? h.h_name : "";
  out->aliases.clear();
  out->addresses.clear();
  for (char** a = h.h_aliases; a && *a; a++) out->aliases.emplace_back(*a);
  // Only 4-byte IPv4 addresses fit the uint32_t list. Another family leaves the list empty but
  // keeps the name and aliases.
  if (h.h_addrtype == AF_INET && h.h_length == 4) {
    for (char** a = h.h_addr_list; a && *a; a++) {
      uint32_t address;
      std::memcpy(&address, *a, 4);
      out->addresses.push_back(address);
    }
  }
}

// The reentrant lookups want a scratch area; it grows while they say ERANGE.
template <typename Lookup>
int lookup(HostEntry* out, Lookup call)
{
  std::vector<char> scratch(2048);
  for (;;) {
    hostent h{};
    hostent* result = nullptr;
    int herr = 0;
    int r = call(&h, scratch.data(), scratch.size(), &result, &herr);
    // The buffer doubles from 2048 up to 1048576 bytes. ERANGE at that last size falls through to
    // the error return, so the loop always ends.
    if (r == ERANGE && scratch.size() < (1u << 20)) {
      scratch.resize(scratch.size() * 2);
      continue;
    }
    // A zero return without a result is the ordinary "not found", and herr holds the reason. When
    // the call itself failed and left herr at 0, NO_RECOVERY takes its place so that the failure
    // is not lost.
    if (r != 0 || !result) return host_error(r == 0 ? herr : (herr ? herr : NO_RECOVERY));
    fill_entry(h, out);
    return 0;
  }
}

// The monotonic clock does not jump when the wall clock is set, so a deadline built on it keeps
// its length.
double monotonic_seconds()
{
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

}  // namespace

// 0 stays 0, so an SO_ERROR value can be passed in directly. An errno missing from the table keeps
// its number above the base: 200 would give NETERR_OTHER_BASE + 200.
int psock_error_from_system(int code)
{
  if (code == 0) return 0;
  for (const ErrnoMap& m : kErrnoMap)
    if (m.system == code) return m.net;
  return NETERR_OTHER_BASE + code;
}

// Any kind other than SOCKET_DATAGRAM opens a stream socket. On failure the out handle is left
// untouched.
int psock_open(SocketKind kind, SocketHandle* out)
{
  int type = kind == SOCKET_DATAGRAM ? SOCK_DGRAM : SOCK_STREAM;
  // Close-on-exec: programs the script starts do not inherit the connections.
  int s = socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (s < 0) return last_error();
  *out = s;
  return 0;
}

// A negative handle is ignored, so a handle that was never opened can be passed if it was set to
// -1.
void psock_close(SocketHandle s)
{
  if (s >= 0) close(s);
}

int psock_set_nonblocking(SocketHandle s, int on)
{
  // F_SETFL replaces the whole set of status flags, so the current ones are read first and only
  // O_NONBLOCK is changed.
  int flags = fcntl(s, F_GETFL, 0);
  if (flags < 0) return last_error();
  flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  return fcntl(s, F_SETFL, flags) < 0 ? last_error() : 0;
}

// Has to come before psock_bind to matter. It lets a server take its port again while old
// connections still sit in TIME_WAIT.
int psock_set_reuse_address(SocketHandle s)
{
  int one = 1;
  return setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) < 0 ? last_error() : 0;
}

int psock_bind(SocketHandle s, const SockAddr& address)
{
  sockaddr_in sa = to_system(address);
  return bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) < 0 ? last_error() : 0;
}

int psock_listen(SocketHandle s, int backlog) { return listen(s, backlog) < 0 ? last_error() : 0; }

// On a nonblocking socket a connection that has merely started returns NETERR_INPROGRESS. The
// outcome is then found by waiting for SOCKET_WRITABLE with psock_wait and reading
// psock_pending_error.
int psock_connect(SocketHandle s, const SockAddr& address)
{
  sockaddr_in sa = to_system(address);
  return connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) < 0 ? last_error() : 0;
}

int psock_accept(SocketHandle s, SocketHandle* out, SockAddr* peer)
{
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  // Close-on-exec is set in the same step, so a program started by another thread cannot inherit
  // the connection. On Linux the new socket does not take over the listener's O_NONBLOCK; it
  // starts out blocking.
  int c = accept4(s, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_CLOEXEC);
  if (c < 0) return last_error();
  *out = c;
  if (peer) *peer = from_system(sa);
  return 0;
}

// May send less than length, above all on a nonblocking socket; the caller sends the rest, going
// by sent.
int psock_send(SocketHandle s, const void* data, size_t length, size_t* sent)
{
  // Without MSG_NOSIGNAL, writing to a closed connection raises SIGPIPE, which ends the process by
  // default. With it the call fails with EPIPE, reported as NETERR_CONNRESET.
  ssize_t n = send(s, data, length, MSG_NOSIGNAL);
  if (n < 0) return last_error();
  *sent = static_cast<size_t>(n);
  return 0;
}

// Success with got at 0 means, on a stream and for a nonzero length, that the peer has finished
// sending. With peek the bytes stay queued and the next call sees them again.
int psock_recv(SocketHandle s, void* data, size_t length, int peek, size_t* got)
{
  ssize_t n = recv(s, data, length, peek ? MSG_PEEK : 0);
  if (n < 0) return last_error();
  *got = static_cast<size_t>(n);
  return 0;
}

int psock_send_to(SocketHandle s, const void* data, size_t length, const SockAddr& to, size_t* sent)
{
  sockaddr_in sa = to_system(to);
  ssize_t n = sendto(s, data, length, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  if (n < 0) return last_error();
  *sent = static_cast<size_t>(n);
  return 0;
}

// Each call takes one datagram. If it is longer than length the excess is discarded, and got
// counts only the bytes that were stored.
int psock_recv_from(SocketHandle s, void* data, size_t length, int peek, size_t* got, SockAddr* from)
{
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  ssize_t n = recvfrom(s, data, length, peek ? MSG_PEEK : 0, reinterpret_cast<sockaddr*>(&sa), &len);
  if (n < 0) return last_error();
  *got = static_cast<size_t>(n);
  if (from) *from = from_system(sa);
  return 0;
}

// Waits until the socket is ready, the time is up or poll fails. Negative seconds wait without
// limit and 0 only tests. A timeout returns 0 with ready at 0, so callers must look at ready as
// well as the return value.
int psock_wait(SocketHandle s, int want, double seconds, int* ready)
{
  *ready = 0;
  // A fixed deadline, not a fixed duration, so that rounds repeated after a signal do not lengthen
  // the wait.
  double deadline = seconds >= 0 ? monotonic_seconds() + seconds : 0;
  for (;;) {
    pollfd p{};
    p.fd = s;
    if (want & SOCKET_READABLE) p.events |= POLLIN;
    if (want & SOCKET_WRITABLE) p.events |= POLLOUT;
    int ms = -1;
    if (seconds >= 0) {
      double left = deadline - monotonic_seconds();
      // Rounding up keeps a short rest from becoming a busy loop of zero waits: 0.0004 s gives 1
      // ms, not 0. The cap of 2e9 keeps the value inside an int; a longer wait goes round again
      // because its deadline has not passed.
      ms = left <= 0 ? 0 : static_cast<int>(std::ceil(left * 1000 > 2e9 ? 2e9 : left * 1000));
    }
    int r = poll(&p, 1, ms);
    if (r < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    if (r == 0) {
      if (seconds >= 0 && monotonic_seconds() < deadline) continue;  // rounded down
      return 0;
    }
    if (p.revents & POLLIN) *ready |= SOCKET_READABLE;
    if (p.revents & POLLOUT) *ready |= SOCKET_WRITABLE;
    // poll reports these three without being asked, so SOCKET_FAILED can appear whatever want
    // holds, also together with the other bits.
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) *ready |= SOCKET_FAILED;
    return 0;
  }
}

// Reading SO_ERROR also clears it, so the result must be kept: a second call returns 0 unless a
// new error has come up.
int psock_pending_error(SocketHandle s)
{
  int err = 0;
  socklen_t len = sizeof err;
  if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) < 0) return last_error();
  return psock_error_from_system(err);
}

int psock_peer_address(SocketHandle s, SockAddr* out)
{
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (getpeername(s, reinterpret_cast<sockaddr*>(&sa), &len) < 0) return last_error();
  *out = from_system(sa);
  return 0;
}

// After a bind to port 0 this tells which port the system picked.
int psock_local_address(SocketHandle s, SockAddr* out)
{
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len) < 0) return last_error();
  *out = from_system(sa);
  return 0;
}

int psock_lookup_name(const char* name, HostEntry* out)
{
  return lookup(out, [name](hostent* h, char* buf, size_t size, hostent** result, int* herr) {
    return gethostbyname_r(name, h, buf, size, result, herr);
  });
}

// The address is in network byte order, as in SockAddr. Capturing it by reference works because
// lookup finishes with the lambda before returning.
int psock_lookup_address(uint32_t address, HostEntry* out)
{
  return lookup(out, [&address](hostent* h, char* buf, size_t size, hostent** result, int* herr) {
    return gethostbyaddr_r(&address, 4, AF_INET, h, buf, size, result, herr);
  });
}

int psock_host_name(char* buffer, size_t size)
{
  if (size == 0) return NETERR_FAULT;
  if (gethostname(buffer, size) < 0) return last_error();
  // A name cut to fit need not be terminated, so the last byte is forced to 0. The size check
  // above keeps this index valid.
  buffer[size - 1] = 0;
  return 0;
}

// Unlike its neighbours this returns 1 when an address was found and 0 otherwise, including when
// the interface list cannot be read. The out bytes are written only when it returns 1.
int psock_mac_address(uint8_t out[6])
{
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) < 0) return 0;
  int found = 0;
  for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
    // An interface may have no address at all, hence the null test. Only AF_PACKET entries carry
    // the hardware address.
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_PACKET || (i->ifa_flags & IFF_LOOPBACK)) continue;
    const auto* ll = reinterpret_cast<const sockaddr_ll*>(i->ifa_addr);
    if (ll->sll_halen != 6) continue;
    // Virtual interfaces can report six zero bytes, which identify nothing, so the search goes on
    // to the next one.
    bool zero = true;
    for (int k = 0; k < 6; k++) zero = zero && ll->sll_addr[k] == 0;
    if (zero) continue;
    std::memcpy(out, ll->sll_addr, 6);
    found = 1;
  }
  freeifaddrs(list);
  return found;
}
