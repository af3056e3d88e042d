/*
 * Carries debug text to standard output or to a file chosen at run time, and reads lines from
 * standard input. The formatted prints end in debug_write, which picks the target under g_lock.
 * Text for the console is turned from Latin-1 into UTF-8 when the text mode asks for it, and typed
 * lines go the other way; a debug file gets the bytes unchanged.
 */
#include "platform/console.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "base/text_encoding.h"

namespace {

std::mutex g_lock;
FILE* g_debug_file = nullptr;

void write_console(const char* text, size_t length) {
  if (text_mode() == TEXTMODE_LATIN1) {
    std::string utf8;
    utf8.reserve(length * 2);
    for (size_t i = 0; i < length; i++) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      if (c < 0x80) {
        utf8 += static_cast<char>(c);
      } else {
        // A Latin-1 byte from 0x80 up becomes two UTF-8 bytes: 0xE9 gives 0xC3 0xA9. Hence the
        // reserve of twice the length.
        utf8 += static_cast<char>(0xC0 | (c >> 6));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  } else {
    std::fwrite(text, 1, length, stdout);
  }
}

}  // namespace

void set_debug_output(const char* device) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_debug_file) {
    std::fclose(g_debug_file);
    g_debug_file = nullptr;
  }
  // The file name follows the prefix directly: "::filelog.txt" opens log.txt. Any other device, or
  // a file that cannot be opened, leaves the output on the console.
  if (device && std::strncmp(device, "::file", 6) == 0 && device[6] != '\0')
    g_debug_file = std::fopen(device + 6, "wb");
}

void debug_output_close() { set_debug_output(nullptr); }

int debug_output_is_file() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_debug_file != nullptr;
}

void debug_write(const char* text, size_t length) {
  // The lock is not recursive, so debug_vprint must not hold it when it calls here.
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_debug_file) {
    std::fwrite(text, 1, length, g_debug_file);
    std::fflush(g_debug_file);
  } else {
    write_console(text, length);
  }
}

void debug_vprint(const char* format, va_list args) {
  char small[2048];
  va_list copy;
  // The first vsnprintf uses up its argument list, and a long text needs a second pass over the
  // arguments.
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return;
  // n leaves out the terminator, so 2047 bytes still fit in small and 2048 go to the heap.
  if (static_cast<size_t>(n) < sizeof small) {
    debug_write(small, static_cast<size_t>(n));
    return;
  }
  std::vector<char> big;
  try {
    big.resize(static_cast<size_t>(n) + 1);
  } catch (...) {
    return;  // no memory: nothing is printed
  }
  std::vsnprintf(big.data(), big.size(), format, args);
  debug_write(big.data(), static_cast<size_t>(n));
}

void debug_print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  debug_vprint(format, args);
  va_end(args);
}

void debug_flush_stdout() { std::fflush(stdout); }

int debug_prompt(char* buffer, size_t size) {
  if (size == 0) return 0;
  // A prompt printed without a line end would otherwise stay in the buffer while we wait for
  // input.
  std::fflush(stdout);
  std::string line;
  int c;
  while ((c = std::fgetc(stdin)) != EOF && c != '\n') line += static_cast<char>(c);
  // Only an end of input with nothing read counts as failure; a last line without a line end is
  // still returned.
  if (c == EOF && line.empty()) {
    buffer[0] = '\0';
    return 0;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (text_mode() == TEXTMODE_LATIN1) {
    std::vector<char> out(line.size() + 1);
    utf8_to_latin1(line.c_str(), out.data(), line.size(), nullptr);
    line = out.data();
  }
  // Do not leave half a UTF-8 character at the cut.
  const size_t n = text_cut_length(line.data(), line.size(), size - 1);
  std::memcpy(buffer, line.data(), n);
  buffer[n] = '\0';
  return 1;
}

int console_read_line(char* buffer, size_t size) { return debug_prompt(buffer, size); }

void console_write_stderr_line(const char* text) {
  std::lock_guard<std::mutex> hold(g_lock);
  std::fflush(stdout);
  std::fputs(text, stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

int bounded_sprintf(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // With size 0 nothing is written. The result is the length the whole text needs, so a value of
  // size or more means it was cut.
  int n = std::vsnprintf(size ? buffer : nullptr, size, format, args);
  va_end(args);
  return n;
}
