// Test helpers of the effect kernels: pictures moved between PNM files and
// bitmaps, the effect reference (reference/effect_reference.py) run on a job,
// and a comparison that names the first pixel that differs. Header-only.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/mem.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/support/pixel_files.h"

namespace pm_test {

// A colour bitmap (in the heap's screen format) holding the PPM's pixels.
inline BitmapHandle* bitmap_of(const Pnm& p) {
  BitmapHandle* b = bitmap_new(p.width, p.height, 0, nullptr);
  if (!b) return nullptr;
  std::vector<uint32_t> words = ppm_words(p);
  bitmap_write_argb(words.data(), 0, 0, p.width * 4, b, 0, 0, p.width, p.height);
  return b;
}

// An alpha plane holding the PGM's bytes.
inline BitmapHandle* plane_of(const Pnm& p) {
  BitmapHandle* a = alpha_plane_new(p.width, p.height, 1, nullptr, 0);
  BitmapLock l;
  if (a && bitmap_lock(a, 0, &l)) {
    for (int y = 0; y < p.height; y++)
      for (int x = 0; x < p.width; x++) static_cast<uint8_t*>(l.pixels)[y * l.modulo + x] = p.at(x, y);
    bitmap_unlock(&l);
  }
  return a;
}

// The 0x00RRGGBB words of a bitmap's w x h pixels.
inline std::vector<uint32_t> rgb_of(const BitmapHandle* b, int w, int h) {
  std::vector<uint32_t> v;
  uint32_t* p = bitmap_read_argb(b, 0, 0, w, h, BMLOCK_READ_ONLY);
  if (!p) return v;
  v.assign(p, p + static_cast<size_t>(w) * h);
  for (uint32_t& x : v) x &= 0xFFFFFF;
  mem_free(p);
  return v;
}

// The bytes of an alpha plane's w x h pixels.
inline std::vector<uint32_t> bytes_of(const BitmapHandle* a, int w, int h) {
  std::vector<uint32_t> v;
  BitmapLock l;
  if (!bitmap_lock(a, BMLOCK_READ_ONLY, &l)) return v;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) v.push_back(static_cast<const uint8_t*>(l.pixels)[y * l.modulo + x]);
  bitmap_unlock(&l);
  return v;
}

// Empty when equal, else the first pixel that differs.
inline std::string first_difference(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want, int width) {
  if (got.size() != want.size())
    return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
  for (size_t i = 0; i < got.size(); i++)
    if (got[i] != want[i]) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "pixel (%zu, %zu): 0x%06X, expected 0x%06X", i % width, i / width, got[i],
                    want[i]);
      return buf;
    }
  return "";
}

class EffectFolderTest : public PixelFolderTest {
 protected:
  // Runs the effect reference on one job line; it reads in.ppm (in.pgm) and
  // writes out.ppm (out.pgm) in the test folder.
  void effect_reference(const std::string& job) {
    spit(dir_ / "job.txt", job);
    std::string script = std::string(PM_SOURCE_DIR) + "/tests/pixel/reference/effect_reference.py";
    RunResult r = run("/usr/bin/python3 " + quote(script) + " job.txt");
    ASSERT_EQ(r.status, 0) << job << "\n" << r.err;
  }
  std::vector<uint32_t> reference_rgb(const std::string& job) {
    effect_reference(job);
    return ppm_words(load("out.ppm"));
  }
  std::vector<uint32_t> reference_plane() {
    Pnm p = load("out.pgm");
    return std::vector<uint32_t>(p.data.begin(), p.data.end());
  }
};

}  // namespace pm_test
