// Message ports: running players send each other text messages by port name.
//
// A port is a Unix stream socket in a folder private to the user:
// $XDG_RUNTIME_DIR/pantomime-ports, or "pantomime-ports-<uid>" in the
// temporary folder when XDG_RUNTIME_DIR names no folder. The folder must be
// a real folder (no link) owned by the user with mode 0700, else no port is
// made or reached. The socket's file name is the 16 lower-case hex digits of
// the FNV-1a-64 hash of the port name, so a name never becomes a path; two
// names with one hash meet the same socket, whose owner answers 0 for the
// name it does not own.
//
// One connection carries one frame: u32 tag 0xAF1609AF, u32 length (both
// little-endian), then length bytes: the port name, a zero byte, the text, a
// zero byte (bytes in the sender's TextMode). The owner answers one byte: 1
// when it owns the name and queued the message (or answered the probe text
// "__TESTPORT"), else 0. A frame over 1 MiB, or whose text has no zero byte
// after it, is refused unread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/error_codes.h"

constexpr uint32_t PORT_TAG = 0xAF1609AF;
constexpr uint32_t PORT_FRAME_MAX = 1u << 20;  // payload bytes
constexpr const char* PORT_PROBE_TEXT = "__TESTPORT";

// Creates this program's port (a second call replaces the first one's name).
// ERR_PORTNOTAVAIL when another program owns the name (or it is already
// this program's), ERR_MEM for a name over 199 bytes, ERR_CREATEPORT when
// the socket cannot be made. Runs on the calling thread.
ErrorCode create_port(const char* name);
// Sends text to the program that owns the port: ERR_WRONGUSAGE for this
// program's own port, ERR_FINDPORT when nobody accepts it within 5 seconds.
ErrorCode send_port_message(const char* port, const char* text);
// The oldest queued message: its text (after the port name) into buffer,
// always terminated. 1 when one was taken.
int port_message_take(char* buffer, size_t size);
// Closes the port (its socket file goes) and drops queued messages.
void port_close();

// ---- The frame, without sockets ------------------------------------------------
// The hash and the socket's file name (16 hex digits and a terminator).
uint64_t port_name_hash(const char* name);
void port_socket_name(const char* name, char out[17]);
// The whole frame for name and text; false when the payload would exceed
// PORT_FRAME_MAX or memory runs out.
bool port_frame_build(const char* name, const char* text, std::string* frame);

enum : int {
  PORT_FRAME_OK = 0,
  PORT_FRAME_SHORT = 1,        // the connection ended or timed out
  PORT_FRAME_BAD_TAG = 2,
  PORT_FRAME_TOO_LONG = 3,
  PORT_FRAME_BAD_PAYLOAD = 4,  // no zero after the name, or none after the text
  PORT_FRAME_NO_MEMORY = 5,
};
// Reads one frame through read_exact (true when all n bytes came) and checks
// it; the payload lands in *payload. A PORT_FRAME_* status.
int port_frame_read(bool (*read_exact)(void* ctx, void* buffer, size_t n), void* ctx, std::string* payload);
// The owner's answer to a checked payload: 1 when it names this program's
// port (the message is queued unless it is the probe), else 0.
int port_message_receive(const char* payload, size_t size);

// The name this program's port answers to ("" when none), for the listener.
void port_set_owned_name(const char* name);
std::string port_owned_name();
