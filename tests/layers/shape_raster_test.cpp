// The shape and line renderers drawing into selected brushes, masks and
// alpha planes, in-process as the brush commands run (a test-language
// prelude makes and selects the brushes; the record builders and draw_line
// are called):
//   - one table of shapes against the independent model of the renderer
//     (tests/layers/shape_model.py): the model says which coverages a shape
//     is drawn through, the test draws them with OpenCV on the model's
//     points (same library, same edge rules), and the model composes them
//     into the brush;
//   - boxes against ImageMagick's rectangles;
//   - what the model leaves out: gradient and texture fills, mask and alpha
//     outputs, lines, OpenCV's refusals and failed allocations.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/mem.h"
#include "core/runtime/library_registry.h"
#include "core/vm/vm.h"
#include "display/output_state.h"
#include "layers/brush_library.h"
#include "layers/brush_store.h"
#include "layers/alloc_failure.h"
#include "layers/draw_style.h"
#include "layers/line_render.h"
#include "layers/output_select.h"
#include "layers/shape_cases.h"
#include "layers/script_run.h"
#include "layers/shape_coverage.h"
#include "layers/shape_raster.h"
#include "layers/shape_vector.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/bitmap/bitmap_state.h"
#include "pixel/kernels/mask_kernels.h"
#include "pixel/support/fake_adapter.h"
#include "pixel/support/pixel_files.h"

namespace {

using namespace pm_shapes;

// ---- The fixture: brushes made and selected by a script ---------------------------------------

class ShapeRaster : public pm_test::PixelFolderTest {
 protected:
  void SetUp() override
  {
    PixelFolderTest::SetUp();
    s = vm_open();
    ASSERT_NE(s, nullptr);
    // The library is opened with the globals table on the stack; setting the top to 0 afterwards
    // leaves the stack empty for the tests.
    vm_push_value(s, VM_GLOBALS_INDEX);
    ASSERT_EQ(brush_library_open(s), ERR_NONE);
    vm_set_top(s, 0);
  }
  void TearDown() override
  {
    // A test that stops at a failed assertion may leave allocations failing, so they are put right
    // before the cleanup calls. The output is then closed before its brush is freed, and the
    // brushes and their library go before the interpreter.
    layer_test::allocations_succeed();
    end_select(s, output_current(), 1);
    brush_free_all(s);
    brush_library_free(s);
    vm_close(s);
    library_registry_free();
    // The mask mode and the alpha intensity are not part of the interpreter and outlive it, so
    // they are set back for the next test.
    bitmap_set_mask_mode(MASKVISIBLE);
    bitmap_set_alpha_intensity(128);
    PixelFolderTest::TearDown();
  }
  int script(const std::string& source) { return pm_test::run_script(s, source); }
  // Brush 1 of w x h in the colour, selected as the output.
  void target(int w, int h, uint32_t colour, const std::string& select = "SelectBrush(1)", const char* opts = "")
  {
    // The old selection may be brush 1 itself, which is about to be made again, so it is closed
    // first. On the first call of a test there is nothing of the test's own to close.
    end_select(s, output_current(), 1);
    ASSERT_EQ(script("CreateBrush(1, " + std::to_string(w) + ", " + std::to_string(h) + ", " +
                     std::to_string(colour) + opts + ")\n" + select),
              0);
  }
  BrushRecord* brush(int id = 1)
  {
    // Looked up anew on each call: target makes brush 1 again, and a pointer kept from before
    // would belong to the old one.
    BrushRecord* b = nullptr;
    EXPECT_EQ(brush_find(s, ObjectRef{id, nullptr}, &b, 0), ERR_NONE);
    return b;
  }
  std::vector<uint32_t> pixels(int id = 1)
  {
    BrushRecord* b = brush(id);
    std::vector<uint32_t> p;
    // Row by row, so the pixel at x, y is found at y * width + x. The top byte is masked off and
    // plays no part in comparisons.
    for (int y = 0; y < b->height; y++)
      for (int x = 0; x < b->width; x++) p.push_back(bitmap_read_pixel(b->bitmap, x, y, 0) & 0xFFFFFF);
    return p;
  }
  // The colour store's bytes as they are, padding and unused bytes too.
  std::vector<uint8_t> store_bytes(int id = 1)
  {
    BitmapLock l{};
    EXPECT_TRUE(bitmap_lock(brush(id)->bitmap, BMLOCK_READ_ONLY, &l));
    const auto* p = static_cast<const uint8_t*>(l.pixels);
    // The modulo counts pixels, not bytes, hence the factor of bytes per pixel. The bytes are
    // copied while the lock is held, as the pointer comes from the lock.
    std::vector<uint8_t> bytes(p, p + size_t(l.modulo) * l.height * l.bytes_per_pixel);
    bitmap_unlock(&l);
    return bytes;
  }
  std::vector<uint8_t> mask_bits(int id = 1)
  {
    BrushRecord* b = brush(id);
    std::vector<uint8_t> p;
    // One byte for each pixel, 0 or 1, whatever way the store packs its bits. Tests can then index
    // the mask like a picture.
    for (int y = 0; y < b->height; y++)
      for (int x = 0; x < b->width; x++) p.push_back(uint8_t(bitmap_read_pixel(b->mask, x, y, 1)));
    return p;
  }
  std::vector<uint8_t> alpha_bytes(int id = 1)
  {
    BrushRecord* b = brush(id);
    BitmapLock l{};
    // Here too the modulo is the step from row to row and may be larger than the width, so the
    // rows are copied pixel by pixel without their padding.
    EXPECT_TRUE(bitmap_lock(b->alpha, BMLOCK_READ_ONLY, &l));
    std::vector<uint8_t> p;
    for (int y = 0; y < b->height; y++)
      for (int x = 0; x < b->width; x++) p.push_back(static_cast<const uint8_t*>(l.pixels)[y * l.modulo + x]);
    bitmap_unlock(&l);
    return p;
  }
  // Draws the shape with its own style and transform.
  ErrorCode draw(Shape& sh, uint32_t colour, ObjectAttributes* attributes = nullptr)
  {
    const ShapeRecord& r = sh.rec;
    // Circle and ellipse share a builder that is told the kind. Whatever is not a box, ellipse or
    // arc is built as a polygon from the shape's own vertices.
    switch (r.kind) {
      case OBJ_BOX:
        return shape_build_box(s, 0, nullptr, &sh.style, r.x, r.y, r.width, r.height, colour, r.corners,
                               &sh.transform, attributes, 0);
      case OBJ_CIRCLE:
      case OBJ_ELLIPSE:
        return shape_build_ellipse(s, 0, nullptr, &sh.style, r.kind, r.x, r.y, r.radius_x, r.radius_y, colour,
                                   &sh.transform, attributes, 0);
      case OBJ_ARC:
        return shape_build_arc(s, 0, nullptr, &sh.style, r.x, r.y, r.radius_x, r.radius_y, r.angle_start,
                               r.angle_end, colour, int(r.clockwise), &sh.transform, attributes, 0);
      default:
        return shape_build_polygon(s, 0, nullptr, &sh.style, r.x, r.y, r.width, r.height, sh.vertices.data(),
                                   int(sh.vertices.size()), colour, &sh.transform, attributes, 0);
    }
  }
  ErrorCode line(int x1, int y1, int x2, int y2, uint32_t colour, int thickness, const FillStyle* style = nullptr,
                 TransformRecord* transform = nullptr)
  {
    // The default style is a local that stays alive through the call, so a null style from the
    // caller can stand for it.
    FillStyle plain;
    draw_style_defaults(&plain);
    return draw_line(s, 0, nullptr, style ? style : &plain, 0, 0, x1, y1, x2, y2, colour, thickness, transform,
                     nullptr, 0);
  }

