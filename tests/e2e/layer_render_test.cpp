// Layers the layer system draws itself, through the real player, headless:
// a tint filter, borders (opaque and translucent) and shadows read back
// from SaveSnapshot by PIL and compared with a model of the pixel engine's
// blend (tests/e2e/layers/blend_model.py); turned brushes and anim frames
// that land exactly where the same blits land without layers; the borders
// of turned plain and masked brushes.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/brush_support.h"

namespace {

using brush_test::Argb;
using brush_test::make_brush;
using brush_test::MASK;
using brush_test::NONE;
using brush_test::random_brush;

constexpr const char* kPrelude = R"(
function C(n) return GetConstant('#' .. n) end
function snap(file) SaveSnapshot(file, C('SNAPDISPLAY'), C('IMGFMT_PNG')) end
)";

class LayerRender : public brush_test::BrushTest {
 protected:
  std::string printed(const std::string& source) { return ok(kPrelude + source); }
  Argb snapshot(const std::string& file) { return pil(file, "opaque"); }
  // The model's picture of a w x h background with the operations applied.
  Argb model(int w, int h, uint32_t background, const std::string& ops)
  {
    pm_test::spit(dir_ / "scene.json", "{\"w\": " + std::to_string(w) + ", \"h\": " + std::to_string(h) +
                                          ", \"background\": " + std::to_string(background) + ", \"ops\": [" + ops +
                                          "]}");
    const std::string script = pm_test::source_dir() + "/tests/e2e/layers/blend_model.py";
    return parse(tool("/usr/bin/python3 " + pm_test::quote(script) + " scene.json"));
  }
  static std::string fill(int x, int y, int w, int h, uint32_t rgb)
  {
    std::ostringstream s;
    s << "[\"fill\", " << x << ", " << y << ", " << w << ", " << h << ", " << rgb << "]";
    return s.str();
  }
  static std::string blend(int x, int y, int w, int h, uint32_t rgb, int alpha)
  {
    std::ostringstream s;
    s << "[\"blend\", " << x << ", " << y << ", " << w << ", " << h << ", " << rgb << ", " << alpha << "]";
    return s.str();
  }
  static bool differs(const Argb& a, const Argb& b, int x, int y) { return a.at(x, y) != b.at(x, y); }
};

constexpr uint32_t kBackground = 0x204060;
constexpr const char* kDisplay =
    "CreateBGPic(5, 100, 100, 0x204060)\nCreateDisplay(2, {bgpic = 5, layers = 1})\nSelectDisplay(2)\n";

TEST_F(LayerRender, FiltersBordersAndShadowsAreTheBlendModels)
{
  const std::string text = printed(
      std::string("CreateBrush(1, 10, 10, 0xFF0000)\nCreateBrush(2, 10, 10, 0x0000FF)\n") + kDisplay +
      "DisplayBrush(2, 5, 5, {tint = 128, tintcolor = 0xFF0000})\n"
      "DisplayBrush(1, 20, 20, {border = 1, bordersize = 3, bordercolor = 0x0000FF})\n"
      "DisplayBrush(1, 50, 20, {border = 1, bordersize = 3, bordercolor = 0x800000FF})\n"
      "DisplayBrush(1, 75, 20, {shadow = 1, shadowcolor = 0xFFFFFFFF, shadowsize = 4, shadowradius = 2})\n"
      "snap('styled.png')\n"
      "DebugPrint('brush', ReadBrushPixel(2, 3, 3))\n"
      "CreateDisplay(3, {width = 30, height = 30, layers = 1})\nSelectDisplay(3)\n"
      "DisplayBrush(1, 10, 10, {border = 1, bordersize = 3, bordercolor = 0x800000FF})\nsnap('black.png')\n");
  EXPECT_NE(text.find("brush 255 "), std::string::npos) << "the brush keeps its pixels\n" << text;
  const Argb want = model(100, 100, kBackground,
                          fill(5, 5, 10, 10, 0x0000FF) + ", " + blend(5, 5, 10, 10, 0xFF0000, 128) + ", " +
                              fill(17, 17, 16, 16, 0x0000FF) + ", " + fill(20, 20, 10, 10, 0xFF0000) + ", " +
                              blend(47, 17, 16, 16, 0x0000FF, 127) + ", " + fill(50, 20, 10, 10, 0xFF0000) +
                              ", " + fill(75, 20, 10, 10, 0xFF0000));
  const Argb got = snapshot("styled.png");
  EXPECT_EQ(got.at(8, 8), 0xFF7F007Fu);
  EXPECT_EQ(got, want);
  // On black the translucent ring is the blue at 127.
  const Argb black = snapshot("black.png");
  EXPECT_EQ(black.at(8, 15), 0xFF00007Eu);
  EXPECT_EQ(black.at(15, 22), 0xFF00007Eu);
  EXPECT_EQ(black.at(15, 15), 0xFFFF0000u);
  EXPECT_EQ(black.at(6, 15), 0xFF000000u);
}

TEST_F(LayerRender, AShadowChangesOnlyWhereItLies)
{
  printed(std::string("CreateBrush(1, 10, 10, 0xFF0000)\n") + kDisplay +
          "DisplayBrush(1, 50, 50, {shadow = 1, shadowcolor = 0xFFFFFF, shadowsize = 4, shadowdir = "
          "C('SHDWSOUTHEAST'), shadowradius = 1})\n"
          "snap('shadow.png')\n");
  const Argb got = snapshot("shadow.png");
  const Argb plain = model(100, 100, kBackground, fill(50, 50, 10, 10, 0xFF0000));
  int changed = 0;
  for (int y = 0; y < 100; y++) {
    for (int x = 0; x < 100; x++) {
      if (!differs(got, plain, x, y)) continue;
      changed++;
      EXPECT_TRUE(x >= 53 && x <= 64 && y >= 53 && y <= 64) << x << "," << y;
    }
  }
  EXPECT_GT(changed, 40);
  EXPECT_EQ(got.at(55, 55), 0xFFFF0000u) << "under the object";
  EXPECT_NE(got.at(62, 62), plain.at(62, 62)) << "the shadow south-east of it";
}

