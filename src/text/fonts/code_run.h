// The characters of a run for the outline engines: code points of valid
// UTF-8 when asked for, else one ISO 8859-1 code per byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/mem.h"
#include "stdlib/string/string_chars.h"
#include "text/fonts/utf8_codepoints.h"

class CodeRun {
public:
  CodeRun(const char* text, int length, int utf8)
  {
    const size_t n = length > 0 ? static_cast<size_t>(length) : 0;
    uint32_t* codes = nullptr;
    size_t count = 0;
    if (utf8_to_codepoints(text, n, utf8 ? ENCODING_UTF8 : 0, local_, sizeof local_, &codes, &count, &allocated_) ==
        ERR_NONE) {
      codes_ = codes;
      count_ = count;
      return;
    }
    wide_.assign(reinterpret_cast<const unsigned char*>(text), reinterpret_cast<const unsigned char*>(text) + n);
    codes_ = wide_.data();
    count_ = wide_.size();
  }
  ~CodeRun()
  {
    if (allocated_) mem_free(const_cast<uint32_t*>(codes_));
  }
  CodeRun(const CodeRun&) = delete;
  CodeRun& operator=(const CodeRun&) = delete;
  size_t size() const { return count_; }
  uint32_t operator[](size_t i) const { return codes_[i]; }

private:
  uint32_t local_[256];
  const uint32_t* codes_ = nullptr;
  size_t count_ = 0;
  int allocated_ = 0;
  std::vector<uint32_t> wide_;
};
