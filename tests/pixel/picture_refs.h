// Reference pictures for the picture reader tests: the fixtures of
// tests/pixel/fixtures (made by make_fixtures.py) and the PNM/PAM files that
// independent decoders made of them, with comparison helpers.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/files/virtual_file.h"
#include "base/mem.h"
#include "pixel/formats/image_load.h"

namespace pm_test {

inline std::string fixture(const std::string& name) { return std::string(PM_SOURCE_DIR) + "/tests/pixel/fixtures/" + name; }

inline std::string read_bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

inline void write_bytes(const std::string& path, const std::string& data) {
  std::ofstream f(path, std::ios::binary);
  f << data;
}

// A decoded PNM (P4, P5, P6) or PAM (P7) picture, samples widened to 8 bits:
// 16-bit samples keep their high byte, smaller maxvals scale to 255.
struct RefPicture {
  int width = 0, height = 0, depth = 0;  // depth: 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA
  std::vector<uint8_t> samples;          // depth per pixel
  bool has_alpha() const { return depth == 2 || depth == 4; }
  uint32_t rgb(int x, int y) const {
    const uint8_t* s = &samples[(size_t(y) * width + x) * depth];
    return depth <= 2 ? (uint32_t(s[0]) * 0x010101u) : (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
  }
  uint8_t alpha(int x, int y) const {
    return has_alpha() ? samples[(size_t(y) * width + x) * depth + depth - 1] : 255;
  }
};

inline RefPicture read_pnm_data(const std::string& data) {
  RefPicture p;
  size_t pos = 0;
  auto token = [&]() {
    while (pos < data.size()) {
      if (data[pos] == '#') {
        while (pos < data.size() && data[pos] != '\n') ++pos;
      } else if (isspace(static_cast<unsigned char>(data[pos]))) {
        ++pos;
      } else {
        break;
      }
    }
    size_t start = pos;
    while (pos < data.size() && !isspace(static_cast<unsigned char>(data[pos]))) ++pos;
    return data.substr(start, pos - start);
  };
  const std::string magic = token();
  unsigned maxval = 1;
  if (magic == "P7") {
    for (std::string t = token(); t != "ENDHDR" && !t.empty(); t = token()) {
      if (t == "WIDTH") p.width = std::stoi(token());
      else if (t == "HEIGHT") p.height = std::stoi(token());
      else if (t == "DEPTH") p.depth = std::stoi(token());
      else if (t == "MAXVAL") maxval = std::stoul(token());
      else if (t == "TUPLTYPE") token();
    }
  } else {
    p.width = std::stoi(token());
    p.height = std::stoi(token());
    p.depth = magic == "P6" ? 3 : 1;
    if (magic != "P4") maxval = std::stoul(token());
  }
  ++pos;  // the single white-space byte before the raster
  const size_t n = size_t(p.width) * p.height * p.depth;
  p.samples.resize(n);
  auto widen = [maxval](unsigned v) -> uint8_t {
    return maxval > 255 ? uint8_t(v >> 8) : uint8_t(v * 255 / maxval);
  };
  if (magic == "P4") {
    const size_t row = (size_t(p.width) + 7) / 8;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const uint8_t byte = uint8_t(data[pos + y * row + x / 8]);
        p.samples[size_t(y) * p.width + x] = (byte >> (7 - x % 8)) & 1 ? 0 : 255;  // 1 is black
      }
    return p;
  }
  const size_t bytes = maxval > 255 ? 2 : 1;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* s = reinterpret_cast<const uint8_t*>(data.data() + pos + i * bytes);
    p.samples[i] = widen(bytes == 2 ? (unsigned(s[0]) << 8) | s[1] : s[0]);
  }
  return p;
}

inline RefPicture read_pnm(const std::string& path) { return read_pnm_data(read_bytes(path)); }