  VmState* s = nullptr;
};

int count_not(const std::vector<uint32_t>& p, uint32_t colour)
{
  return int(std::count_if(p.begin(), p.end(), [&](uint32_t v) { return v != colour; }));
}

// The first differences of two pictures of width w, for a message.
std::string differences(const std::vector<uint32_t>& ours, const std::vector<uint32_t>& want, int w)
{
  // At most eight differences are printed, and the walk ends with the shorter picture. Colours are
  // written in hex; the stream is set back to decimal so the next position reads as a plain
  // number.
  std::ostringstream o;
  int shown = 0;
  for (size_t i = 0; i < ours.size() && i < want.size() && shown < 8; i++)
    if (ours[i] != want[i]) {
      o << " (" << i % w << "," << i / w << ") ours " << std::hex << ours[i] << " model " << want[i] << std::dec;
      shown++;
    }
  return o.str();
}

// ---- The table against the model ----------------------------------------------------------

struct RenderCase {
  Shape shape;
  // The top byte is the transparency: 0x00 is opaque, 0x80 about half, and 0xFF leaves nothing of
  // the shape itself.
  uint32_t colour;
  int w, h;
  uint32_t background;
};

std::vector<RenderCase> render_cases()
{
  std::vector<RenderCase> c;
  // The shape comes in by value, so renaming it leaves the caller's alone. The tag keeps apart
  // cases that use the same outline, such as the ellipse of 12 and 7, because the names are the
  // keys of the model's answers.
  auto add = [&](Shape sh, uint32_t colour, int w, int h, uint32_t bg, const std::string& tag) {
    sh.name += "/" + tag;
    c.push_back({sh, colour, w, h, bg});
  };
  // Radius 10 makes 21 pixels, so the brush fits the circle exactly and the outermost points lie
  // on its edges.
  add(ellipse(10, 10), 0xFFFFFF, 21, 21, 0, "solid");
  add(ellipse(10, 10).antialias().at(10, 10), 0x00FF00, 40, 40, 0x102030, "aa");
  add(ellipse(12, 7).edge(3).shadow(4, 3).at(6, 6), 0xFF0000, 50, 40, 0xFFFFFF, "layers");
  add(ellipse(12, 7).edge(3).shadow(4, 5).antialias().at(8, 4), 0xFF0000, 50, 40, 0xFFFFFF, "aa-layers");
  // The case before with nothing changed but the top byte of the colour, so a difference between
  // the two comes from the transparency.
  add(ellipse(12, 7).edge(3).shadow(4, 5).antialias().at(8, 4), 0x80FF0000, 50, 40, 0xFFFFFF, "aa-half");
  // The shape's own colour is fully transparent, yet its border still has to appear.
  add(ellipse(12, 7).edge(3).at(4, 4), 0xFF00FF00, 40, 30, 0x000080, "invisible");
  add(ellipse(12, 7).edge(3).antialias().at(4, 4), 0xFF00FF00, 40, 30, 0x000080, "aa-invisible");
  add(ellipse(9, 9).outline_only(3).at(3, 3), 0xFFFF00, 30, 30, 0, "ring");
  add(ellipse(9, 9).outline_only(4).antialias().at(3, 3), 0x40FFFF00, 30, 30, 0x202020, "aa-ring");
  add(polygon("star", {0, 0, 20, 4, 8, 9, 22, 18, 2, 14}).edge(2).shadow(3, 1).at(5, 6), 0x0000FF, 40, 36, 0xC0C0C0,
      "edge");
  add(polygon("thick", {0, 0, 14, 2, 6, 12}).outline_only(5).antialias().at(4, 3), 0xFF8000, 30, 24, 0, "aa");
  add(arc(14, 10, 20, 250, 1).edge(2).at(3, 3), 0x00C000, 40, 30, 0, "pie");
  add(arc(14, 10, 20, 250, 0).antialias().at(3, 3), 0x00C000, 40, 30, 0, "aa-pie");
  add(box(24, 14, 30, 0, 60, 100).edge(2).shadow(3, 7).antialias().at(6, 7), 0xA0A000, 40, 30, 0x303030, "rounded");
  add(box(20, 12).turn(30, 0.5, 0.5).edge(2).at(10, 10), 0x8040C0, 44, 40, 0xFFFFFF, "turned");
  add(box(20, 12).antialias().at(3, 4), 0x8040C0, 30, 20, 0xFFFFFF, "aa");
  add(box(20, 12).edge(3).shadow(4, 3).at(2, 3), 0x0000FF, 36, 26, 0xFFFFFF, "direct");
  // The same box as the case before, with a translucent colour. The opaque one can be laid
  // straight into the brush, this one is composed in a picture first.
  add(box(20, 12).edge(3).shadow(4, 3).at(2, 3), 0x600000FF, 36, 26, 0xFFFFFF, "picture");
  add(box(16, 10).outline_only(1).at(3, 2), 0x90FF0000, 24, 16, 0x00FFFF, "tinted");
  // Reaches over two edges at once: columns -4 to 11 start left of the brush, and rows 8 to 17 end
  // below its 14 rows.
  add(box(16, 10).outline_only(1).at(-4, 8), 0x00FF00, 24, 14, 0x000000, "cut");
  Shape shadowed = box(20, 12).edge(3).shadow(4, 3).at(2, 3);
  // The colours are set after edge and shadow have been called, so these values are the ones that
  // stay.
  shadowed.style.tail.draw.shadow_color = 0x80000000;
  shadowed.style.tail.draw.border_color = 0x400000FF;
  add(shadowed, 0x00FF00, 36, 26, 0xFFFFFF, "translucent");
  return c;
}

// The block is sent twice: without covers to ask which coverages are needed, then with them to
// have the picture composed.
std::string render_block(RenderCase& c, const std::string& covers = "")
{
  return "render " + c.shape.name + "\n" + model_line(c.shape) + "\ncolour " + std::to_string(c.colour) +
         "\ntarget " + std::to_string(c.w) + " " + std::to_string(c.h) + " " + std::to_string(c.background) + "\n" +
         covers + "end\n";
}

// A coverage the model asks for, drawn by OpenCV here.
std::string cover(const std::string& draw_line)
{
  std::istringstream in(draw_line);
  std::string word, key, kind;
  int w, h, aa, thickness, n;
  in >> word >> key >> w >> h >> kind >> aa >> thickness >> n;
  // The line gives the number of points first and then each as "x,y"; the comma is read into a
  // variable of its own and dropped.
  std::vector<cv::Point> pts;
  for (int i = 0; i < n; i++) {
    char comma;
    cv::Point p;
    in >> p.x >> comma >> p.y;
    pts.push_back(p);
  }
  cv::Mat m = cv::Mat::zeros(h, w, CV_8UC1);
  // The line type must be the one the renderer uses, as OpenCV treats edge pixels differently in
  // the two modes.
  const int type = aa ? cv::LINE_AA : cv::LINE_8;
  const std::vector<std::vector<cv::Point>> contours{pts};
  if (kind == "fill")
    cv::fillPoly(m, contours, cv::Scalar(255), type, 0);
  else
    cv::polylines(m, contours, true, cv::Scalar(255), thickness, type, 0);
  std::ostringstream o;
  // Hex is switched on after the header, so the key and the sizes stay readable as decimal
  // numbers.
  o << "cover " << key << ' ' << w << ' ' << h << '\n' << std::hex;
  for (int y = 0; y < h; y++) {
    // Values below 16 get a leading zero. Each pixel then takes exactly two digits and the row can
    // be split without separators: 5 is written 05.
    for (int x = 0; x < w; x++) o << (m.at<uint8_t>(y, x) < 16 ? "0" : "") << int(m.at<uint8_t>(y, x));
    o << '\n';
  }
  return o.str();
}

// The model's brush of every case.
std::map<std::string, std::vector<uint32_t>> model_pictures(std::vector<RenderCase>& cases)
{
  std::string first;
  for (RenderCase& c : cases) first += render_block(c);
  std::map<std::string, std::string> draws = model_texts(first, "--draws");
  std::string second;
  // The second round repeats the first request of each case and adds the coverages drawn for it.
  // Lines that do not begin with "draw " are passed over.
  for (RenderCase& c : cases) {
    std::string covers;
    std::istringstream lines(draws[c.shape.name]);
    for (std::string l; std::getline(lines, l);)
      if (l.rfind("draw ", 0) == 0) covers += cover(l);
    second += render_block(c, covers);
  }
  std::map<std::string, std::vector<uint32_t>> out;
  for (auto& [name, text] : model_texts(second, "--render")) {
    std::istringstream in(text);
    // The header is read word by word, so a case name must not contain a space; the slash before
    // the tag keeps it one word.
    std::string word;
    int w = 0, h = 0;
    in >> word >> word >> word >> w >> h;  // case NAME pixels W H
    std::vector<uint32_t>& p = out[name];
    for (int i = 0; i < w * h; i++) {
      std::string v;
      in >> v;
      // The pixels are hex words without a prefix, so the base is given explicitly.
      p.push_back(uint32_t(std::stoul(v, nullptr, 16)));
    }
  }
  return out;
}

TEST_F(ShapeRaster, EveryShapeOfTheTableIsTheModelsPicture)
{
  std::vector<RenderCase> cases = render_cases();
  std::map<std::string, std::vector<uint32_t>> want = model_pictures(cases);
  for (RenderCase& c : cases) {
    SCOPED_TRACE(c.shape.name);
    // A fresh brush for each case, so nothing of the previous picture is left under the next.
    target(c.w, c.h, c.background);
    ASSERT_EQ(draw(c.shape, c.colour), ERR_NONE);
    const std::vector<uint32_t> ours = pixels();
    // A case the model did not answer gives an empty picture here and stops the test before the
    // comparison.
    ASSERT_EQ(want[c.shape.name].size(), ours.size());
    EXPECT_TRUE(ours == want[c.shape.name]) << differences(ours, want[c.shape.name], c.w);
    // Two blank pictures would be equal as well. This makes sure that the case drew something,
    // which holds even for the invisible shapes because of their borders.
    EXPECT_NE(count_not(ours, c.background), 0);
    end_select(s, output_current(), 1);
  }
}

// ---- Figures the description gives ----------------------------------------------------------

TEST_F(ShapeRaster, CirclesFromTheirPoints)
{
  // A filled circle of radius 10, not anti-aliased.
  Shape circle = ellipse(10, 10);
  target(21, 21, 0);
  ASSERT_EQ(draw(circle, 0xFFFFFF), ERR_NONE);
  // The count is for the 441 pixels of the brush. It changes when the outline's steps or the edge
  // rule of the fill change.
  EXPECT_EQ(count_not(pixels(), 0), 342);

  // Anti-aliased, its picture is 21 + 5 pixels wide, from 2 up and left.
  Shape smooth = ellipse(10, 10).antialias().at(10, 10);
  target(40, 40, 0);
  ASSERT_EQ(draw(smooth, 0x00FF00), ERR_NONE);
  const std::vector<uint32_t> p = pixels();
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 40; x++)
      if (p[y * 40 + x]) {
        // The picture begins at 10 - 2 = 8 and is 26 wide, so 34 is the first column and row
        // beyond it.
        EXPECT_TRUE(x >= 8 && x < 34 && y >= 8 && y < 34) << x << "," << y;
      }
  // The circle's box begins at 10 and its centre lies 10 further on. Full coverage there must give
  // the pure colour.
  EXPECT_EQ(p[20 * 40 + 20], 0x00FF00u);
}

