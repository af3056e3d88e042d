// What the video engine's player tests share: CDXL files written by
// tests/media/make_cdxl.py with the pictures they must show, and the little
// fields of a WAVE file. Header-only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "e2e/brush_support.h"

namespace cdxl_test {

constexpr const char* kPrelude = R"(
function C(n) return GetConstant('#' .. n) end
function A(id, attr) return GetAttribute(C('VIDEO'), id, C('ATTR' .. attr)) end
)";

class CdxlFiles {
 protected:
  explicit CdxlFiles(const std::filesystem::path& dir) : where_(dir) {}
  // Writes name with the writer's options (--expect DIR for the pictures).
  void make(const std::string& name, const std::string& args)
  {
    const std::string script = pm_test::source_dir() + "/tests/media/make_cdxl.py";
    pm_test::RunResult r = pm_test::run_in(where_, "/usr/bin/python3 " + pm_test::quote(script) + " " +
                                                     pm_test::quote((where_ / name).string()) + " " + args);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  // Picture k the writer expects, as opaque words.
  brush_test::Argb expected(const std::string& dir, int k, int w, int h) const
  {
    const std::string rgb = pm_test::slurp(where_ / dir / ("frame" + std::to_string(k) + ".rgb"));
    brush_test::Argb a{w, h, {}};
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
      a.words.push_back(0xFF000000u | uint32_t(uint8_t(rgb[i])) << 16 | uint32_t(uint8_t(rgb[i + 1])) << 8 |
                        uint8_t(rgb[i + 2]));
    return a;
  }
  static uint32_t u32(const std::string& s, size_t at)
  {
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
           uint32_t(uint8_t(s[at + 3])) << 24;
  }
  static uint32_t u16(const std::string& s, size_t at) { return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8; }

 private:
  const std::filesystem::path& where_;  // the test's folder, set at its SetUp
};

}  // namespace cdxl_test