// Compares ARGB pixels with a reference: the colour of every pixel, and the
// alpha byte too when check_alpha is set (else the alpha byte must be
// no_alpha_value, what a reader without alpha leaves there).
inline ::testing::AssertionResult pixels_match(const uint32_t* pixels, int width, int height, const RefPicture& ref,
                                               bool check_alpha, uint32_t no_alpha_value = 0) {
  if (width != ref.width || height != ref.height)
    return ::testing::AssertionFailure() << "size " << width << "x" << height << ", reference " << ref.width << "x"
                                         << ref.height;
  int bad = 0;
  std::ostringstream first;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t got = pixels[size_t(y) * width + x];
      const uint32_t want_alpha = check_alpha ? ref.alpha(x, y) : no_alpha_value;
      const uint32_t want = (want_alpha << 24) | ref.rgb(x, y);
      if (got != want) {
        if (!bad++) first << std::hex << "first at (" << std::dec << x << "," << y << "): 0x" << std::hex << got
                          << ", want 0x" << want;
      }
    }
  if (bad) return ::testing::AssertionFailure() << bad << " pixels differ; " << first.str();
  return ::testing::AssertionSuccess();
}

// A picture loaded (or measured) through the image loader.
struct Loaded {
  ErrorCode rc = 0;
  DecodedImage* image = nullptr;
  int width = -1, height = -1, alpha = -1, native = -1;
  int32_t transparent = 12345;
  uint32_t* palette = nullptr;
  Loaded() = default;
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;
  ~Loaded() {
    image_free(image);
    mem_free(palette);
  }
  const uint32_t* pixels() const { return image_pixels(image); }
};

struct LoadOptions {
  const char* loaders = nullptr;
  const uint32_t* palette = nullptr;
  int32_t pen = -1;
  int transparency = IMAGE_TRANSPARENCY_NONE;
  bool measure = false;
};

inline void load_picture(const std::string& name, Loaded* out, const LoadOptions& o = {}) {
  out->rc = image_load_file(name.c_str(), o.loaders, nullptr, o.palette, o.pen, o.transparency,
                            o.measure ? nullptr : &out->image, &out->palette, &out->transparent, &out->width,
                            &out->height, &out->alpha, &out->native);
}

// Loads a fixture through the image loader and compares it with the
// reference an independent decoder made (no alpha: every alpha byte is
// no_alpha_value).
inline void expect_loads_as_reference(const std::string& file, const std::string& reference, uint32_t kind,
                                      uint32_t no_alpha_value = 0) {
  Loaded p;
  load_picture(fixture(file), &p);
  ASSERT_EQ(p.rc, 0) << file;
  EXPECT_EQ(p.image->kind, kind);
  EXPECT_EQ(p.alpha, 0);
  EXPECT_EQ(p.transparent, IMAGE_NO_KEY);
  EXPECT_TRUE(pixels_match(p.pixels(), p.width, p.height, read_pnm(fixture(reference)), false, no_alpha_value));
}

// Test names of suites over fixture names.
inline std::string fixture_test_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

// A byte string opened as a memory file for the time of the object.
struct MemoryFile {
  std::string data;
  MemoryFileSpec spec{};
  explicit MemoryFile(std::string bytes) : data(std::move(bytes)) {
    vfs_memory_file_spec(&spec, data.data(), data.size());
  }
  ~MemoryFile() { vfs_memory_file_spec_release(&spec); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  std::string name() const { return spec.name; }
};

// Runs body in a child process whose files may not grow past limit bytes
// (writes beyond fail as on a full disk); returns body's result, -1 when the
// child did not exit normally.
inline int with_file_size_limit(rlim_t limit, const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit r{limit, limit};
    setrlimit(RLIMIT_FSIZE, &r);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Deterministic noise: pictures that compress badly.
inline std::vector<uint32_t> noise_pixels(int width, int height, uint32_t seed) {
  std::vector<uint32_t> v(size_t(width) * height);
  for (auto& p : v) {
    seed = seed * 1103515245u + 12345u;
    p = seed ^ (seed >> 15);
  }
  return v;
}

}  // namespace pm_test
