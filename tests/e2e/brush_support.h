// What the brush library's player tests share: pictures made by ImageMagick
// in the test folder, their pixels as PIL or the netpbm tools decode them,
// applets that dump a brush as ARGB numbers (BrushToRGBArray), and the first
// line of a code's message. Header-only.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/applet_run.h"

namespace brush_test {

inline std::string message(ErrorCode code)
{
  std::string m = pm_test::error_message(code);
  return m.substr(0, m.find('\n'));
}

// The message of a not-found code with its id put in.
inline std::string message_with(ErrorCode code, int id)
{
  set_error_arg_index(id);
  return message(code);
}

// A picture: its size and 0xAARRGGBB words, row after row.
struct Argb {
  int width = 0, height = 0;
  std::vector<uint32_t> words;
  uint32_t at(int x, int y) const { return words[static_cast<size_t>(y) * width + x]; }
  bool operator==(const Argb& o) const { return width == o.width && height == o.height && words == o.words; }
};

// The w x h rectangle of a picture at (x, y).
inline Argb crop(const Argb& a, int x, int y, int w, int h)
{
  Argb out{w, h, {}};
  for (int yy = 0; yy < h; yy++)
    for (int xx = 0; xx < w; xx++) out.words.push_back(a.at(x + xx, y + yy));
  return out;
}

inline std::ostream& operator<<(std::ostream& os, const Argb& a)
{
  os << a.width << "x" << a.height << ":";
  for (size_t i = 0; i < a.words.size() && i < 64; i++) os << " " << std::hex << a.words[i] << std::dec;
  return os;
}

// Prints brush id as "w h" and its words (BrushToRGBArray, mode 0) on the
// debug device; the size must be given, as scripts have no size query here.
constexpr const char* kDumpPrelude = R"(
function dump(id, w, h, mode)
  local t = BrushToRGBArray(id, mode)
  DebugPrint('brush', w, h)
  for y = 0, h - 1 do
    local line = ''
    for x = 0, w - 1 do line = line .. t[y * w + x] .. ' ' end
    DebugPrint(line)
  end
end
)";

// Random brushes of a plane kind, the script lines that make them
// (RGBArrayToBrush) and their JSON for the Python models.
enum Planes { NONE = 0, MASK = 28, ALPHA = 30 };

struct Brush {
  int w = 0, h = 0;
  Planes planes = NONE;
  std::vector<uint32_t> rgb;
  std::vector<int> plane;  // mask bits or alpha bytes
};

inline Brush random_brush(int w, int h, Planes planes, unsigned seed)
{
  std::mt19937 rng(seed);
  Brush b{w, h, planes, {}, {}};
  for (int i = 0; i < w * h; i++) {
    b.rgb.push_back(rng() & 0xFFFFFF);
    if (planes == MASK) b.plane.push_back(rng() % 3 != 0);
    // Alpha planes get their ends often: 0 and 255 take their own paths.
    if (planes == ALPHA) b.plane.push_back(i % 5 == 0 ? 0 : i % 5 == 1 ? 255 : static_cast<int>(rng() % 256));
  }
  return b;
}

inline std::string make_brush(int id, const Brush& b)
{
  std::ostringstream t;
  t << "RGBArrayToBrush(" << id << ", {";
  for (size_t i = 0; i < b.rgb.size(); i++) {
    uint32_t a = b.planes == MASK ? (b.plane[i] ? 255 : 0) : b.planes == ALPHA ? b.plane[i] : 255;
    t << (i ? "," : "") << (a << 24 | b.rgb[i]);
  }
  t << "}, " << b.w << ", " << b.h;
  if (b.planes != NONE) t << ", " << b.planes;
  t << ")\n";
  return t.str();
}

inline std::string json_brush(const Brush& b)
{
  std::ostringstream j;
  j << "{\"w\": " << b.w << ", \"h\": " << b.h << ", \"rgb\": [";
  for (size_t i = 0; i < b.rgb.size(); i++) j << (i ? "," : "") << b.rgb[i];
  j << "], \"mask\": ";
  auto list = [&]() {
    j << "[";
    for (size_t i = 0; i < b.plane.size(); i++) j << (i ? "," : "") << b.plane[i];
    j << "]";
  };
  if (b.planes == MASK) list(); else j << "null";
  j << ", \"alpha\": ";
  if (b.planes == ALPHA) list(); else j << "null";
  return j.str() + "}";
}

class BrushTest : public pm_test::AppletTest {
 protected:
  // Under the sanitizers an allocation past every memory returns NULL, as
  // the system's allocator does, instead of ending the run.
  BrushTest() : AppletTest("pm_brush") { env_ = "ASAN_OPTIONS=exitcode=99:allocator_may_return_null=1 "; }

