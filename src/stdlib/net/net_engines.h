// The send and receive engines of client connections, shared by the
// network library's commands and the URL client. Both keep the runtime's
// events flowing between pieces, wait at most the network time-out for the
// peer, and report to the URL client's progress callback when one is set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/error_codes.h"

struct VmState;
struct NetClient;
struct FileHandle;

enum : int { RECEIVE_ALL = 0, RECEIVE_BYTES = 1, RECEIVE_LINE = 2 };
enum : int { RECEIVEDATA_PACKET = 0 };

constexpr size_t NET_PIECE_SIZE = 8192;

// Where received bytes go; the first one set is used.
struct ReceiveTarget {
  FileHandle* file = nullptr;
  char* buffer = nullptr;  // fixed capacity; a line is ended with a zero byte
  size_t capacity = 0;
  std::string* text = nullptr;  // grows with the bytes received
  int callback = 0;             // stack index of a script function
  int userdata = 0;             // stack index of the callback's userdata, 0 none
};

struct ReceiveResult {
  int status;      // the socket status the receive ended with (0 done)
  ErrorCode code;  // what stopped it early: a quit or the events' code, the
                   // callback's error or abort (ERR_USERABORT), the target's
                   // ERR_MEM or ERR_WRITE; 0 otherwise
  uint64_t count;  // bytes delivered
};

// RECEIVEALL takes everything until the peer closes (or, without wait,
// what is there); RECEIVEBYTES at most count bytes; RECEIVELINE one line,
// without its "\n" and every "\r". A callback that closes the connection
// ends the receive with the connection's lookup error.
ReceiveResult net_receive(VmState* vm, NetClient* client, int mode, uint64_t count, bool wait,
                          ReceiveTarget& target);
// The outcome as one code, for buffer and file targets: the stop code, or
// ERR_RECVCLOSED, ERR_RECVTIMEOUT, ERR_SOCKET with the text stored.
ErrorCode receive_outcome(const ReceiveResult& r);

struct SendResult {
  int status;
  ErrorCode code;  // a quit or the events' code, or the progress callback's
  uint64_t sent;
};
SendResult net_send(VmState* vm, NetClient* client, const char* data, size_t length);
// ERR_USERABORT for a quit, the events' or callback's code, ERR_SENDDATA for
// a short send, ERR_SOCKET with the error text.
ErrorCode net_send_all(VmState* vm, NetClient* client, const char* data, size_t length);

// The URL client's progress callback: the function at argument 3 of the
// running command gets {action, count, total, userdata}. ERR_USERABORT when
// it returns true or a quit was requested, its error code when it failed.
ErrorCode net_progress_callback(VmState* vm, NetClient* client);

// Calls the function under the nargs top values in protected mode with the
// error-handler nesting tag set; *returned_true tells whether its first
// result was true (or 1). Its code, or ERR_USERABORT after a quit request.
ErrorCode net_call_script(VmState* vm, int nargs, bool* returned_true);
