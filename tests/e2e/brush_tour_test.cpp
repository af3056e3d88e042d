// The tour of the brush library (tests/applets/brush_tour.tl): every command
// on pictures of every format ImageMagick makes, through the real player;
// its results decoded by PIL.
#include <filesystem>
#include <string>

#include "e2e/brush_support.h"

namespace {

class BrushTour : public brush_test::BrushTest {};

TEST_F(BrushTour, EveryCommandRunsAndItsPicturesDecode)
{
  magick("-seed 3 -size 7x5 plasma: \\( -size 7x5 gradient: \\) -alpha off -compose copy_opacity -composite "
         "PNG32:rgba.png");
  magick("-size 6x4 xc:red -fill blue -draw 'point 1,1' -transparent red PNG8:pal.png");
  magick("-seed 5 -size 5x3 plasma: -colorspace Gray -depth 8 -define png:color-type=0 grey.png");
  magick("-seed 2 -size 9x3 plasma: -fill black -draw 'point 0,0' BMP3:rgb.bmp");
  magick("-seed 4 -size 11x7 plasma: -quality 85 photo.jpg");
  magick("-size 5x4 xc:red -fill blue -draw 'rectangle 1,1 2,2' -transparent red pen.gif");
  // Relative names are found beside the applet: it runs from the test folder.
  std::filesystem::copy_file(pm_test::binary_dir() + "/tests/applets/brush_tour.pma", dir_ / "tour.pma");
  pm_test::RunResult r = play(device() + " -QUIET tour.pma");
  const std::string text = debug_text();
  ASSERT_EQ(r.status, 0) << r.err << text;
  EXPECT_EQ(text.find("@_pmerror"), std::string::npos) << text;
  EXPECT_NE(text.find("step done"), std::string::npos) << text;
  for (const char* line : {"begin 0", "flip 0", "end 0", "grab 1561", "rasterize 1055"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  brush_test::Argb png = pil("tour.png"), bmp = pil("tour.bmp", "opaque");
  EXPECT_EQ(png.width * 100 + png.height, 3626);
  for (uint32_t& w : png.words) w |= 0xFF000000u;
  EXPECT_EQ(png, bmp);
  for (int id = 1; id <= 20; id++) {
    if (id >= 7 && id <= 9) continue;
    EXPECT_GT(pil("b" + std::to_string(id) + ".png").width, 0) << id;
  }
}

}  // namespace
