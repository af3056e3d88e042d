// Feeds arbitrary bytes as an HTTP response to the status, header and body
// readers in the order the URL client calls them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "stdlib/net/http_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  MemoryPeer peer(std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<char> status_line(HTTP_STATUS_LINE_SIZE), line(HTTP_HEADER_LINE_SIZE);
  int status = 0;
  HttpHead head{-1, false, false, {}};
  if (http_read_final_status(peer, status_line.data(), line.data(), &status)) return 0;
  if (http_read_headers(peer, line.data(), &head)) return 0;
  if (head.content_length < -1) __builtin_trap();
  http_read_body(peer, line.data(), head);
  // The body never holds more than the response did.
  if (peer.body.size() > size) __builtin_trap();
  return 0;
}