// Pixels the description fixes, shape by shape.
struct Probe {
  // Positions are those of the brush, not of the shape.
  int x, y;
  uint32_t colour;
  const char* what;
};
struct Figure {
  const char* what;
  Shape shape;
  uint32_t colour, border, shadow;  // the style's border and shadow colours
  int w, h;
  uint32_t background;
  std::vector<Probe> probes;
};

TEST_F(ShapeRaster, ShadowBorderAndShapeLayInTheirOrder)
{
  // In the first figure the border covers -1,0 to 24,17 and the shadow, moved by 4, ends at 28,21.
  // A blend weighs the colour by 255 less its transparency, out of 256: black at 0x80 over white
  // leaves 129 · 255 >> 8 = 0x80. At 23,16 border and shadow overlap, and 0x4040FF is the border
  // over white, with no trace of the shadow. In the frame, red at 0x90 gives 111 · 255 >> 8 =
  // 0x6E; a corner tinted twice would be redder.
  Figure figures[] = {
      {"a translucent shadow and border over white: each blends with the white only",
       box(20, 12).edge(3).shadow(4, 3).at(2, 3), 0x00FF00, 0x400000FF, 0x80000000, 36, 26, 0xFFFFFF,
       {{28, 21, 0x808080, "shadow"}, {0, 1, 0x4040FF, "border"}, {23, 16, 0x4040FF, "border over shadow"},
        {10, 8, 0x00FF00, "shape"}}},
      {"a transparent frame without alpha: every pixel tinted once, the corners too",
       box(16, 10).outline_only(1).at(3, 2), 0x90FF0000, 0, 0, 24, 16, 0x00FFFF,
       {{3, 2, 0x6E9090, "corner"}, {18, 2, 0x6E9090, "corner"}, {3, 11, 0x6E9090, "corner"},
        {18, 11, 0x6E9090, "corner"}, {8, 2, 0x6E9090, "top"}, {18, 6, 0x6E9090, "right"},
        {10, 6, 0x00FFFF, "inside"}}},
      {"a shape of transparency 255 leaves only its border", ellipse(12, 7).edge(3).at(4, 4), 0xFF00FF00, 0x0000FF,
       0, 40, 30, 0x000080, {{16, 11, 0x000080, "centre"}, {2, 11, 0x0000FF, "border"}}},
      {"shadow (of the border's outline) under border under ellipse", ellipse(12, 7).edge(3).shadow(4, 3).at(6, 6),
       0xFF0000, 0x0000FF, 0x404040, 50, 40, 0xFFFFFF,
       {{18, 13, 0xFF0000, "centre"}, {4, 13, 0x0000FF, "border"}, {33, 13, 0x0000FF, "border over shadow"},
        {36, 13, 0x404040, "shadow beyond the border"}}},
  };
  for (Figure& f : figures) {
    SCOPED_TRACE(f.what);
    // The style's colours are set only where the shape has that part, so the zeros in the table
    // mean that there is none.
    if (f.shape.style.form_flags & FORM_EDGE) f.shape.style.tail.draw.border_color = f.border;
    if (f.shape.style.form_flags & FORM_SHADOW) f.shape.style.tail.draw.shadow_color = f.shadow;
    target(f.w, f.h, f.background);
    ASSERT_EQ(draw(f.shape, f.colour), ERR_NONE);
    const std::vector<uint32_t> p = pixels();
    for (const Probe& probe : f.probes)
      EXPECT_EQ(p[probe.y * f.w + probe.x], probe.colour) << probe.what << " at " << probe.x << "," << probe.y;
  }
}

