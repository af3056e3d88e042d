// What the HTTP and FTP readers need of a peer: lines and runs of bytes.
// The URL client reads them from its connections; tests and fuzz targets
// from memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/error/error_codes.h"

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