TEST_F(LayerRender, TurnedLayersLandWhereTheirBlitsLand)
{
  std::string draws;
  for (int angle : {30, 90})
    for (double anchor : {0.0, 0.5})
      for (int id : {1, 2}) {
        const int i = (angle == 90) * 2 + (anchor > 0);
        std::ostringstream d;
        d << "DisplayBrush(" << id << ", " << 12 + 50 * (i % 2) << ", " << 12 + 40 * (i / 2) + 100 * (id - 1)
          << ", {rotate = " << angle << ", anchorx = " << anchor << ", anchory = " << anchor << "})\n";
        draws += d.str();
      }
  // Anim frames too: the frame of a two-frame anim, turned.
  draws += "DisplayAnimFrame(1, 140, 20, 2, {rotate = 30})\nDisplayAnimFrame(1, 140, 60, 1)\n";
  printed(make_brush(1, random_brush(21, 13, NONE, 41)) + make_brush(2, random_brush(18, 15, MASK, 42)) +
          make_brush(3, random_brush(24, 12, NONE, 43)) + "CreateAnim(1, 3, 12, 12, 2, 2)\n" +
          "CreateBGPic(5, 180, 200, 0x204060)\nCreateBGPic(6, 180, 200, 0x204060)\n"
          "CreateDisplay(2, {bgpic = 5, layers = 1})\nCreateDisplay(3, {bgpic = 6})\n"
          "SelectDisplay(2)\n" +
          draws + "snap('on.png')\nSelectDisplay(3)\n" + draws + "snap('off.png')\n");
  const Argb on = snapshot("on.png"), off = snapshot("off.png");
  EXPECT_EQ(on, off);
  int drawn = 0;
  for (uint32_t w : on.words) drawn += (w & 0xFFFFFF) != kBackground;
  EXPECT_GT(drawn, 8 * 150);
}

TEST_F(LayerRender, TurnedBrushesAreOutlinedByTheirBoxOrTheirMask)
{
  // Each brush turned by 30 degrees, without a border on a display without
  // layers, and with a border of 3 in a colour of its own on a layered one.
  const brush_test::Brush plain = random_brush(20, 12, NONE, 51);
  brush_test::Brush masked = random_brush(20, 14, MASK, 52);
  for (int y = 0; y < masked.h; y++)
    for (int x = 0; x < masked.w; x++)
      masked.plane[y * masked.w + x] = (x - 10) * (x - 10) / 100.0 + (y - 7) * (y - 7) / 49.0 < 1;
  printed(make_brush(1, plain) + make_brush(2, masked) +
          "CreateBGPic(5, 120, 60, 0x000000)\nCreateBGPic(6, 120, 60, 0x000000)\n"
          "CreateDisplay(2, {bgpic = 5, layers = 1})\nCreateDisplay(3, {bgpic = 6})\n"
          "SelectDisplay(2)\n"
          "DisplayBrush(1, 15, 15, {rotate = 30, border = 1, bordersize = 3, bordercolor = 0xFFFFFF})\n"
          "DisplayBrush(2, 70, 15, {rotate = 30, border = 1, bordersize = 3, bordercolor = 0xFFFFFF})\n"
          "snap('on.png')\nSelectDisplay(3)\n"
          "DisplayBrush(1, 15, 15, {rotate = 30})\nDisplayBrush(2, 70, 15, {rotate = 30})\nsnap('off.png')\n");
  const Argb on = snapshot("on.png"), off = snapshot("off.png");
  // The distance of each pixel to the nearest pixel of the turned brush.
  auto distance = [&](int x0, int x1, int x, int y) {
    double best = 1e9;
    for (int yy = 0; yy < 60; yy++)
      for (int xx = x0; xx < x1; xx++)
        if ((off.at(xx, yy) & 0xFFFFFF) != 0) best = std::min(best, std::hypot(xx - x, yy - y));
    return best;
  };
  // The plain brush's box is drawn anti-aliased, and as a box of the
  // brush's size: its inner edge may leave a pixel of the turned bitmap's
  // edge partly covered, its outer edge reach a pixel further.
  struct Half {
    int x0, x1;
    bool antialiased;
  };
  for (const Half& h : {Half{0, 60, true}, Half{60, 120, false}}) {
    int ring = 0;
    for (int y = 0; y < 60; y++) {
      for (int x = h.x0; x < h.x1; x++) {
        const double d = distance(h.x0, h.x1, x, y);
        const uint32_t c = on.at(x, y) & 0xFFFFFF;
        if (d == 0) {
          EXPECT_EQ(on.at(x, y), off.at(x, y)) << x << "," << y << ": the brush over its border";
        } else if (d <= (h.antialiased ? 1 : 2)) {
          if (h.antialiased)
            EXPECT_GE(c & 0xFF, 0x80u) << x << "," << y << ": the border closes around it";
          else
            EXPECT_EQ(c, 0xFFFFFFu) << x << "," << y << ": the border closes around it";
          ring++;
        } else if (d > 3 + 1.5 + h.antialiased) {
          EXPECT_EQ(c, 0u) << x << "," << y << ": beyond the border";
        }
      }
    }
    EXPECT_GT(ring, 40) << h.x0;
  }
}

}  // namespace
