// Feeds arbitrary bytes to the port frame reader as a connection would
// deliver them, then hands an accepted payload to the owner's check and
// drains the queue.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/ports.h"

namespace {

struct Bytes {
  const uint8_t* data;
  size_t size, at;
};

bool read_from(void* ctx, void* buffer, size_t n)
{
  auto* b = static_cast<Bytes*>(ctx);
  if (b->size - b->at < n) return false;
  std::memcpy(buffer, b->data + b->at, n);
  b->at += n;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static bool named = [] {
    port_set_owned_name("port");
    return true;
  }();
  (void)named;
  Bytes b{data, size, 0};
  std::string payload;
  if (port_frame_read(read_from, &b, &payload) != PORT_FRAME_OK) return 0;
  port_message_receive(payload.data(), payload.size());
  char text[64];
  while (port_message_take(text, sizeof text)) {
  }
  // A payload of just a name and a text builds the very frame it came in.
  size_t zeros = 0;
  for (char c : payload) zeros += c == 0;
  std::string frame;
  const char* name = payload.c_str();
  if (zeros == 2 && port_frame_build(name, name + std::strlen(name) + 1, &frame) &&
      (frame.size() != b.at || std::memcmp(frame.data(), data, frame.size()) != 0))
    __builtin_trap();
  return 0;
}
