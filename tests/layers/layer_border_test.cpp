// A layer's border and shadow over a real display: the border's width under
// a matrix against an independent model of its description
// (tests/layers/border_model.py), where the shadow lies in each direction
// and on a display that scales its layers, the generic border of a plain,
// a masked and a translucent picture, a border too large for a bitmap, the
// box outline of a turned plain brush, and a shape layer's own border
// (an unfilled outline of the border's colour is drawn by its border alone).
#include <cmath>
#include <sstream>

#include "base/affine_matrix.h"
#include "layers/alloc_failure.h"
#include "layers/draw_style.h"
#include "layers/layer_border.h"
#include "layers/layer_fixture.h"
#include "layers/layer_render.h"
#include "layers/layer_transform.h"
#include "pixel/bitmap/bitmap_access.h"
#include "support/run_in_folder.h"

namespace {

uint8_t plane_at(const BitmapHandle* plane, int x, int y)
{
  ScopedLock l(plane, BMLOCK_READ_ONLY);
  return l ? l.pixels<const uint8_t>()[static_cast<size_t>(y) * l->modulo + x] : 0;
}

class LayerBorder : public layer_test::LayerTest {
 protected:
  void TearDown() override
  {
    layer_test::allocations_succeed();
    LayerTest::TearDown();
  }
  static ObjectAttributes bordered(int size, uint32_t colour)
  {
    ObjectAttributes a = attrs();
    a.border = BorderAttrs{1, colour, size};
    return a;
  }
  // The border picture of the layer's current state, as the compositor builds it.
  LayerBorderPicture border_of(pmLayer* l)
  {
    LayerBorderPicture b{};
    EXPECT_EQ(layer_build_border(vm_, l, l->current, l->border_color, l->border_size, &b), ERR_NONE);
    return b;
  }
  static void release(LayerBorderPicture* b)
  {
    bitmap_free(b->bitmap);
    plane_free(b->mask);
    plane_free(b->alpha);
  }
};

TEST_F(LayerBorder, ItsWidthUnderAMatrixIsTheModels)
{
  double doubled[4], identity[4];
  make_scale_rotate_matrix(doubled, 0, 0, 1, 1, 2, 2, 0, nullptr);
  make_scale_rotate_matrix(identity, 0, 0, 1, 1, 1, 1, 0, nullptr);
  for (int s : {1, 3, 8}) {
    EXPECT_EQ(border_size_transformed(identity, 10, 7, s), s);
    EXPECT_EQ(border_size_transformed(doubled, 10, 7, s), 2 * s);
  }
  struct Case {
    double angle, sx, sy;
    int w, h, s;
  };
  std::vector<Case> cases;
  for (double angle : {45.0, 30.0, 135.0, 300.0})
    for (int s : {1, 3, 6}) cases.push_back({angle, 1, 1, 10 + s, 7, s});
  cases.push_back({45, 2, 1, 20, 9, 4});
  cases.push_back({0, 1.5, 0.5, 13, 5, 3});
  std::ostringstream in;
  in.precision(17);
  std::vector<int> ours;
  for (const Case& c : cases) {
    double m[4];
    make_scale_rotate_matrix(m, 0, 0, 1, 1, c.sx, c.sy, c.angle, nullptr);
    in << m[0] << ' ' << m[1] << ' ' << m[2] << ' ' << m[3] << ' ' << c.w << ' ' << c.h << ' ' << c.s << '\n';
    ours.push_back(border_size_transformed(m, c.w, c.h, c.s));
  }
  const std::string dir = ::testing::TempDir();
  pm_test::spit(dir + "/border_cases.txt", in.str());
  pm_test::RunResult r = pm_test::run_in(
      dir, "/usr/bin/python3 " + pm_test::quote(std::string(PM_SOURCE_DIR) + "/tests/layers/border_model.py") +
               " border_cases.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream out(r.out);
  for (size_t i = 0; i < cases.size(); i++) {
    int want = -1;
    out >> want;
    EXPECT_EQ(ours[i], want) << cases[i].angle << " " << cases[i].w << " " << cases[i].s;
  }
  EXPECT_EQ(border_size_transformed(identity, INT32_MAX - 4, 5, 3), INT32_MAX) << "past 32 bits";
}

TEST_F(LayerBorder, TheShadowLiesInItsDirectionAtTheDisplaysScale)
{
  BrushRecord* b = brush(1, 10, 10, 0xFF0000);
  ObjectAttributes a = attrs();
  a.shadow = ShadowAttrs{1, 0xFFFFFF, 4, 0, 1.0, 1.0};
  pmLayer* l = show(b, 50, 50, &a);
  // From the drawn 10 x 10 at (50, 50) grown by the radius 1: (49, 49) 12 x 12.
  const int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1}, dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  for (int dir = 0; dir < 8; dir++) {
    l->shadow_direction = dir;
    EXPECT_EQ(layer_shadow_rect(vm_, l, l->current), (LayerRect{49 + 4 * dx[dir], 49 + 4 * dy[dir], 12, 12})) << dir;
  }
  // A display-scaled state moves it by the size at the display's factors.
  l->shadow_direction = SHDWSOUTHEAST;
  LayerState* scaled = layer_state_copy(OBJ_BRUSH, l->base);
  l->current = scaled;
  scaled->drawn_x = scaled->drawn_y = 100, scaled->drawn_width = scaled->drawn_height = 20;
  d_->ev.scale_x = d_->ev.scale_y = 2.0;
  EXPECT_EQ(layer_shadow_rect(vm_, l, scaled), (LayerRect{107, 107, 22, 22}));
  EXPECT_EQ(layer_shadow_rect(vm_, l, l->base), (LayerRect{53, 53, 12, 12})) << "the base state is not scaled";
  d_->ev.scale_x = d_->ev.scale_y = 1.0;
  // A border grows the rectangle the shadow starts from; the bounds cover all.
  l->border_on = 1, l->border_size = 3, l->border_color = 0x00FF00;
  l->current = l->base;
  EXPECT_EQ(layer_shadow_rect(vm_, l, l->base), (LayerRect{50, 50, 18, 18}));
  EXPECT_EQ(layer_bounds(vm_, l, l->base), (LayerRect{47, 47, 21, 21}));
  layer_item_free(OBJ_BRUSH, scaled);
  // Past the int range the shadow is left out.
  l->base->drawn_x = INT32_MAX - 5;
  l->border_on = 0;
  EXPECT_TRUE(layer_shadow_rect(vm_, l, l->base).empty());
}

TEST_F(LayerBorder, TheGenericBorderFollowsThePicturesPlanes)
{
  // A plain picture: the whole grown rectangle in the colour.
  ObjectAttributes a = bordered(3, 0x0000FF);
  pmLayer* plain = show(brush(1, 10, 6, 0xFF0000), 20, 20, &a);
  LayerBorderPicture b = border_of(plain);
  EXPECT_EQ((std::vector<int>{b.x, b.y, b.width, b.height}), (std::vector<int>{3, 3, 16, 12}));
  EXPECT_EQ(b.mask, nullptr);
  EXPECT_EQ(b.alpha, nullptr);
  EXPECT_EQ(pixel(b.bitmap, 0, 11), 0x0000FFu);
  release(&b);
  // A transparency byte of 128 is an opacity of 127 all over.
  plain->border_color = 0x800000FF;
  b = border_of(plain);
  ASSERT_NE(b.alpha, nullptr);
  EXPECT_EQ(plane_at(b.alpha, 0, 0), 127);
  EXPECT_EQ(plane_at(b.alpha, 15, 11), 127);
  release(&b);

  // A masked picture: its outline hardened, reaching t = 2 beyond the mask.
  BrushRecord* masked = brush(2, 12, 12, 0x00FF00, OBJ_MASK);
  for (int y = 0; y < 12; y++)
    for (int x = 0; x < 12; x++) {
      const bool in = (x - 6) * (x - 6) + (y - 6) * (y - 6) < 16;
      bitmap_write_pixel(masked->mask, x, y, in ? MASKVISIBLE : MASKINVISIBLE, 1);
    }
  a = bordered(2, 0xFFFFFF);
  b = border_of(show(masked, 60, 60, &a));
  ASSERT_NE(b.alpha, nullptr);
  EXPECT_EQ((std::vector<int>{b.x, b.y, b.width, b.height}), (std::vector<int>{2, 2, 16, 16}));
  for (int y = 0; y < 16; y++) {
    for (int x = 0; x < 16; x++) {
      const bool in_mask = x >= 2 && y >= 2 && x < 14 && y < 14 && bitmap_read_pixel(masked->mask, x - 2, y - 2, 1);
      const double from_centre = std::hypot(x - 8, y - 8);
      if (in_mask) {
        EXPECT_EQ(plane_at(b.alpha, x, y), 255) << x << "," << y;
      } else if (from_centre > 4 + 2 + 1.5) {
        EXPECT_EQ(plane_at(b.alpha, x, y), 0) << x << "," << y << " is beyond t";
      }
    }
  }
  release(&b);

  // A border past the bitmap ceiling is refused before anything is made.
  plain->border_color = 0x0000FF;
  plain->border_size = 1 << 30;
  layer_test::allocations_succeed();
  EXPECT_EQ(layer_build_border(vm_, plain, plain->base, plain->border_color, plain->border_size, &b), ERR_BITMAP);
  EXPECT_EQ(layer_test::allocations_made(), 0);
  EXPECT_EQ(b.bitmap, nullptr);
}

TEST_F(LayerBorder, ATurnedPlainBrushHasTheOutlineOfItsBox)
{
  TransformRecord t;
  copy_default_transform(&t);
  t.rotate = 30;
  make_scale_rotate_matrix(&t, 20, 10);
  ObjectAttributes a = bordered(3, 0x0000FF);
  pmLayer* l = nullptr;
  BrushRecord* b = brush(1, 20, 10, 0xFF0000);
  ASSERT_EQ(add_bitmap_layer(vm_, OBJ_BRUSH, b->header.ref, 0, 0, 100, 100, 20, 10, &t, &a, nullptr, nullptr, nullptr,
                             -1, LAYER_DISPLAY_SCALE, &l),
            ERR_NONE);
  const LayerState* st = l->current;
  ASSERT_NE(st->own_mask, nullptr) << "the turned box has its corners masked off";
  LayerBorderPicture bp = border_of(l);
  ASSERT_NE(bp.alpha, nullptr) << "an anti-aliased box";
  EXPECT_GT(bp.x, 3);
  EXPECT_GT(bp.y, 3);
  // Every pixel of the turned brush lies well inside the border's box.
  int covered = 0, inside = 0;
  for (int y = 0; y < st->drawn_height; y++) {
    for (int x = 0; x < st->drawn_width; x++) {
      if (!bitmap_read_pixel(st->own_mask, x, y, 1)) continue;
      inside++;
      covered += plane_at(bp.alpha, x + bp.x, y + bp.y) == 255;
    }
  }
  EXPECT_EQ(covered, inside);
  // The corners of the border's box stay clear: an outline of the turned box.
  EXPECT_EQ(plane_at(bp.alpha, 0, 0), 0);
  EXPECT_EQ(plane_at(bp.alpha, bp.width - 1, bp.height - 1), 0);
  release(&bp);
}

TEST_F(LayerBorder, AShapeLayerHasItsOwnOutlineGrown)
{
  // A 20 x 10 box drawn as a shape layer (the draw library will add them).
  auto* shape = reinterpret_cast<ShapeLayerState*>(layer_state_new(OBJ_BOX));
  draw_style_defaults(&shape->style);
  shape->style.fill_type = FILLCOLOR;
  shape->style.form_flags = 0;
  shape->colour = 0x00FF00;
  shape->head.x = 30, shape->head.y = 30, shape->head.width = 20, shape->head.height = 10;
  BitmapHandle* own = bitmap_new(20, 10, 0, nullptr);
  bitmap_fill_rect(own, 0, 0, 20, 10, 0xFF00FF00u);
  ObjectAttributes a = bordered(3, 0xFF0000);
  pmLayer* l = nullptr;
  ASSERT_EQ(add_layer(vm_, OBJ_BOX, ObjectRef{0, nullptr}, 30, 30, 20, 10, nullptr, &a, own, nullptr, nullptr,
                      &shape->head, -1, 0, &l),
            ERR_NONE);
  LayerBorderPicture b = border_of(l);
  EXPECT_EQ((std::vector<int>{b.x, b.y, b.width, b.height}), (std::vector<int>{3, 3, 26, 16}));
  ASSERT_NE(b.mask, nullptr);
  EXPECT_EQ(bitmap_read_pixel(b.mask, 0, 0, 1), 1u);
  EXPECT_EQ(bitmap_read_pixel(b.mask, 25, 15, 1), 1u);
  release(&b);
  compose_all();
  EXPECT_EQ(shown(28, 28), 0xFF0000u) << "the border";
  EXPECT_EQ(shown(40, 35), 0x00FF00u) << "the box over it";

  // Unfilled, with the border in the shape's colour: the border is the picture.
  shape->style.fill_type = FILLNONE;
  l->border_color = shape->colour;
  layer_free_style(l);
  bitmap_fill_rect(own, 0, 0, 20, 10, 0xFFFFFFFFu);
  compose_all();
  EXPECT_EQ(shown(29, 29), 0x00FF00u) << "the outline drawn wide";
  EXPECT_EQ(shown(40, 35), 0x102030u) << "the object is not drawn over it";
}

}  // namespace