  // Debian's ImageMagick (never a wrapper that PATH may put first).
  void magick(const std::string& args)
  {
    pm_test::RunResult r = run("/usr/bin/convert " + args);
    ASSERT_EQ(r.status, 0) << "convert " << args << "\n" << r.err;
  }
  std::string tool(const std::string& command)
  {
    pm_test::RunResult r = run(command);
    EXPECT_EQ(r.status, 0) << command << "\n" << r.err;
    return r.out;
  }
  // The pixels of a file as PIL decodes them; mode "alpha", "opaque" or a key "RRGGBB".
  Argb pil(const std::string& file, const std::string& mode = "alpha")
  {
    const std::string script = pm_test::source_dir() + "/tests/e2e/brush/pictures.py";
    const bool key = mode != "alpha" && mode != "opaque";
    return parse(tool("/usr/bin/python3 " + pm_test::quote(script) + (key ? " key " : " argb ") +
                      pm_test::quote(file) + " " + mode));
  }
  // A binary PPM (P6, maxval 255) as opaque words.
  Argb ppm(const std::string& file)
  {
    std::string d = pm_test::slurp(dir_ / file);
    std::istringstream in(d);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    Argb a{w, h, {}};
    EXPECT_EQ(magic, "P6");
    for (int i = 0; i < w * h; i++) {
      unsigned char c[3] = {};
      in.read(reinterpret_cast<char*>(c), 3);
      a.words.push_back(0xFF000000u | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]);
    }
    return a;
  }
  // "w h" and the words.
  static Argb parse(const std::string& text)
  {
    std::istringstream in(text);
    Argb a;
    in >> a.width >> a.height;
    for (uint64_t v; in >> v;) a.words.push_back(static_cast<uint32_t>(v));
    return a;
  }
  // Runs source quietly (with the dump function) and returns what it
  // printed; a failure fails the test.
  std::string ok(const std::string& source, const std::string& options = "")
  {
    pm_test::RunResult r = run_tl(kDumpPrelude + source, device() + " -QUIET " + options);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string text = debug_text();
    EXPECT_EQ(text.find("@_pmerror"), std::string::npos) << text;
    return text;
  }
  // The brushes the applet dumped, in order.
  std::vector<Argb> dumps(const std::string& source, const std::string& options = "")
  {
    return parse_dumps(ok(source, options));
  }
  // Every brush dumped in a debug text, in order.
  static std::vector<Argb> parse_dumps(const std::string& text)
  {
    std::vector<Argb> out;
    size_t at = 0;
    while ((at = text.find("brush ", at)) != std::string::npos) {
      at += 6;
      size_t end = text.find("brush ", at);
      out.push_back(parse(text.substr(at, end == std::string::npos ? std::string::npos : end - at)));
    }
    return out;
  }
  Argb dump_one(const std::string& source)
  {
    std::vector<Argb> d = dumps(source);
    EXPECT_EQ(d.size(), 1u);
    return d.empty() ? Argb{} : d[0];
  }
  std::string failure(const std::string& source) { return error_of(kDumpPrelude + source); }

  // Big-endian fields of the applet's declared-object records.
  static std::string be32(uint32_t v)
  {
    std::string s(4, '\0');
    for (int i = 0; i < 4; i++) s[i] = static_cast<char>(v >> (24 - 8 * i));
    return s;
  }
  static std::string be16(int v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v)}; }
  // What a record puts in its name field: replaced by the name's offset.
  static std::string name_marker() { return be32(0x7EADBEEF); }
  // Compiles source into t.pma with `count` declared records, the picture
  // "pic.png" linked from file. The records' name is the title string's
  // ("pic.png"), found once the applet is written.
  void declared_applet(const std::string& source, const std::string& records, int count, const std::string& file)
  {
    pm_test::spit(dir_ / "t.tl", source);
    ASSERT_EQ(run(pm_test::quote(pm_test::pmtlc_path()) + " --chunk -o t.pmc t.tl").status, 0);
    pm_test::spit(dir_ / "declared.bin", be32(static_cast<uint32_t>(count)) + records);
    pm_test::RunResult made = run(pm_test::quote(pm_test::binary_dir() + "/tools/pmapplet") +
                                  " --version 7.1 --title pic.png --link pic.png=" + file +
                                  " --declared declared.bin t.pmc -o t.pma");
    ASSERT_EQ(made.status, 0) << made.err;
    std::string applet = pm_test::slurp(dir_ / "t.pma");
    const size_t name = applet.find(std::string("pic.png\0", 8));
    ASSERT_NE(name, std::string::npos);
    for (int n = 0; n < count; n++) {
      const size_t field = applet.find(name_marker());
      ASSERT_NE(field, std::string::npos);
      applet.replace(field, 4, be32(static_cast<uint32_t>(name)));
    }
    pm_test::spit(dir_ / "t.pma", applet);
  }
};

}  // namespace brush_test
