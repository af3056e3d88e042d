// IPv4 sockets for the network library: non-blocking TCP and UDP sockets, a
// wait for readiness, host lookups, the host name and the first network
// adapter's hardware address. Every failure is reported with the error
// numbers scripts have always seen (the 10000 and 11000 series), so the
// status codes and error texts above this layer do not depend on the system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using SocketHandle = int;
constexpr SocketHandle SOCKET_NONE = -1;

// The error numbers of the network layer.
enum : int {
  NETERR_INTR = 10004, NETERR_ACCES = 10013, NETERR_FAULT = 10014, NETERR_INVAL = 10022,
  NETERR_MFILE = 10024, NETERR_WOULDBLOCK = 10035, NETERR_INPROGRESS = 10036,
  NETERR_ALREADY = 10037, NETERR_NOTSOCK = 10038, NETERR_DESTADDRREQ = 10039,
  NETERR_MSGSIZE = 10040, NETERR_PROTOTYPE = 10041, NETERR_NOPROTOOPT = 10042,
  NETERR_PROTONOSUPPORT = 10043, NETERR_SOCKTNOSUPPORT = 10044, NETERR_OPNOTSUPP = 10045,
  NETERR_PFNOSUPPORT = 10046, NETERR_AFNOSUPPORT = 10047, NETERR_ADDRINUSE = 10048,
  NETERR_ADDRNOTAVAIL = 10049, NETERR_NETDOWN = 10050, NETERR_NETUNREACH = 10051,
  NETERR_NETRESET = 10052, NETERR_CONNABORTED = 10053, NETERR_CONNRESET = 10054,
  NETERR_NOBUFS = 10055, NETERR_ISCONN = 10056, NETERR_NOTCONN = 10057,
  NETERR_SHUTDOWN = 10058, NETERR_TIMEDOUT = 10060, NETERR_CONNREFUSED = 10061,
  NETERR_HOSTDOWN = 10064, NETERR_HOSTUNREACH = 10065, NETERR_PROCLIM = 10067,
  NETERR_HOST_NOT_FOUND = 11001, NETERR_TRY_AGAIN = 11002, NETERR_NO_RECOVERY = 11003,
  NETERR_NO_DATA = 11004,
  // A system error without a counterpart: this base plus the system's number.
  NETERR_OTHER_BASE = 20000,
};

// An IPv4 address in network byte order and a port in host order.
struct SockAddr {
  uint32_t address;
  uint16_t port;
};
constexpr uint32_t SOCKADDR_ANY = 0;

enum SocketKind : int { SOCKET_STREAM = 0, SOCKET_DATAGRAM = 1 };

// Readiness bits of psock_wait.
enum : int { SOCKET_READABLE = 1, SOCKET_WRITABLE = 2, SOCKET_FAILED = 4 };

// Each returns 0 or an error number.
int psock_open(SocketKind kind, SocketHandle* out);
void psock_close(SocketHandle s);
int psock_set_nonblocking(SocketHandle s, int on);
int psock_set_reuse_address(SocketHandle s);
int psock_bind(SocketHandle s, const SockAddr& address);
int psock_listen(SocketHandle s, int backlog);
// A pending connect gives NETERR_INPROGRESS.
int psock_connect(SocketHandle s, const SockAddr& address);
int psock_accept(SocketHandle s, SocketHandle* out, SockAddr* peer);
// Sends never raise a signal when the peer has gone.
int psock_send(SocketHandle s, const void* data, size_t length, size_t* sent);
// *got 0 with result 0: the stream's peer closed (or an empty datagram).
int psock_recv(SocketHandle s, void* data, size_t length, int peek, size_t* got);
int psock_send_to(SocketHandle s, const void* data, size_t length, const SockAddr& to,
                  size_t* sent);
int psock_recv_from(SocketHandle s, void* data, size_t length, int peek, size_t* got,
                    SockAddr* from);
// Waits until one of the wanted bits holds or seconds pass (negative: no
// limit); *ready receives the bits that hold, 0 after the time. A signal that
// interrupts the wait does not end it.
int psock_wait(SocketHandle s, int want, double seconds, int* ready);
// The socket's pending error (0 none), cleared by the read.
int psock_pending_error(SocketHandle s);
int psock_peer_address(SocketHandle s, SockAddr* out);
int psock_local_address(SocketHandle s, SockAddr* out);

struct HostEntry {
  std::string name;
  std::vector<std::string> aliases;
  std::vector<uint32_t> addresses;  // network byte order
};
// Host lookups: 0 or one of the NETERR_HOST_NOT_FOUND .. NETERR_NO_DATA numbers.
int psock_lookup_name(const char* name, HostEntry* out);
int psock_lookup_address(uint32_t address, HostEntry* out);
int psock_host_name(char* buffer, size_t size);
// The first adapter that is not a loopback and has a non-zero address:
// 1 with its six bytes, 0 when there is none.
int psock_mac_address(uint8_t out[6]);
// The error number of a system error code.
int psock_error_from_system(int code);