TEST_F(ShapeRaster, BoxesAreImageMagicksRectangles)
{
  Shape frame = box(15, 9).outline_only(1).at(4, 3);
  target(30, 20, 0);
  ASSERT_EQ(draw(frame, 0x00FF80), ERR_NONE);
  // The rectangle is given by its last pixels, not by its size: 4 + 15 - 1 = 18 and 3 + 9 - 1 =
  // 11.
  convert("-size 30x20 xc:black -fill none -stroke '#00FF80' -strokewidth 1 +antialias "
          "-draw 'rectangle 4,3 18,11' -depth 8 frame.ppm");
  EXPECT_EQ(pixels(), pm_test::ppm_words(load("frame.ppm")));

  // Opaque shadow and border: straight into the brush, three rectangles.
  Shape boxed = box(20, 12).edge(3).shadow(4, 3).at(5, 4);
  boxed.style.tail.draw.border_color = 0x0000FF;
  boxed.style.tail.draw.shadow_color = 0x404040;
  target(40, 30, 0xFFFFFF);
  ASSERT_EQ(draw(boxed, 0xFF0000), ERR_NONE);
  // The border of 3 grows 5,4 to 24,15 into 2,1 to 27,18, and the shadow is that rectangle moved
  // by 4. The order of drawing matters: shadow, border, shape, each covering what lies below it.
  convert("-size 40x30 xc:white +antialias -stroke none -fill '#404040' -draw 'rectangle 6,5 31,22' "
          "-fill '#0000FF' -draw 'rectangle 2,1 27,18' -fill '#FF0000' -draw 'rectangle 5,4 24,15' -depth 8 "
          "boxes.ppm");
  EXPECT_EQ(pixels(), pm_test::ppm_words(load("boxes.ppm")));
}

// ---- Fills the model leaves out -------------------------------------------------------------

