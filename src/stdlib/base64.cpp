#include "stdlib/base64.h"

#include <atomic>
#include <cstring>

#include "core/auxlib/auxlib.h"
#include "core/files/file_handle.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::atomic<int> g_carriage_return{1};

// -1 for characters outside the alphabet; '=' reads as 0.
struct DecodeTable {
  int8_t value[256];
  constexpr DecodeTable() : value{}
  {
    for (int c = 0; c < 256; c++) value[c] = -1;
    for (int i = 0; i < 64; i++) value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    value[static_cast<unsigned char>('=')] = 0;
  }
};

// Collects output and writes it in blocks: one file write per few KiB, and
// the line rule applied as characters pass.
class Sink {
 public:
  Sink(FileHandle* file, VmBuffer* sbuf, uint8_t* memory, int no_breaks)
      : file_(file), sbuf_(sbuf), memory_(memory), breaks_(file && !no_breaks),
        line_break_(base64_line_break()), break_length_(std::strlen(line_break_)) {}

  ErrorCode put4(const char out[4])
  {
    for (int i = 0; i < 4; i++) {
      if (breaks_ && column_ == BASE64_LINE_LENGTH) {
        for (size_t k = 0; k < break_length_; k++) push(line_break_[k]);
        column_ = 0;
      }
      push(out[i]);
      column_++;
    }
    return fill_ >= sizeof block_ - 8 ? flush() : ERR_NONE;
  }

  ErrorCode flush()
  {
    if (fill_ == 0) return ERR_NONE;
    size_t n = fill_;
    fill_ = 0;
    if (file_) {
      if (vfs_write(file_, block_, n) != n) return ERR_WRITE;
    } else if (sbuf_) {
      vm_buffer_add_bytes(sbuf_, block_, n);
    } else {
      std::memcpy(memory_, block_, n);
      memory_ += n;
    }
    return ERR_NONE;
  }

  size_t count() const { return count_; }

 private:
  void push(char c)
  {
    block_[fill_++] = c;
    count_++;
  }

  FileHandle* file_;
  VmBuffer* sbuf_;
  uint8_t* memory_;
  bool breaks_;
  const char* line_break_;
  size_t break_length_;
  size_t column_ = 0;
  size_t count_ = 0;
  size_t fill_ = 0;
  char block_[8192];
};

}  // namespace

void base64_set_carriage_return(int on) { g_carriage_return.store(on ? 1 : 0, std::memory_order_relaxed); }
int base64_carriage_return() { return g_carriage_return.load(std::memory_order_relaxed); }
const char* base64_line_break() { return base64_carriage_return() ? "\r\n" : "\n"; }

ErrorCode base64_encode(FileHandle* file, VmBuffer* string_buffer, uint8_t* memory,
                        const uint8_t* data, size_t length, size_t* out_count,
                        int no_line_breaks)
{
  Sink sink(file, string_buffer, memory, no_line_breaks);
  ErrorCode code = ERR_NONE;
  size_t i = 0;
  for (; i + 3 <= length && !code; i += 3) {
    uint32_t v = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8) | data[i + 2];
    const char out[4] = {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63],
                         kAlphabet[v & 63]};
    code = sink.put4(out);
  }
  size_t rest = length - i;
  if (!code && rest) {
    uint32_t v = uint32_t(data[i]) << 16;
    if (rest == 2) v |= uint32_t(data[i + 1]) << 8;
    const char out[4] = {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63],
                         rest == 2 ? kAlphabet[(v >> 6) & 63] : '=', '='};
    code = sink.put4(out);
  }
  if (!code) code = sink.flush();
  if (out_count) *out_count = sink.count();
  return code;
}

ErrorCode base64_decode(const char* text, uint8_t* memory, VmBuffer* string_buffer,
                        size_t length, size_t* out_count)
{
  static constexpr DecodeTable kTable;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  size_t produced = 0;
  unsigned char group[4];
  int have = 0;
  ErrorCode code = ERR_NONE;
  char chunk[3 * 1024];
  size_t chunk_fill = 0;
  auto emit = [&](const unsigned char* bytes, int n) {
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
  for (size_t i = 0; i < length; i++) {
    unsigned char c = p[i];
    if (c < '!') continue;
    if (kTable.value[c] < 0) {
      code = ERR_BADBASE64;
      break;
    }
    group[have++] = c;
    if (have < 4) continue;
    have = 0;
    uint32_t v = (uint32_t(kTable.value[group[0]]) << 18) | (uint32_t(kTable.value[group[1]]) << 12) |
                 (uint32_t(kTable.value[group[2]]) << 6) | uint32_t(kTable.value[group[3]]);
    const unsigned char bytes[3] = {static_cast<unsigned char>(v >> 16),
                                    static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    int n = group[2] == '=' ? 1 : group[3] == '=' ? 2 : 3;
    emit(bytes, n);
    if (n < 3) break;  // padding ends the text
  }
  if (!code && have) code = ERR_BADBASE64;
  if (string_buffer && chunk_fill) vm_buffer_add_bytes(string_buffer, chunk, chunk_fill);
  if (out_count) *out_count = produced;
  return code;
}
