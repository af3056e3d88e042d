// For the font tests: the fonts bitmap_fonts.py writes into the test's
// folder (with the model's cases), and reading back what a render drew.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/mem.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "support/run_in_folder.h"
#include "text/fonts/font_front_end.h"
#include "text/text_library.h"

namespace font_test {

// Prepares the folder the font tests work in and turns drawn pixels into text that can be
// compared. FontFolder runs the Python script before each test, which leaves the fonts and
// cases.txt in the folder; cases() then picks lines by their first word and unhex() decodes their
// text field. After a render, colour_rows() or mask_rows() copies the pixels out and grid_text()
// writes them in the notation of the expected grids.
inline std::string writer() { return std::string(PM_SOURCE_DIR) + "/tests/text/bitmap_fonts.py"; }

class FontFolder : public pm_test::FolderTest {
 protected:
  FontFolder() : FolderTest("pm_font") {}
  void SetUp() override
  {
    FolderTest::SetUp();
    pm_test::RunResult r = run("/usr/bin/python3 " + pm_test::quote(writer()) + " write .");
    // A fatal failure in SetUp() keeps the test body from running without fonts.
    ASSERT_EQ(r.status, 0) << r.err;
  }
  // Shutdown's part of the fonts: the cache, the paths, the engines.
  void TearDown() override
  {
    text_close(nullptr);
    FolderTest::TearDown();
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::vector<std::string> cases(const std::string& kind) const
  {
    std::ifstream in(dir_ / "cases.txt");
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
      if (line.compare(0, kind.size() + 1, kind + " ") == 0) out.push_back(line);
    return out;
  }
};

inline std::string unhex(const std::string& hex)
{
  // A "-" stands for empty text, since reading with >> cannot yield an empty field.
  if (hex == "-") return "";
  std::string out;
  // "4142" gives "AB"; a single digit left at the end is ignored.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// Rows of comma-terminated hexadecimal values, rows separated by ';'.
inline std::string grid_text(const std::vector<std::vector<uint32_t>>& rows)
{
  std::string out;
  for (size_t r = 0; r < rows.size(); r++) {
    if (r) out += ';';
    for (uint32_t v : rows[r]) {
      std::ostringstream s;
      // The top byte is dropped, so alpha never counts in a comparison. Rows {1, 255} and {0} give
      // "1,ff,;0,".
      s << std::hex << (v & 0xFFFFFF) << ',';
      out += s.str();
    }
  }
  return out;
}

inline std::vector<std::vector<uint32_t>> colour_rows(const BitmapHandle* b, int w, int h)
{
  uint32_t* argb = bitmap_read_argb(b, 0, 0, w, h, BMLOCK_READ_ONLY);
  std::vector<std::vector<uint32_t>> rows(h, std::vector<uint32_t>(w));
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) rows[y][x] = argb ? argb[y * w + x] & 0xFFFFFF : 0xDEAD;
  mem_free(argb);
  return rows;
}

inline std::vector<std::vector<uint32_t>> mask_rows(const BitmapHandle* m, int w, int h)
{
  BitmapLock lock{};
  bitmap_lock(m, BMLOCK_READ_ONLY, &lock);
  std::vector<std::vector<uint32_t>> rows(h, std::vector<uint32_t>(w));
  const auto* bits = static_cast<const uint8_t*>(lock.pixels);
  for (int y = 0; y < h && bits; y++)
    for (int x = 0; x < w; x++) rows[y][x] = bits[y * lock.modulo + x / 8] >> (7 - x % 8) & 1;
  bitmap_unlock(&lock);
  return rows;
}

}  // namespace font_test