TEST_F(ShapeRaster, GradientBoxesAreTheGradientOfTheirRectangle)
{
  GradientSpec g{};
  g.start_color = 0xFF0000, g.end_color = 0x0000FF;
  gradient_defaults(&g, 0);
  // Set after the defaults, so the angle the test wants is the one that stays.
  g.angle = 30;
  for (int x : {4, -5}) {  // straight into the brush, and cut by its edge through a picture
    SCOPED_TRACE(x);
    Shape b = box(20, 10).at(x, 3);
    b.style.fill_type = FILLGRADIENT;
    b.style.gradient = g;
    target(30, 20, 0x00FF00);
    ASSERT_EQ(draw(b, 0), ERR_NONE);
    BitmapHandle* ref = bitmap_new(30, 20, 0, nullptr);
    bitmap_fill_rect(ref, 0, 0, 30, 20, 0xFF00FF00);
    // The reference draws the gradient over the full 20 x 10 even when it begins at -5. A renderer
    // that stretched the colours over the 15 visible columns would fail.
    bitmap_draw_gradient(ref, x, 3, 20, 10, &g);
    std::vector<uint32_t> want;
    for (int y = 0; y < 20; y++)
      for (int i = 0; i < 30; i++) want.push_back(bitmap_read_pixel(ref, i, y, 0) & 0xFFFFFF);
    bitmap_free(ref);
    EXPECT_EQ(pixels(), want);
  }
}

TEST_F(ShapeRaster, TexturesTileScaledByAPureScaleOnly)
{
  // A 3 x 2 texture of six colours.
  const uint32_t tex[2][3] = {{0x100000, 0x200000, 0x300000}, {0x001000, 0x002000, 0x003000}};
  // The texture is brush 2, because target makes brush 1 again before each part of the test and
  // would take the texture with it.
  ASSERT_EQ(script("CreateBrush(2, 3, 2)"), 0);
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 3; x++) bitmap_write_pixel(brush(2)->bitmap, x, y, tex[y][x], 0);
  // The box and its texture stay the same for the three parts; the matrix alone decides whether
  // the texture is scaled.
  auto textured = [](double m0, double m1, double m2, double m3) {
    Shape b = box(12, 8).at(6, 5);
    b.style.fill_type = FILLTEXTURE;
    b.style.texture = ObjectRef{2, nullptr};
    b.matrix(m0, m1, m2, m3);
    return b;
  };
  // Scaled by two: the doubled texture from the box's corner.
  Shape scaled = textured(2, 0, 0, 2);
  target(40, 30, 0xFFFFFF);
  ASSERT_EQ(draw(scaled, 0), ERR_NONE);
  std::vector<uint32_t> p = pixels();
  // The box becomes 24 x 16, and its outermost pixels are left out. Each texture pixel covers two
  // by two: at i = 5, j = 3 the indexes are 5 % 6 / 2 = 2 and 3 % 4 / 2 = 1, so 0x003000 is
  // expected.
  for (int j = 1; j < 14; j++)
    for (int i = 1; i < 22; i++) EXPECT_EQ(p[(5 + j) * 40 + 6 + i], tex[j % 4 / 2][i % 6 / 2]) << i << "," << j;

  // Turned a quarter about its corner (the box then lies left of it): the
  // texture itself is not turned or scaled.
  Shape turned = textured(0, 1, -1, 0).at(16, 5);
  target(40, 30, 0xFFFFFF);
  ASSERT_EQ(draw(turned, 0), ERR_NONE);
  p = pixels();
  // The corner of the turned box is searched for in the picture rather than worked out. Both
  // values start beyond the brush, so the first coloured pixel lowers them.
  int x0 = 40, y0 = 30;
  for (int y = 0; y < 30; y++)
    for (int x = 0; x < 40; x++)
      if (p[y * 40 + x] != 0xFFFFFF) x0 = std::min(x0, x), y0 = std::min(y0, y);
  // Without a coloured pixel x0 would still be 40 and the loops below would read from the wrong
  // places.
  ASSERT_LT(x0, 40);
  // After the quarter turn the box is about 8 wide and 12 high, so the loops run over fewer
  // columns than rows and stay off its edges.
  for (int j = 1; j < 11; j++)
    for (int i = 1; i < 7; i++) EXPECT_EQ(p[(y0 + j) * 40 + x0 + i], tex[j % 2][i % 3]) << i << "," << j;

  // A missing texture brush is the brush finder's error, and nothing is drawn.
  Shape missing = textured(1, 0, 0, 1);
  // There is no brush 9 in this test.
  missing.style.texture = ObjectRef{9, nullptr};
  target(40, 30, 0xFFFFFF);
  EXPECT_EQ(draw(missing, 0), ERR_FINDBRUSH);
  EXPECT_EQ(count_not(pixels(), 0xFFFFFF), 0);
}

// The vector engine's seam: a smooth (anti-aliased, modern) circle takes
// its coverage from the engine, measured for the border and rendered into
// images of the sizes measured, and is composed like the point path's.
std::vector<VecShapeRender> g_engine_calls;
// Answers with a full square in place of a circle, so the test can tell the engine's coverage from
// one made of points. Without a target it reports the side, the width plus the border on both
// sides; with one it fills the size it is handed.
void square_engine(VecShapeRender* r)
{
  g_engine_calls.push_back(*r);
  const int side = r->width + 2 * r->border_size;
  if (!r->target) {
    r->out_width = r->out_height = side;
    return;
  }
  // Rows are stepped by the target's row bytes, which may exceed the width.
  for (int y = 0; y < r->out_height; y++) std::fill_n(r->target + y * r->target_row_bytes, r->out_width, 255);
}
const ShapeVectorEngine kSquareEngine = {square_engine};

