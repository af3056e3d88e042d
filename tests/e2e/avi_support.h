// What the AVI tests share: files made and decoded by ffmpeg, djpeg and
// cjpeg, the RIFF walker and rewriter (tests/support/avi_files.py), the
// frames of an anim dumped through the player, and the numbers of a file.
// Header-only.
#pragma once

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/anim_support.h"

namespace avi_test {

using brush_test::Argb;

// One chunk header as the walker prints it.
struct ChunkLine {
  int depth = 0;
  std::string id;
  uint64_t offset = 0;
  uint32_t size = 0;
  std::string type;  // lists and RIFF parts
};

// Peak signal-to-noise ratio of the colour bytes, in dB (infinite when equal).
inline double psnr(const Argb& a, const Argb& b)
{
  double sum = 0;
  for (size_t i = 0; i < a.words.size(); i++)
    for (int shift = 0; shift < 24; shift += 8) {
      const double d = double(a.words[i] >> shift & 0xFF) - double(b.words[i] >> shift & 0xFF);
      sum += d * d;
    }
  if (sum == 0) return INFINITY;
  return 10 * std::log10(255.0 * 255.0 / (sum / (double(a.words.size()) * 3)));
}

class AviTest : public brush_test::BrushTest {
 protected:
  static constexpr const char* kPrelude = anim_test::kAnimPrelude;

  void ffmpeg(const std::string& args)
  {
    pm_test::RunResult r = run("/usr/bin/ffmpeg -nostdin -v error -y " + args);
    ASSERT_EQ(r.status, 0) << "ffmpeg " << args << "\n" << r.err;
  }
  // The test pattern of the fixtures: 20 frames of 64 x 48 at 10 per second.
  static std::string testsrc(int width = 64) { return "-f lavfi -i testsrc=s=" + std::to_string(width) + "x48:r=10 "; }
  std::string avi_files(const std::string& args)
  {
    return tool("/usr/bin/python3 " + pm_test::quote(pm_test::source_dir() + "/tests/support/avi_files.py") + " " +
                args);
  }
  void rewrite(const std::string& in, const std::string& out, const std::string& mode)
  {
    avi_files("rewrite " + in + " " + out + " " + mode);
  }
  std::vector<ChunkLine> chunks(const std::string& file)
  {
    std::istringstream in(avi_files("chunks " + file));
    std::vector<ChunkLine> out;
    for (std::string line; std::getline(in, line);) {
      std::istringstream l(line);
      ChunkLine c;
      l >> c.depth >> c.id >> c.offset >> c.size >> c.type;
      out.push_back(c);
    }
    return out;
  }
  // The frames ffmpeg decodes from a file of w x h frames.
  std::vector<Argb> ffmpeg_frames(const std::string& file, int w, int h)
  {
    ffmpeg("-i " + file + " -f rawvideo -pix_fmt rgb24 decoded.rgb");
    const std::string d = pm_test::slurp(dir_ / "decoded.rgb");
    const size_t frame = size_t(w) * h * 3;
    std::vector<Argb> out;
    for (size_t at = 0; at + frame <= d.size(); at += frame) {
      Argb a{w, h, {}};
      for (size_t i = 0; i < frame; i += 3)
        a.words.push_back(0xFF000000u | uint32_t(uint8_t(d[at + i])) << 16 | uint32_t(uint8_t(d[at + i + 1])) << 8 |
                          uint8_t(d[at + i + 2]));
      out.push_back(a);
    }
    return out;
  }
  // Each chunk of that id as djpeg decodes it (with "AVI1" made "JFIF" first).
  std::vector<Argb> djpeg_frames(const std::string& file, const std::string& id)
  {
    const int count = std::stoi(avi_files("payloads " + file + " " + id + " payload jfif"));
    std::vector<Argb> out;
    for (int k = 0; k < count; k++) {
      const std::string n = "payload-" + std::to_string(k);
      tool("/usr/bin/djpeg -ppm -outfile " + n + ".ppm " + n + ".jpg");
      out.push_back(ppm(n + ".ppm"));
    }
    return out;
  }
  std::vector<Argb> frames(const std::string& source) { return dumps(std::string(kPrelude) + source); }
  std::string fails(const std::string& source) { return failure(std::string(kPrelude) + source); }
  std::string printed(const std::string& source) { return ok(std::string(kPrelude) + source); }
  // A little-endian number of a file.
  uint32_t u32_at(const std::string& file, uint64_t offset)
  {
    const std::string d = pm_test::slurp(dir_ / file);
    if (offset + 4 > d.size()) return 0xDEADBEEF;
    uint32_t v = 0;
    for (int i = 3; i >= 0; i--) v = v << 8 | uint8_t(d[offset + i]);
    return v;
  }
};

}  // namespace avi_test
