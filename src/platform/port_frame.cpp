// The port frame and the queue of received messages, without sockets.
#include <cstring>
#include <deque>
#include <mutex>

#include "base/text_encoding.h"
#include "platform/ports.h"

namespace {

// Guards g_owned. port_set_owned_name takes g_queue_lock while it holds this one, so code that
// holds g_queue_lock must not ask for this lock.
std::mutex g_name_lock;
std::string g_owned;

std::mutex g_queue_lock;  // the port-message lock
std::deque<std::string> g_queue;  // whole payloads: name, zero, text, zero

void put_u32(std::string* out, uint32_t v)
{
  for (int i = 0; i < 4; i++) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint32_t get_u32(const unsigned char* p)
{
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

// The bytes are read as unsigned, so a character above 0x7F gives the same hash whether char is
// signed or not. The multiplication wraps modulo 2^64, and an empty name gives the start value.
uint64_t port_name_hash(const char* name)
{
  uint64_t h = 14695981039346656037ull;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; p++) {
    h ^= *p;
    h *= 1099511628211ull;
  }
  return h;
}

void port_socket_name(const char* name, char out[17])
{
  static const char kHex[] = "0123456789abcdef";
  uint64_t h = port_name_hash(name);
  // Filled from the last digit backwards, so a small hash keeps its leading zeros and the name has
  // 16 digits.
  for (int i = 15; i >= 0; i--, h >>= 4) out[i] = kHex[h & 15];
  out[16] = 0;
}

bool port_frame_build(const char* name, const char* text, std::string* frame)
{
  size_t name_len = std::strlen(name), text_len = std::strlen(text);
  if (name_len + text_len + 2 > PORT_FRAME_MAX) return false;
  try {
    frame->clear();
    frame->reserve(8 + name_len + text_len + 2);
    put_u32(frame, PORT_TAG);
    put_u32(frame, static_cast<uint32_t>(name_len + text_len + 2));
    // The + 1 takes each string's own terminator along as the zero byte of the format: name "A"
    // and text "hi" make a payload of 5 bytes and a frame of 13.
    frame->append(name, name_len + 1);
    frame->append(text, text_len + 1);
  } catch (...) {
    return false;
  }
  return true;
}

int port_frame_read(bool (*read_exact)(void*, void*, size_t), void* ctx, std::string* payload)
{
  unsigned char header[8];
  if (!read_exact(ctx, header, sizeof header)) return PORT_FRAME_SHORT;
  if (get_u32(header) != PORT_TAG) return PORT_FRAME_BAD_TAG;
  uint32_t length = get_u32(header + 4);
  // Checked before the resize, so a length claimed by the sender cannot make us allocate more than
  // PORT_FRAME_MAX.
  if (length > PORT_FRAME_MAX) return PORT_FRAME_TOO_LONG;
  try {
    payload->resize(length);
  } catch (...) {
    return PORT_FRAME_NO_MEMORY;
  }
  // A length of 0 skips the reading and is refused by the check below. That check looks for the
  // name's zero in the first length - 1 bytes, so the final zero cannot serve as both.
  if (length && !read_exact(ctx, payload->data(), length)) return PORT_FRAME_SHORT;
  // name, zero, text, zero: a zero ends the name, and the last byte is one.
  if (length < 2 || (*payload)[length - 1] != 0 || std::memchr(payload->data(), 0, length - 1) == nullptr)
    return PORT_FRAME_BAD_PAYLOAD;
  return PORT_FRAME_OK;
}

int port_message_receive(const char* payload, size_t size)
{
  // A copy, so the name lock is free again before the queue lock is taken. The size test leaves
  // room for the name and two zeros, which keeps the comparisons below inside the payload.
  std::string owned = port_owned_name();
  if (owned.empty() || size < owned.size() + 2) return 0;
  if (std::memcmp(payload, owned.data(), owned.size()) != 0 || payload[owned.size()] != 0) return 0;
  if (payload[size - 1] != 0) return 0;
  const char* text = payload + owned.size() + 1;
  if (std::strcmp(text, PORT_PROBE_TEXT) == 0) return 1;
  try {
    std::lock_guard<std::mutex> hold(g_queue_lock);
    g_queue.emplace_back(payload, size);
  } catch (...) {
    // No memory: the message is dropped, yet it was ours to take.
  }
  return 1;
}

int port_message_take(char* buffer, size_t size)
{
  std::string payload;
  {
    std::lock_guard<std::mutex> hold(g_queue_lock);
    if (g_queue.empty()) return 0;
    payload.swap(g_queue.front());
    g_queue.pop_front();
  }
  const char* text = payload.c_str() + std::strlen(payload.c_str()) + 1;
  // With size 0 nothing is written, yet the message has left the queue and the result is 1.
  if (size) {
    // A cut keeps whole characters: half of one fails every string command.
    const size_t n = text_cut_length(text, std::strlen(text), size - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
  }
  return 1;
}

void port_set_owned_name(const char* name)
{
  std::lock_guard<std::mutex> hold(g_name_lock);
  g_owned = name ? name : "";
  // Only an empty name empties the queue; a change to another name keeps the messages already
  // waiting.
  if (g_owned.empty()) {
    std::lock_guard<std::mutex> q(g_queue_lock);
    g_queue.clear();
  }
}

std::string port_owned_name()
{
  std::lock_guard<std::mutex> hold(g_name_lock);
  return g_owned;
}