TEST_F(ShapeRaster, SmoothCurvesComposeTheVectorEnginesCoverage)
{
  shape_vector_install(&kSquareEngine);
  Shape round = ellipse(10, 10).antialias().edge(3).shadow(4, 3).at(5, 5);
  round.style.tail.draw.border_color = 0x0000FF;
  round.style.tail.draw.shadow_color = 0x404040;
  target(40, 40, 0xFFFFFF);
  const ErrorCode code = draw(round, 0xFF0000);
  // Taken out before the assertion, so a failed draw does not leave the engine installed for other
  // tests.
  shape_vector_install(nullptr);
  ASSERT_EQ(code, ERR_NONE);
  // Width and border are packed into one number: 21 with no border gives 2100, and 27 with a
  // border of 3 gives 2703. Calls that only measured have no target and are left out.
  std::vector<int> rendered;
  for (const VecShapeRender& r : g_engine_calls)
    if (r.target) {
      rendered.push_back(r.out_width * 100 + r.border_size);
      EXPECT_GE(r.target_row_bytes, r.out_width);
    }
  // Shape first, then border. No render is made for the shadow, although it is drawn.
  EXPECT_EQ(rendered, (std::vector<int>{2100, 2703}));
  const std::vector<uint32_t> p = pixels();
  EXPECT_EQ(p[31 * 40 + 31], 0x404040u);  // the shadow, 27 x 27 from (6, 6)
  EXPECT_EQ(p[3 * 40 + 3], 0x0000FFu);    // the border, 27 x 27 from (2, 2)
  // The shape, 21 x 21 from (5, 5), blended over the border at full
  // coverage: (0 + 255 · 255) >> 8 in its red.
  EXPECT_EQ(p[15 * 40 + 15], 0xFE0000u);
  EXPECT_EQ(p[1 * 40 + 1], 0xFFFFFFu);
}

// ---- Mask and alpha outputs ----------------------------------------------------------------

TEST_F(ShapeRaster, MaskOutputsTakeTheMaskMode)
{
  // The mask starts with its bits at 1, and mode 3 turns each drawn bit over, so a pixel that is
  // drawn reads 0.
  target(24, 16, 0, "SetMaskMode(3)\nSelectMask(1)", ", {mask = 1}");
  const std::vector<uint8_t> before = mask_bits();
  Shape filled = box(8, 5).at(2, 2);
  Shape frame = box(10, 7).outline_only(1).at(12, 6);
  Shape round = ellipse(4, 4).at(3, 7);
  // The three shapes do not overlap, so each bit is turned by one shape only.
  for (Shape* sh : {&filled, &frame, &round}) ASSERT_EQ(draw(*sh, 0xFFFFFF), ERR_NONE);
  std::vector<uint8_t> once = mask_bits();
  EXPECT_EQ(once[3 * 24 + 4], 0);    // inside the box: toggled
  EXPECT_EQ(once[6 * 24 + 12], 0);   // a frame corner, toggled once
  EXPECT_EQ(once[9 * 24 + 16], 1);   // inside the frame: kept
  EXPECT_EQ(once[11 * 24 + 7], 0);   // the circle's centre
  // Turning the same bits a second time must give back the mask as it was before the first round.
  for (Shape* sh : {&filled, &frame, &round}) ASSERT_EQ(draw(*sh, 0xFFFFFF), ERR_NONE);
  EXPECT_EQ(mask_bits(), before);
}

TEST_F(ShapeRaster, AlphaOutputsTakeTheIntensity)
{
  target(24, 16, 0, "SetAlphaIntensity(-1)\nSelectAlphaChannel(1)", ", {alphachannel = 1, clear = 1}");
  Shape filled = box(8, 5).at(2, 2);
  // The colour is half transparent, but with an intensity of -1 the plane still receives the full
  // 255.
  ASSERT_EQ(draw(filled, 0x80FFFFFF), ERR_NONE);
  std::vector<uint8_t> a = alpha_bytes();
  EXPECT_EQ(a[3 * 24 + 4], 255);
  // From here the plane takes this fixed value in place of 255. The earlier box is not drawn again
  // and lies clear of the two new shapes.
  bitmap_set_alpha_intensity(77);
  Shape frame = box(10, 7).outline_only(1).at(12, 6);
  Shape round = ellipse(4, 4).at(3, 7);
  ASSERT_EQ(draw(frame, 0xFFFFFF), ERR_NONE);
  ASSERT_EQ(draw(round, 0xFFFFFF), ERR_NONE);
  a = alpha_bytes();
  EXPECT_EQ(a[6 * 24 + 12], 77);
  EXPECT_EQ(a[11 * 24 + 7], 77);
  EXPECT_EQ(a[9 * 24 + 16], 0);  // inside the frame: the plane's own 0
}

// ---- Lines -------------------------------------------------------------------------------------

TEST_F(ShapeRaster, LineThicknessIsKeptWithin1To64)
{
  auto drawn = [&](int thickness) {
    target(200, 120, 0);
    EXPECT_EQ(line(20, 60, 180, 60, 0xFFFFFF, thickness), ERR_NONE);
    return pixels();
  };
  EXPECT_EQ(drawn(100), drawn(64));
  // The difference between 63 and 64 shows that the limit is not reached earlier; without it the
  // comparison above would also pass for a lower one.
  EXPECT_NE(drawn(64), drawn(63));
  EXPECT_EQ(drawn(0), drawn(1));
  // Both end pixels are drawn: 180 - 20 + 1.
  EXPECT_EQ(count_not(drawn(1), 0), 161);
}

TEST_F(ShapeRaster, AThickAntiAliasedLineStaysInItsGrownBox)
{
  FillStyle aa;
  draw_style_defaults(&aa);
  aa.form_flags |= FORM_ANTIALIAS;
  target(40, 30, 0);
  ASSERT_EQ(line(10, 10, 20, 10, 0xFFFFFF, 5, &aa), ERR_NONE);
  const std::vector<uint32_t> p = pixels();
  // Eleven columns at a thickness of 5 come to about 55 pixels. A line one pixel thick would stay
  // far below 40, so this shows that the thickness is used.
  EXPECT_GT(count_not(p, 0), 40);
  for (int y = 0; y < 30; y++)
    for (int x = 0; x < 40; x++)
      if (p[y * 40 + x]) {
        // The box reaches 4 before the smaller and 6 past the larger coordinate: columns 6 to 26
        // and rows 6 to 16.
        EXPECT_TRUE(x >= 6 && x < 27 && y >= 6 && y < 17) << x << "," << y;
      }
}

