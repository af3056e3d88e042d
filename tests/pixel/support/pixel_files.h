// Test helpers of the pixel engine: binary PNM files (PPM P6, PGM P5, PBM P4)
// as the independent tools write them, ImageMagick and the Python reference
// run as programs, and a private folder per test. Header-only.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_in_folder.h"

namespace pm_test {

struct Pnm {
  int width = 0, height = 0;
  int channels = 0;  // 3 PPM, 1 PGM, 0 PBM
  std::vector<uint8_t> data;  // PPM/PGM: samples; PBM: one 0/1 byte per pixel (1 = black)
  uint32_t rgb(int x, int y) const {
    size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2];
  }
  uint8_t at(int x, int y) const { return data[static_cast<size_t>(y) * width + x]; }
};

// Reads a binary PNM with a maximum value of 255; false on any other file.
inline bool read_pnm(const std::filesystem::path& path, Pnm* out) {
  std::ifstream f(path, std::ios::binary);
  std::string magic;
  f >> magic;
  auto next_int = [&f]() {
    int v = -1;
    while (f >> std::ws && f.peek() == '#') f.ignore(1 << 20, '\n');
    f >> v;
    return v;
  };
  if (magic != "P6" && magic != "P5" && magic != "P4") return false;
  out->width = next_int();
  out->height = next_int();
  int maxval = magic == "P4" ? 1 : next_int();
  if (out->width <= 0 || out->height <= 0 || (magic != "P4" && maxval != 255)) return false;
  f.get();  // the one whitespace before the samples
  out->channels = magic == "P6" ? 3 : magic == "P5" ? 1 : 0;
  size_t n = static_cast<size_t>(out->width) * out->height;
  if (out->channels) {
    out->data.resize(n * out->channels);
    f.read(reinterpret_cast<char*>(out->data.data()), static_cast<std::streamsize>(out->data.size()));
    return static_cast<size_t>(f.gcount()) == out->data.size();
  }
  size_t row = (static_cast<size_t>(out->width) + 7) / 8;
  std::vector<uint8_t> packed(row * out->height);
  f.read(reinterpret_cast<char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
  if (static_cast<size_t>(f.gcount()) != packed.size()) return false;
  out->data.resize(n);
  for (int y = 0; y < out->height; y++)
    for (int x = 0; x < out->width; x++)
      out->data[static_cast<size_t>(y) * out->width + x] = (packed[y * row + x / 8] >> (7 - x % 8)) & 1;
  return true;
}

// Writes 0x..RRGGBB words as a PPM.
inline void write_ppm(const std::filesystem::path& path, int width, int height, const uint32_t* rgb) {
  std::ofstream f(path, std::ios::binary);
  f << "P6\n" << width << " " << height << "\n255\n";
  for (size_t i = 0; i < static_cast<size_t>(width) * height; i++) {
    char c[3] = {static_cast<char>(rgb[i] >> 16), static_cast<char>(rgb[i] >> 8), static_cast<char>(rgb[i])};
    f.write(c, 3);
  }
}

// The 0x00RRGGBB words of a PPM, row after row.
inline std::vector<uint32_t> ppm_words(const Pnm& p) {
  std::vector<uint32_t> w(static_cast<size_t>(p.width) * p.height);
  for (int y = 0; y < p.height; y++)
    for (int x = 0; x < p.width; x++) w[static_cast<size_t>(y) * p.width + x] = p.rgb(x, y);
  return w;
}

class PixelFolderTest : public FolderTest {
 protected:
  PixelFolderTest() : FolderTest("pm_pixel") {}

  // Runs ImageMagick's convert with the given arguments in the test folder.
  void convert(const std::string& args) {
    RunResult r = run("convert " + args);
    ASSERT_EQ(r.status, 0) << "convert " << args << "\n" << r.err;
  }
  Pnm load(const std::string& name) {
    Pnm p;
    EXPECT_TRUE(read_pnm(dir_ / name, &p)) << name;
    return p;
  }
  // Feeds the case lines to the Python reference and returns its answer lines.
  std::vector<std::string> reference(const std::string& cases) {
    spit(dir_ / "cases.txt", cases);
    std::string script = std::string(PM_SOURCE_DIR) + "/tests/pixel/reference/pixel_reference.py";
    RunResult r = run("/usr/bin/python3 " + quote(script) + " cases.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
};

}  // namespace pm_test
