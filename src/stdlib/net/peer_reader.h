// What the HTTP and FTP readers need of a peer: lines and runs of bytes.
// The URL client reads them from its connections; a response held in
// memory (tests, fuzz targets) is read through MemoryPeer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/error_codes.h"

struct PeerReader {
  virtual ~PeerReader() = default;
  // One line into buffer, without its "\n" and every "\r", ended with a zero
  // byte: 0, ERR_MEM when it does not fit, or the code that ended the read.
  virtual ErrorCode line(char* buffer, size_t capacity) = 0;
  // count bytes: to the body's destination when body is set, else dropped.
  virtual ErrorCode bytes(uint64_t count, bool body) = 0;
  // Everything until the peer closes, to the body's destination.
  virtual ErrorCode rest() = 0;
};

// A peer whose whole answer is in memory; body bytes collect in body.
struct MemoryPeer : PeerReader {
  std::string_view data;
  size_t at = 0;
  std::string body;

  explicit MemoryPeer(std::string_view bytes) : data(bytes) {}

  ErrorCode line(char* buffer, size_t capacity) override
  {
    size_t used = 0;
    while (at < data.size()) {
      char c = data[at++];
      if (c == '\n') {
        buffer[used] = 0;
        return ERR_NONE;
      }
      if (c == '\r') continue;
      if (used + 1 >= capacity) return ERR_MEM;
      buffer[used++] = c;
    }
    buffer[used] = 0;
    return ERR_RECVCLOSED;
  }
  ErrorCode bytes(uint64_t count, bool to_body) override
  {
    size_t n = count < data.size() - at ? static_cast<size_t>(count) : data.size() - at;
    if (to_body) body.append(data.substr(at, n));
    at += n;
    return n == count ? ERR_NONE : ERR_RECVCLOSED;
  }
  ErrorCode rest() override { return bytes(data.size() - at, true); }
};
