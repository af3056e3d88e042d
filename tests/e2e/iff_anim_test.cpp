// IFF ANIM files through the real player, headless: anims that
// make_iff_anim.py writes from index frames, loaded into memory and from
// disk, every frame read back with GetAnimFrame and BrushToRGBArray and
// compared with the frames the writer models; ffmpeg's decoding of the
// files where it reads them as the format describes (method 5 with
// interleave 0, Extra Half-Brite) agrees with the writer.
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/anim_support.h"

namespace {

using anim_test::visible;
using brush_test::Argb;
using brush_test::message;
using pm_test::quote;

// delays(id) prints the frame delays in one line.
const std::string kPrelude = std::string(anim_test::kAnimPrelude) + R"(
function delays(id)
  local t = 'delays'
  for f = 1, A(id, 'ATTRNUMFRAMES') do t = t .. ' ' .. A(id, 'ATTRFRAMEDELAY', f) end
  DebugPrint(t)
end
)";

class IffAnimTest : public brush_test::BrushTest {
 protected:
  void write(const std::string& names)
  {
    pm_test::RunResult r = run("/usr/bin/python3 " + quote(pm_test::source_dir() + "/tests/media/make_iff_anim.py") +
                               " . " + names);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  // The frames the writer says the file shows, and its delays as the
  // script prints them.
  std::vector<Argb> expected(const std::string& name, const std::string& mode = "", std::string* delays = nullptr)
  {
    std::istringstream meta(pm_test::slurp(dir_ / (name + ".txt")));
    int w = 0, h = 0, n = 0;
    meta >> w >> h >> n;
    if (delays) {
      *delays = "delays";
      for (std::string d; meta >> d;) *delays += " " + d;
      *delays += "\n";
    }
    const std::string raw = pm_test::slurp(dir_ / (name + (mode.empty() ? "" : "." + mode) + ".argb"));
    std::vector<Argb> out;
    const size_t words = static_cast<size_t>(w) * h;
    EXPECT_EQ(raw.size(), words * 4 * n) << name;
    for (int f = 0; f < n && raw.size() >= (f + 1) * words * 4; f++) {
      Argb a{w, h, std::vector<uint32_t>(words)};
      std::memcpy(a.words.data(), raw.data() + f * words * 4, words * 4);
      out.push_back(a);
    }
    return out;
  }
  std::vector<Argb> frames(const std::string& source) { return dumps(kPrelude + source); }
  std::string printed(const std::string& source) { return ok(kPrelude + source); }
  std::string fails(const std::string& source) { return failure(kPrelude + source); }
  static std::string open_error(const std::string& file)
  {
    set_error_arg_string(file.c_str());
    return message(ERR_OPENANIM2);
  }
};

TEST_F(IffAnimTest, FourFramesInMemoryAndFromDisk)
{
  write("basic");
  std::string delays;
  const std::vector<Argb> want = expected("basic", "", &delays);
  ASSERT_EQ(want.size(), 4u);
  EXPECT_EQ(delays, "delays 0 33 50 33\n");
  const std::string text = printed("LoadAnim(1, 'basic.anim')\ndelays(1)\n");
  EXPECT_NE(text.find(delays), std::string::npos) << text;
  // From disk: in order, then frames 4, 2 and 3, which replay from frame 1.
  const std::vector<Argb> got = frames("LoadAnim(1, 'basic.anim')\nLoadAnim(2, 'basic.anim', {fromdisk = 1})\n"
                                       "dumpall(1)\ndumpall(2)\ndelays(2)\n"
                                       "dumpframe(2, 4)\ndumpframe(2, 2)\ndumpframe(2, 3)\n");
  ASSERT_EQ(got.size(), 11u);
  for (int f = 0; f < 4; f++) {
    EXPECT_EQ(got[f], want[f]) << f;
    EXPECT_EQ(got[4 + f], want[f]) << f;
  }
  EXPECT_EQ(got[8], want[3]);
  EXPECT_EQ(got[9], want[1]);
  EXPECT_EQ(got[10], want[2]);
  EXPECT_NE(debug_text().find(delays), std::string::npos);
}

TEST_F(IffAnimTest, EveryDeltaMethod)
{
  // 5 on a 320 x 256 ByteRun1 body of 8 planes, and its XOR form; 7 and 8
  // in 2- and 4-byte units at widths 40 (the last 16-bit column of long
  // method 8) and 64; 100 (counted, with its two loop frames) and 101;
  // method 5 changing one buffer (interleave 2).
  const std::vector<std::string> names = {"big5",  "big5xor", "m7w40", "m7l40", "m7w64", "m7l64", "m8w40",
                                          "m8l40", "m8w64",   "m8l64", "m100",  "m101",  "m5one"};
  std::string all, source;
  for (size_t i = 0; i < names.size(); i++) {
    all += names[i] + " ";
    source += "LoadAnim(" + std::to_string(i + 1) + ", '" + names[i] + ".anim')\ndumpall(" + std::to_string(i + 1) +
              ")\nFreeAnim(" + std::to_string(i + 1) + ")\n";
  }
  write(all);
  std::vector<Argb> want;
  for (const std::string& name : names)
    for (const Argb& a : expected(name)) want.push_back(a);
  const std::vector<Argb> got = frames(source);
  ASSERT_EQ(got.size(), want.size());
  for (size_t f = 0; f < got.size(); f++) EXPECT_EQ(got[f], want[f]) << f;
}

TEST_F(IffAnimTest, InterlacedStreams)
{
  // Fields that start odd, even, and even after a delta that changes
  // nothing; each line-doubled and woven with the frame before.
  write("lace_odd lace_even lace_even_late m100");
  std::vector<Argb> want;
  std::string source;
  int id = 1;
  for (const char* name : {"lace_odd", "lace_even", "lace_even_late"})
    for (const char* mode : {"double", "default"}) {
      for (const Argb& a : expected(name, mode)) want.push_back(a);
      const std::string n = std::to_string(id++);
      source += std::string("LoadAnim(") + n + ", '" + name + ".anim', {fromdisk = 1, deinterlace = C('DEINTERLACE_" +
                (std::strcmp(mode, "double") ? "DEFAULT" : "DOUBLE") + "')})\ndumpall(" + n + ")\n";
    }
  // Line doubling on a progressive stream changes nothing.
  for (const Argb& a : expected("m100")) want.push_back(a);
  source += "LoadAnim(99, 'm100.anim', {deinterlace = C('DEINTERLACE_DOUBLE')})\ndumpall(99)\n";
  const std::vector<Argb> got = frames(source);
  ASSERT_EQ(got.size(), want.size());
  for (size_t f = 0; f < got.size(); f++) EXPECT_EQ(got[f], want[f]) << f;
}

TEST_F(IffAnimTest, HalfBriteHamAndTheTransparentPen)
{
  write("ehb ham6 ham8 pen ham6pen");
  std::vector<Argb> want;
  for (const char* name : {"ehb", "ham6", "ham8"})
    for (const Argb& a : expected(name)) want.push_back(a);
  for (const char* name : {"pen", "ham6pen"})
    for (const Argb& a : expected(name, "keyed")) want.push_back(visible(a));
  std::vector<Argb> got = frames(
      "LoadAnim(1, 'ehb.anim')\ndumpall(1)\nLoadAnim(2, 'ham6.anim')\ndumpall(2)\n"
      "LoadAnim(3, 'ham8.anim', {fromdisk = 1})\ndumpall(3)\n"
      "LoadAnim(4, 'pen.anim', {loadtransparency = 1})\ndumpall(4)\n"
      "LoadAnim(5, 'ham6pen.anim', {loadtransparency = 1, fromdisk = 1})\ndumpall(5)\n");
  ASSERT_EQ(got.size(), want.size());
  for (size_t f = 12; f < got.size(); f++) got[f] = visible(got[f]);
  for (size_t f = 0; f < got.size(); f++) EXPECT_EQ(got[f], want[f]) << f;
  // The CMAP holds 32 colours; entry 1 (255, 0, 0) halved is index 33.
  EXPECT_EQ(got[0].words[0], 0xFF7F0000u);
  // Both pens are transparent somewhere and not everywhere.
  for (size_t f : {size_t(12), size_t(15)}) {
    size_t clear = 0;
    for (uint32_t w : got[f].words) clear += (w >> 24) == 0;
    EXPECT_GT(clear, 0u) << f;
    EXPECT_LT(clear, got[f].words.size()) << f;
  }
  const std::string text = printed("LoadAnim(1, 'ehb.anim')\ndelays(1)\n");
  EXPECT_NE(text.find("delays 100 66 66 66\n"), std::string::npos) << text;  // frame 1's from its own ANHD
}

TEST_F(IffAnimTest, AReplayShowsTheColoursOfItsFrames)
{
  // Delta 4 brings a CMAP; frame 3 asked after frame 5 is replayed in the
  // colours of frame 1.
  write("cmap");
  const std::vector<Argb> want = expected("cmap");
  ASSERT_EQ(want.size(), 6u);
  ASSERT_NE(want[2], want[4]);
  const std::vector<Argb> got = frames("LoadAnim(1, 'cmap.anim', {fromdisk = 1})\n"
                                       "dumpframe(1, 5)\ndumpframe(1, 3)\ndumpframe(1, 6)\ndumpframe(1, 4)\n"
                                       "LoadAnim(2, 'cmap.anim')\ndumpall(2)\n");
  ASSERT_EQ(got.size(), 10u);
  EXPECT_EQ(got[0], want[4]);
  EXPECT_EQ(got[1], want[2]);
  EXPECT_EQ(got[2], want[5]);
  EXPECT_EQ(got[3], want[3]);
  for (int f = 0; f < 6; f++) EXPECT_EQ(got[4 + f], want[f]) << f;
}

TEST_F(IffAnimTest, SkipLoopFrames)
{
  write("loop4 loop3 loop2");
  magick("-delay 7 -size 4x2 xc:red xc:lime xc:blue -loop 0 a.gif");
  const std::string text = printed(
      "LoadAnim(1, 'loop4.anim', {skiploopframes = 1})\nLoadAnim(2, 'loop3.anim', {skiploopframes = 1})\n"
      "LoadAnim(3, 'a.gif', {skiploopframes = 1})\nLoadAnim(4, 'loop4.anim', {skiploopframes = 1, fromdisk = 1})\n"
      "LoadAnim(5, 'loop4.anim')\n"
      "DebugPrint('frames', A(1, 'ATTRNUMFRAMES'), A(2, 'ATTRNUMFRAMES'), A(3, 'ATTRNUMFRAMES'), "
      "A(4, 'ATTRNUMFRAMES'), A(5, 'ATTRNUMFRAMES'))\n");
  EXPECT_NE(text.find("frames 2 1 3 2 4\n"), std::string::npos) << text;
  EXPECT_EQ(fails("LoadAnim(1, 'loop2.anim', {skiploopframes = 1})"), message(ERR_WRONGUSAGE));
  const std::vector<Argb> want = expected("loop4");
  const std::vector<Argb> got =
      frames("LoadAnim(1, 'loop4.anim', {skiploopframes = 1, fromdisk = 1})\ndumpall(1)\ndumpframe(1, 1)\n");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], want[0]);
  EXPECT_EQ(got[1], want[1]);
  EXPECT_EQ(got[2], want[0]);
}

