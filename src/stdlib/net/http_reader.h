// Reading an HTTP/1.1 response: the status line, the header fields the
// client acts on, and the body (chunked, of a known length, or until the
// server closes).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error_codes.h"
#include "stdlib/net/peer_reader.h"

constexpr size_t HTTP_STATUS_LINE_SIZE = 1024;
constexpr size_t HTTP_HEADER_LINE_SIZE = 32768;

struct HttpHead {
  int64_t content_length;  // -1 when none was given
  bool chunked;
  bool has_location;
  std::string location;
};

// The status of a status line, or ERR_HTTPERROR with 1001 (no "HTTP/"),
// 1002 (no version number) or 1003 (no space after it) stored for "%d".
ErrorCode http_parse_status(const char* line, int* status);
// Takes one header line into head: ERR_HTTPTE for a transfer coding other
// than chunked and identity, ERR_HTTPERROR with 3000 for a length that does
// not fit in 63 bits.
ErrorCode http_parse_header(std::string_view line, HttpHead* head);
// The size of a chunk's size line (hexadecimal, extensions after ';' left
// aside); ERR_HTTPERROR with 3000 when it has no hex digit or overflows.
ErrorCode http_parse_chunk_size(const char* line, uint64_t* size);

// One status line read through the reader (lines of at most 1024 bytes).
ErrorCode http_read_status(PeerReader& peer, char* line_buffer, int* status);
// Header lines until the empty line (lines of at most 32768 bytes).
ErrorCode http_read_headers(PeerReader& peer, char* line_buffer, HttpHead* head);
// The status after any number of "100 Continue" responses and their headers.
ErrorCode http_read_final_status(PeerReader& peer, char* status_line, char* header_line, int* status);
// The body as the head announces it, to the reader's body destination.
ErrorCode http_read_body(PeerReader& peer, char* line_buffer, const HttpHead& head);
