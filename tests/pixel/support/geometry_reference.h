// Runs tests/pixel/reference/geometry_reference.py on case lines and parses
// its answers, for the kernels whose sampling no independent tool shares.
// Header-only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "pixel/kernels/pixel_rows.h"
#include "pixel_files.h"

namespace pm_test {

// Appends numbers to a case line.
class CaseLine {
 public:
  explicit CaseLine(const char* op) : text_(op) {}
  template <typename T>
  CaseLine& add(const T& values) {
    for (auto v : values) text_ += " " + std::to_string(static_cast<long long>(v));
    return *this;
  }
  CaseLine& num(long long v) {
    text_ += " " + std::to_string(v);
    return *this;
  }
  // A double that Python reads back to the same bits.
  CaseLine& real(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, " %.17g", v);
    text_ += buf;
    return *this;
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// A picture in raw buffers as the kernels take it: padded pixel rows, mask
// rows whose pixels start at a given bit, alpha rows; filled from the
// values of a case, read back as the reference lists results (pixels as
// stored, then mask bits, then alpha bytes).
struct RawPlanes {
  int w, h, bpp;
  int modulo;  // pixels
  int mask_start, mask_modulo;  // bits, bytes
  std::vector<uint8_t> px, mask, alpha;  // alpha rows of modulo bytes

  RawPlanes(int width, int height, int bytes, int pad, int start_bit, uint8_t fill = 0)
      : w(width), h(height), bpp(bytes), modulo(width + pad), mask_start(start_bit),
        mask_modulo((start_bit + width + 7) / 8 + 1), px(static_cast<size_t>(modulo) * height * bytes, fill),
        mask(static_cast<size_t>(mask_modulo) * height, fill), alpha(static_cast<size_t>(modulo) * height, fill) {}

  uint8_t* pixel(int x, int y) { return &px[(static_cast<size_t>(y) * modulo + x) * bpp]; }
  uint8_t* mask_row(int y) { return &mask[static_cast<size_t>(y) * mask_modulo]; }
  uint8_t* alpha_row(int y) { return &alpha[static_cast<size_t>(y) * modulo]; }

  // Every pixel word (little-endian host) set to one value.
  void fill_pixels(uint32_t v) {
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) std::memcpy(pixel(x, y), &v, bpp);
  }
  void put(const std::vector<uint32_t>& pixels, const std::vector<uint8_t>* bits, const std::vector<uint8_t>* bytes) {
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        const size_t i = static_cast<size_t>(y) * w + x;
        std::memcpy(pixel(x, y), &pixels[i], bpp);
        if (bits) mask_bit_put(mask_row(y), mask_start + x, (*bits)[i]);
        if (bytes) alpha_row(y)[x] = (*bytes)[i];
      }
  }
  std::vector<int64_t> values(bool with_mask, bool with_alpha) {
    std::vector<int64_t> out;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        uint32_t v = 0;
        std::memcpy(&v, pixel(x, y), bpp);
        out.push_back(v);
      }
    for (int y = 0; with_mask && y < h; y++)
      for (int x = 0; x < w; x++) out.push_back(mask_bit(mask_row(y), mask_start + x));
    for (int y = 0; with_alpha && y < h; y++)
      for (int x = 0; x < w; x++) out.push_back(alpha_row(y)[x]);
    return out;
  }
};

class GeometryReferenceTest : public PixelFolderTest {
 protected:
  // One vector of numbers per case, in order.
  std::vector<std::vector<int64_t>> reference_of(const std::vector<CaseLine>& cases) {
    std::string text;
    for (const CaseLine& c : cases) text += c.text() + "\n";
    spit(dir_ / "cases.txt", text);
    std::string script = std::string(PM_SOURCE_DIR) + "/tests/pixel/reference/geometry_reference.py";
    RunResult r = run("/usr/bin/python3 " + quote(script) + " cases.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::vector<int64_t>> out;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::vector<int64_t> v;
      for (int64_t x; words >> x;) v.push_back(x);
      out.push_back(v);
    }
    EXPECT_EQ(out.size(), cases.size());
    out.resize(cases.size());
    return out;
  }
};

}  // namespace pm_test
