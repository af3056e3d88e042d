// Runs tests/pixel/reference/geometry_reference.py on case lines and parses
// its answers, for the kernels whose sampling no independent tool shares.
// Header-only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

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
