#include "stdlib/base64.h"

#include <atomic>
#include <cstring>

#include "core/auxlib/auxlib.h"
#include "core/files/file_handle.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::atomic<int> g_carriage_return{1};

// Decoding classes of a byte: its value 0-63, or one of these.
constexpr int8_t kSkip = -1;   // below '!': ignored anywhere
constexpr int8_t kPad = -2;    // '=': the value 0, ends the text
constexpr int8_t kBad = -3;    // outside the alphabet

struct DecodeTable {
  int8_t value[256];
  constexpr DecodeTable() : value{}
  {
    for (int c = 0; c < 256; c++) value[c] = c < '!' ? kSkip : kBad;
    for (int i = 0; i < 64; i++) value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    value[static_cast<unsigned char>('=')] = kPad;
  }
};
constexpr DecodeTable kDecode;

// Twelve input bits to their two output characters at once.
struct PairTable {
  char pair[4096][2];
  constexpr PairTable() : pair{}
  {
    for (int i = 0; i < 4096; i++) {
      pair[i][0] = kAlphabet[i >> 6];
      pair[i][1] = kAlphabet[i & 63];
    }
  }
};
constexpr PairTable kPairs;

// Encodes groups whole groups of 3 bytes into 4 * groups characters.
inline void encode_groups(const uint8_t* in, size_t groups, char* out)
{
  for (size_t g = 0; g < groups; g++, in += 3, out += 4) {
    uint32_t v = (uint32_t(in[0]) << 16) | (uint32_t(in[1]) << 8) | in[2];
    std::memcpy(out, kPairs.pair[v >> 12], 2);
    std::memcpy(out + 2, kPairs.pair[v & 4095], 2);
  }
}

// The last 1 or 2 bytes with their padding.
inline void encode_tail(const uint8_t* in, size_t rest, char out[4])
{
  uint32_t v = uint32_t(in[0]) << 16;
  if (rest == 2) v |= uint32_t(in[1]) << 8;
  out[0] = kAlphabet[v >> 18];
  out[1] = kAlphabet[(v >> 12) & 63];
  out[2] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
  out[3] = '=';
}

// Output in blocks to a file or a script string buffer.
class Sink {
 public:
  Sink(FileHandle* file, VmBuffer* sbuf) : file_(file), sbuf_(sbuf) {}
  char* room(size_t n)
  {
    if (fill_ + n > sizeof block_ && flush()) return nullptr;
    return block_ + fill_;
  }
  void used(size_t n)
  {
    fill_ += n;
    count_ += n;
  }
  ErrorCode flush()
  {
    if (fill_ == 0) return ERR_NONE;
    size_t n = fill_;
    fill_ = 0;
    if (file_) return vfs_write(file_, block_, n) == n ? ERR_NONE : ERR_WRITE;
    vm_buffer_add_bytes(sbuf_, block_, n);
    return ERR_NONE;
  }
  size_t count() const { return count_; }

 private:
  FileHandle* file_;
  VmBuffer* sbuf_;
  size_t fill_ = 0;
  size_t count_ = 0;
  char block_[16384];
};

}  // namespace

void base64_set_carriage_return(int on) { g_carriage_return.store(on ? 1 : 0, std::memory_order_relaxed); }
int base64_carriage_return() { return g_carriage_return.load(std::memory_order_relaxed); }
const char* base64_line_break() { return base64_carriage_return() ? "\r\n" : "\n"; }