TEST_F(ShapeRaster, ATranslucentLineMixesOnce)
{
  target(30, 12, 0);
  ASSERT_EQ(line(0, 5, 29, 5, 0x80FF0000, 1), ERR_NONE);
  const std::vector<uint32_t> p = pixels();
  // The weight is 255 - 0x80 = 127, and 127 · 255 >> 8 = 126, or 0x7E. Pixels mixed twice would be
  // brighter.
  for (int y = 0; y < 12; y++)
    for (int x = 0; x < 30; x++) EXPECT_EQ(p[y * 30 + x], y == 5 ? 0x7E0000u : 0u) << x << "," << y;
  // Turned a quarter about its start the line stands upright, one pixel wide.
  target(30, 30, 0);
  TransformRecord t{};
  // The matrix sends the step 10,0 along the line to 0,10, so the line runs from 10,10 down to
  // 10,20: 11 pixels.
  t.matrix[0] = 0, t.matrix[1] = 1, t.matrix[2] = -1, t.matrix[3] = 0;
  ASSERT_EQ(line(10, 10, 20, 10, 0xFFFFFF, 4, nullptr, &t), ERR_NONE);
  const std::vector<uint32_t> q = pixels();
  EXPECT_EQ(count_not(q, 0), 11);
  for (int y = 10; y <= 20; y++) EXPECT_EQ(q[y * 30 + 10], 0xFFFFFFu) << y;
}

TEST_F(ShapeRaster, AHardwareBrushTakesTheAdaptersLine)
{
  pm_test::FakeAdapter fake(ADAPTER_VIDEO_BITMAPS | ADAPTER_SOFTWARE_FALLBACK, ADAPTER_CAP_LINE, PIXFMT_ARGB32, 0, -1,
                            0x4);
  BrushCreateOptions o;
  o.hardware = 1;
  ObjectRef ref{1, nullptr};
  BrushRecord* b = nullptr;
  // Made through the record interface and not by script, since the hardware option is set here
  // directly.
  ASSERT_EQ(brush_create(s, &ref, 20, 10, o, &b), ERR_NONE);
  ASSERT_EQ(select_output(s, OBJ_BRUSH, ref, OBJ_BRUSH, 0, SELMODE_NORMAL, 0), ERR_NONE);
  ASSERT_TRUE(output_current()->device.target_is_video);
  // Making and selecting the brush may have been logged too; the test is about the calls of the
  // line alone.
  fake.log.clear();
  ASSERT_EQ(line(1, 2, 15, 6, 0x123456, 1), ERR_NONE);
  ASSERT_EQ(fake.log.size(), 1u);
  EXPECT_EQ(fake.log[0].rfind("Line ", 0), 0u) << fake.log[0];
  // The adapter is given an opaque colour: 0x123456 goes out with 0xFF in its top byte.
  EXPECT_NE(fake.log[0].find("1,2-15,6 0xFF123456"), std::string::npos) << fake.log[0];
  // Anti-aliased or transparent without the adapter's transparency: a picture, blitted.
  fake.log.clear();
  ASSERT_EQ(line(1, 2, 15, 6, 0x40123456, 1), ERR_NONE);
  for (const std::string& l : fake.log) EXPECT_EQ(l.rfind("Line ", 0), std::string::npos) << l;
  // The loop before it passes over an empty log as well, so the log must hold at least one call.
  EXPECT_FALSE(fake.log.empty());
  // The fake adapter ends with this test body, which is before TearDown runs. The selection must
  // be closed here, ahead of the brushes.
  end_select(s, output_current(), 1);
  brush_free_all(s);  // while the adapter that holds the stores is there
}

TEST(ClipLineAxis, CutsBothEndsAndRefusesWhatLiesOutside)
{
  struct Case {
    // The a values lie on the axis being cut, and the b values follow along the line. The last
    // four are what the ends must hold afterwards.
    int a0, b0, a1, b1, min, max, kept, ra0, rb0, ra1, rb1;
  };
  // From -10,0 to 30,40 the slope is 1, so cutting to 0 and 20 gives b = 10 and 30. In the last
  // row b grows by 10 over 3: at 1 it is 3.33 and becomes 3, at 2 it is 6.67 and becomes 6. Where
  // the line is refused, the ends come back unchanged.
  const Case cases[] = {
      {5, 1, 5, 9, 0, 10, 1, 5, 1, 5, 9},          // a0 = a1 inside: kept as it is
      {-3, 1, -3, 9, 0, 10, 0, -3, 1, -3, 9},      // a0 = a1 before min
      {12, 1, 12, 9, 0, 10, 0, 12, 1, 12, 9},      // a0 = a1 after max
      {-100, 10, 100, 10, 0, 639, 1, 0, 10, 100, 10},
      {-10, 0, 30, 40, 0, 20, 1, 0, 10, 20, 30},   // both ends cut
      {30, 40, -10, 0, 0, 20, 1, 20, 30, 0, 10},   // the same the other way
      {-20, 0, -5, 7, 0, 20, 0, -20, 0, -5, 7},
      {2, 3, 8, 9, 0, 20, 1, 2, 3, 8, 9},
      {0, 0, 3, 10, 1, 2, 1, 1, 3, 2, 6},          // slopes truncate
  };
  for (const Case& c : cases) {
    // The function writes through its pointers, so it works on copies and the table's row stays as
    // it is for the messages.
    int a0 = c.a0, b0 = c.b0, a1 = c.a1, b1 = c.b1;
    EXPECT_EQ(clip_line_axis(&a0, &b0, &a1, &b1, c.min, c.max), c.kept) << c.a0 << "," << c.a1;
    EXPECT_EQ(std::vector<int>({a0, b0, a1, b1}), std::vector<int>({c.ra0, c.rb0, c.ra1, c.rb1})) << c.a0 << "," << c.a1;
  }
}

// ---- Refusals and failures -----------------------------------------------------------------

