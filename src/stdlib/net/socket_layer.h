// The socket layer under the network library and the URL client: records
// for TCP and UDP sockets with their time-outs and receive buffer, one call
// per operation that waits as the time-out allows, a connect that keeps the
// runtime's events flowing, host lookups and the fixed error texts.
//
// Every operation returns a status: 0 done, -1 time-out, -2 closed, -3 a
// failed connect without an error number, anything else an error number.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/error_codes.h"
#include "platform/sockets.h"

struct VmState;

enum : int { SOCK_DONE = 0, SOCK_TIMEOUT = -1, SOCK_CLOSED = -2, SOCK_CONNECT_FAILED = -3 };

// Seconds allowed for one wait and for the whole operation (-1: unlimited),
// and when the operation began (seconds since 1970, set by the caller).
struct SocketTimeout {
  double block;
  double total;
  double start;
};

struct SocketRecord;

// The operations the receive buffer reads through.
struct SocketIo {
  SocketRecord* context;
  int (*send)(SocketRecord* r, const void* data, size_t length, double* count, SocketTimeout* t);
  int (*recv)(SocketRecord* r, void* data, size_t length, double* count, SocketTimeout* t);
  const char* (*error_text)(int status);
};

constexpr size_t SOCKET_BUFFER_SIZE = 8192;

struct SocketBuffer {
  double birthday;
  uint64_t sent;
  uint64_t received;
  SocketIo* io;
  SocketTimeout* timeout;
  uint64_t first;  // next unread byte
  uint64_t last;   // bytes held
  char data[SOCKET_BUFFER_SIZE];
};

struct SocketRecord {
  SocketHandle socket;  // SOCKET_NONE when closed
  SocketIo io;
  SocketBuffer buffer;
  SocketTimeout timeout;
};

struct UdpSocketRecord {
  SocketHandle socket;
  SocketTimeout timeout;
  char datagram[SOCKET_BUFFER_SIZE];
};

// The system needs no start: both succeed and do nothing.
int socket_startup();
void socket_cleanup();

int socket_create(SocketHandle* out, SocketKind kind);
// A new record around a non-blocking TCP socket (time-outs unlimited).
// ERR_MEM, or ERR_SOCKET with the error text stored for the message.
ErrorCode socket_record_new(SocketRecord** out);
// A new record around a socket that exists (an accepted one); NULL when out
// of memory (the socket is then closed).
SocketRecord* socket_record_wrap(SocketHandle socket);
// Closes the socket and frees the record (NULL allowed).
void socket_record_free(SocketRecord* r);
UdpSocketRecord* udp_record_new();
void udp_record_free(UdpSocketRecord* r);

int socket_set_nonblocking(SocketHandle s);
void socket_destroy(SocketHandle* s);
int socket_bind(SocketHandle s, const SockAddr& address);
int socket_listen(SocketHandle s, int backlog);

// Connects in slices of 10 ms, letting the runtime process events between
// them. A stop request gives -1 with the events' code (0 for a quit) in
// *code_out; otherwise *code_out stays 0.
int socket_connect_pumped(VmState* vm, SocketRecord* r, const SockAddr& address, int timeout_ms,
                          ErrorCode* code_out);
int socket_accept(SocketRecord* r, SocketHandle* out, SockAddr* peer, SocketTimeout* t);
int socket_send(SocketRecord* r, const void* data, size_t length, double* count, SocketTimeout* t);
int socket_recv(SocketRecord* r, void* data, size_t length, double* count, SocketTimeout* t);
int socket_sendto(UdpSocketRecord* r, const void* data, size_t length, const SockAddr& to,
                  double* count);
int socket_recvfrom(UdpSocketRecord* r, void* data, size_t length, double* count, SockAddr* from);
// Whether data waits: 0 data (an empty datagram counts), -2 closed, -1 none.
int socket_peek(SocketHandle s, SocketTimeout* t, int is_udp);

int socket_gethostbyname(const char* name, HostEntry* out);
int socket_gethostbyaddr(uint32_t address, HostEntry* out);

// Seconds the next wait may take; -1 without limit.
double timeout_get_retry(const SocketTimeout& t);
double timeout_get_retry_at(const SocketTimeout& t, double now);

const char* io_error_text(int status);
const char* socket_error_text(int status);
const char* host_error_text(int status);
const char* winsock_error_text(int code);

// "XX:XX:XX:XX:XX:XX" of the first network adapter; buffer (18 bytes) is
// left as it was when there is none.
void mac_address_text(char* buffer);