ErrorCode base64_encode(FileHandle* file, VmBuffer* string_buffer, uint8_t* memory,
                        const uint8_t* data, size_t length, size_t* out_count,
                        int no_line_breaks)
{
  size_t groups = length / 3, rest = length % 3;
  if (!file && !string_buffer) {
    char* out = reinterpret_cast<char*>(memory);
    encode_groups(data, groups, out);
    if (rest) encode_tail(data + 3 * groups, rest, out + 4 * groups);
    if (out_count) *out_count = base64_encoded_size(length);
    return ERR_NONE;
  }
  // Files get lines of 72 characters (18 groups) unless told otherwise.
  const bool breaks = file && !no_line_breaks;
  const char* line_break = base64_line_break();
  const size_t break_length = std::strlen(line_break);
  const size_t per_line = breaks ? BASE64_LINE_LENGTH / 4 : 1024;
  Sink sink(file, string_buffer);
  ErrorCode code = ERR_NONE;
  size_t done = 0;
  bool first = true;
  while (!code && (done < groups || (rest && done == groups))) {
    size_t take = groups - done < per_line ? groups - done : per_line;
    bool tail_here = take < per_line && rest;  // the padded group ends this line
    size_t chars = 4 * take + (tail_here ? 4 : 0);
    if (chars == 0) {  // a line full of groups ended just before the tail
      take = 0;
      tail_here = true;
      chars = 4;
    }
    char* out = sink.room(chars + break_length);
    if (!out) {
      code = ERR_WRITE;
      break;
    }
    size_t at = 0;
    if (breaks && !first) {
      std::memcpy(out, line_break, break_length);
      at = break_length;
    }
    encode_groups(data + 3 * done, take, out + at);
    if (tail_here) encode_tail(data + 3 * (done + take), rest, out + at + 4 * take);
    sink.used(at + chars);
    done += take;
    first = false;
    if (tail_here) break;
  }
  if (!code) code = sink.flush();
  if (out_count) *out_count = sink.count();
  return code;
}

ErrorCode base64_decode(const char* text, uint8_t* memory, VmBuffer* string_buffer,
                        size_t length, size_t* out_count)
{
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const auto* end = p + length;
  size_t produced = 0;
  char chunk[3 * 1024];
  size_t chunk_fill = 0;
  auto emit = [&](const uint8_t* bytes, int n) {
    if (memory) {
      std::memcpy(memory + produced, bytes, static_cast<size_t>(n));
    } else if (string_buffer) {
      std::memcpy(chunk + chunk_fill, bytes, static_cast<size_t>(n));
      chunk_fill += static_cast<size_t>(n);
      if (chunk_fill > sizeof chunk - 3) {
        vm_buffer_add_bytes(string_buffer, chunk, chunk_fill);
        chunk_fill = 0;
      }
    }
    produced += static_cast<size_t>(n);
  };
  ErrorCode code = ERR_NONE;
  int8_t group[4];
  unsigned char last[4];
  int have = 0;
  while (p < end) {
    // The common case: four characters of the alphabet in a row.
    if (have == 0 && memory && end - p >= 4) {
      int a = kDecode.value[p[0]], b = kDecode.value[p[1]], c = kDecode.value[p[2]], d = kDecode.value[p[3]];
      if ((a | b | c | d) >= 0) {
        uint32_t v = uint32_t(a) << 18 | uint32_t(b) << 12 | uint32_t(c) << 6 | uint32_t(d);
        memory[produced] = static_cast<uint8_t>(v >> 16);
        memory[produced + 1] = static_cast<uint8_t>(v >> 8);
        memory[produced + 2] = static_cast<uint8_t>(v);
        produced += 3;
        p += 4;
        continue;
      }
    }
    unsigned char ch = *p++;
    int8_t v = kDecode.value[ch];
    if (v == kSkip) continue;
    if (v == kBad) {
      code = ERR_BADBASE64;
      break;
    }
    last[have] = ch;
    group[have++] = v == kPad ? 0 : v;
    if (have < 4) continue;
    have = 0;
    uint32_t w = uint32_t(group[0]) << 18 | uint32_t(group[1]) << 12 | uint32_t(group[2]) << 6 | uint32_t(group[3]);
    const uint8_t bytes[3] = {static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w)};
    int n = last[2] == '=' ? 1 : last[3] == '=' ? 2 : 3;
    emit(bytes, n);
    if (n < 3) break;  // padding ends the text
  }
  if (!code && have) code = ERR_BADBASE64;
  if (string_buffer && chunk_fill) vm_buffer_add_bytes(string_buffer, chunk, chunk_fill);
  if (out_count) *out_count = produced;
  return code;
}