TEST_F(ShapeRaster, BuildersRefuseWhatNoShapeIs)
{
  FillStyle st;
  draw_style_defaults(&st);
  target(10, 10, 0);
  const int32_t corners[4] = {};
  EXPECT_EQ(shape_build_box(s, 0, nullptr, &st, 0, 0, 0, 10, 0, corners, nullptr, nullptr, 0), ERR_WRONGUSAGE);
  EXPECT_EQ(shape_build_ellipse(s, 0, nullptr, &st, OBJ_CIRCLE, 0, 0, 0, 0, 0, nullptr, nullptr, 0), ERR_WRONGUSAGE);
  EXPECT_EQ(shape_build_arc(s, 0, nullptr, &st, 0, 0, 10, 10, -10, 30, 0, 1, nullptr, nullptr, 0), ERR_WRONGUSAGE);
  // An arc that ends where it starts is accepted and draws nothing. It is given white so that a
  // stray pixel would show against the black brush.
  EXPECT_EQ(shape_build_arc(s, 0, nullptr, &st, 0, 0, 10, 10, 30, 30, 0xFFFFFF, 1, nullptr, nullptr, 0), ERR_NONE);
  EXPECT_EQ(shape_build_polygon(s, 0, nullptr, &st, 0, 0, 5, 5, nullptr, 0, 0, nullptr, nullptr, 0), ERR_WRONGUSAGE);
  EXPECT_EQ(count_not(pixels(), 0), 0);
}

TEST_F(ShapeRaster, OpenCvRefusalsComeBackAsAnswers)
{
  CoverageImage image;
  ASSERT_EQ(cv_image_create(10, 7, &image), ERR_NONE);
  // Rows are padded to a multiple of four bytes, so 10 pixels take 12. The sums below use the step
  // and not the width.
  EXPECT_EQ(image.step, 12);
  const PixelPoint tri[] = {{1, 1}, {8, 1}, {4, 6}};
  // OpenCV refuses a thickness above 32767. That refusal must arrive here as a code and not as an
  // exception.
  EXPECT_EQ(cv_draw_points(&image, tri, 3, 0, 40000), ERR_WRONGUSAGE);
  EXPECT_EQ(cv_draw_points(&image, tri, 0, 0, 0), ERR_WRONGUSAGE);
  EXPECT_EQ(cv_draw_line(&image, 0, 0, 9, 6, 1, 0), ERR_WRONGUSAGE);
  // The refused calls must not have left a mark, in the padding either.
  EXPECT_EQ(std::count(image.data, image.data + 12 * 7, 0), 12 * 7);
  // A thickness of 0 fills the polygon, which the inner point 4,3 shows.
  EXPECT_EQ(cv_draw_points(&image, tri, 3, 0, 0), ERR_NONE);
  EXPECT_EQ(image.data[3 * 12 + 4], 255);
  cv_image_release(&image);
  EXPECT_EQ(cv_image_create(0, 5, &image), ERR_WRONGUSAGE);
  // The size is 4.9 billion bytes, more than 32 bits can count. A product wrapped to 32 bits would
  // look like a request that can be met.
  EXPECT_EQ(cv_image_create(70000, 70000, &image), ERR_MEM);
  EXPECT_EQ(image.data, nullptr);
}

TEST_F(ShapeRaster, AFailedCoverageAllocationIsOutOfMemoryWithTheBrushUntouched)
{
  Shape round = ellipse(10, 10).antialias().edge(3).at(8, 8);
  target(40, 40, 0x336699);
  const std::vector<uint8_t> before = store_bytes();
  layer_test::fail_allocations_of(28 * 26);  // the shape's coverage, 21 + 5 wide in rows of 28 bytes
  EXPECT_EQ(draw(round, 0xFF0000), ERR_MEM);
  // Ended before the brush is read again, so the check itself does not run with failing
  // allocations.
  layer_test::allocations_succeed();
  EXPECT_EQ(store_bytes(), before);
  // Every allocation of the render failing in turn: a code each time, and
  // the brush as it was, until the render goes through.
  for (long n = 0;; n++) {
    // With n at 0 the first allocation fails, with n at 1 the second, and so on. Once n passes the
    // number the render makes, nothing fails and the loop ends.
    layer_test::fail_allocation_after(n);
    const ErrorCode code = draw(round, 0xFF0000);
    layer_test::allocations_succeed();
    if (!code) break;
    // Which code comes back depends on the step that ran out of memory, so several are accepted.
    EXPECT_TRUE(code == ERR_MEM || code == ERR_BITMAP || code == ERR_ALLOCALPHA || code == ERR_ALLOCMASK) << code;
    ASSERT_EQ(store_bytes(), before) << n;
    // Ends the test if the render keeps failing; without a bound the loop would not stop.
    ASSERT_LT(n, 100);
  }
  // The last render did change the brush, so the comparisons before it could have failed.
  EXPECT_NE(store_bytes(), before);
}

TEST_F(ShapeRaster, RawTargetsTakeThePolygonsCoverage)
{
  // The plug-in interface's buffers: pixels with a mask beside them.
  std::vector<uint32_t> pixels_raw(16 * 12, 0);
  // One bit for each pixel: 16 columns take 2 bytes a row.
  std::vector<uint8_t> bits(2 * 12, 0);
  RasterRawTargets raw{};
  raw.pixels = PixelBuffer{pixels_raw.data(), 16, 16, 12, 4, PIXFMT_ARGB32};
  raw.mask = bits.data(), raw.mask_row_bytes = 2;
  const PixelPoint tri[] = {{1, 1}, {14, 2}, {6, 10}};
  RasterPolygon job;
  job.width = 16, job.height = 12;
  job.points = tri, job.count = 3;
  job.colour = 0x00FF00;
  job.filled = 1;
  job.raw = &raw;
  // No brush is made or selected in this test; the job's raw buffers take the output.
  ASSERT_EQ(raster_polygon(job), ERR_NONE);
  cv::Mat want = cv::Mat::zeros(12, 16, CV_8UC1);
  const std::vector<std::vector<cv::Point>> contour{{{1, 1}, {14, 2}, {6, 10}}};
  cv::fillPoly(want, contour, cv::Scalar(255), cv::LINE_8, 0);
  for (int y = 0; y < 12; y++)
    for (int x = 0; x < 16; x++) {
      const bool in = want.at<uint8_t>(y, x) != 0;
      EXPECT_EQ(pixels_raw[y * 16 + x] & 0xFFFFFF, in ? 0x00FF00u : 0u) << x << "," << y;
      // The leftmost pixel is the highest bit of its byte. Column 9 is in byte 9 / 8 = 1, at bit 7
      // - 1 = 6.
      EXPECT_EQ((bits[y * 2 + x / 8] >> (7 - x % 8)) & 1, in ? 1 : 0) << x << "," << y;
    }
}

}  // namespace