TEST_F(IffAnimTest, DamagedFiles)
{
  write("planes9 planes0 op74 nodelta height_neg width0 dpan0 huge_delta bad_literals basic many");
  // Nine planes, an unknown method in the first delta, no delta FORM, a
  // height of -1, no frames: no anim, nor a picture.
  for (const char* name : {"planes9", "planes0", "op74", "nodelta", "height_neg", "width0", "dpan0"}) {
    const std::string file = std::string(name) + ".anim";
    EXPECT_EQ(fails("LoadAnim(1, '" + file + "')"), open_error(file)) << name;
  }
  // A DLTA of 0xFFFFFFFF bytes in a file of a few hundred: that frame
  // cannot be made, the others can.
  EXPECT_EQ(fails("LoadAnim(1, 'huge_delta.anim')"), message(ERR_LOADFRAME));
  EXPECT_EQ(fails("LoadAnim(1, 'huge_delta.anim', {fromdisk = 1})\nGetAnimFrame(2, 3, 1)"), message(ERR_LOADFRAME));
  const std::vector<Argb> basic = expected("basic");
  const std::vector<Argb> got = frames("LoadAnim(1, 'huge_delta.anim', {fromdisk = 1})\ndumpframe(1, 2)\n"
                                       "dumpframe(1, 4)\n"
                                       // Plane 0's delta ends at a run of 127 rows, plane 1's applies.
                                       "LoadAnim(2, 'bad_literals.anim')\ndumpframe(2, 2)\n");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], basic[1]);
  EXPECT_EQ(got[2], (Argb{16, 4, std::vector<uint32_t>(64, 0xFF0000FFu)}));
  const std::string is = printed("DebugPrint('is', IsAnim('basic.anim'), IsAnim('op74.anim'))\n");
  EXPECT_NE(is.find("is 1 0\n"), std::string::npos) << is;
  // Five thousand frames keep every delay.
  std::string delays;
  expected("many", "", &delays);
  const std::string text = printed("LoadAnim(1, 'many.anim')\ndelays(1)\n");
  EXPECT_NE(text.find(delays), std::string::npos);
}

TEST_F(IffAnimTest, FfmpegAgreesWithTheWriter)
{
  write("basic big5 ehb");
  for (const char* name : {"basic", "big5", "ehb"}) {
    const std::vector<Argb> want = expected(name);
    const std::string rgb = tool(std::string("ffmpeg -v error -i ") + name +
                                 ".anim -fps_mode passthrough -f rawvideo -pix_fmt rgb24 -");
    ASSERT_FALSE(want.empty()) << name;
    const size_t words = want[0].words.size();
    ASSERT_EQ(rgb.size(), want.size() * words * 3) << name;
    for (size_t f = 0; f < want.size(); f++) {
      Argb theirs{want[f].width, want[f].height, {}};
      for (size_t i = 0; i < words; i++) {
        const auto* p = reinterpret_cast<const uint8_t*>(rgb.data()) + (f * words + i) * 3;
        theirs.words.push_back(0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
      }
      EXPECT_EQ(theirs, want[f]) << name << " " << f;
    }
  }
}

}  // namespace
