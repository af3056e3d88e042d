// Vector brushes (a callback picture stands in for a scalable loader) are
// re-rendered, never resampled: by turns, scales and drawing options. And
// hardware brushes drawn into a video target: turns go, filters and
// transparency do not.
#include <gtest/gtest.h>

#include <vector>

#include "base/affine_matrix.h"
#include "display/output_state.h"
#include "layers/blit_object.h"
#include "layers/brush_store.h"
#include "layers/brush_transform.h"
#include "layers/output_select.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/bitmap/picture.h"
#include "pixel/support/fake_adapter.h"

namespace {

// What the picture was asked to render, and the colour it renders in.
struct Request {
  double m[4], x, y;
  int width, height;
};
std::vector<Request> g_requests;

ErrorCode render(void*, const double m[4], double x, double y, int width, int height, BitmapHandle** bitmap,
                 BitmapHandle** mask, BitmapHandle** alpha)
{
  g_requests.push_back({{m[0], m[1], m[2], m[3]}, x, y, width, height});
  *bitmap = bitmap_new(width, height, 0, nullptr);
  if (!*bitmap) return ERR_BITMAP;
  bitmap_fill_rect(*bitmap, 0, 0, width, height, 0x00C0FF);
  if (mask) *mask = nullptr;
  if (alpha) *alpha = nullptr;
  return ERR_NONE;
}

class VectorBrush : public ::testing::Test {
 protected:
  void SetUp() override { g_requests.clear(); }
  void TearDown() override
  {
    end_select(nullptr, output_current(), 1);
    brush_free_all(nullptr);
  }
  // A vector brush of 6 x 4 whose picture's own size is 3 x 2.
  BrushRecord* make_vector(int id)
  {
    PictureHandle* p = picture_new_from_callbacks(nullptr, nullptr, nullptr, nullptr, render, 0);
    picture_set_size(p, 3, 2);
    ObjectRef ref{id, nullptr};
    BrushRecord* b = nullptr;
    EXPECT_EQ(brush_add_record(&ref, 1, 6, 4, 6, 0, p, bitmap_new(6, 4, 0, nullptr), -1, nullptr, nullptr, nullptr, &b),
              ERR_NONE);
    return b;
  }
};

TEST_F(VectorBrush, TurnsAndScalesRenderThePictureAgain)
{
  BrushRecord* b = make_vector(1);
  double m[4];
  make_scale_rotate_matrix(m, 0, 0, 1, 1, 1, 1, 90, nullptr);
  ASSERT_EQ(brush_transform_in_place(nullptr, ObjectRef{1, nullptr}, m, 0), ERR_NONE);
  ASSERT_EQ(g_requests.size(), 1u);
  EXPECT_EQ(g_requests[0].width, 4);
  EXPECT_EQ(g_requests[0].height, 6);
  EXPECT_EQ(g_requests[0].m[1], m[1]);
  // The turned box moves to the origin: (x, y) -> (y, -x) puts it 6 above.
  EXPECT_NEAR(g_requests[0].x, 0, 1e-9);
  EXPECT_NEAR(g_requests[0].y, 6, 1e-9);
  EXPECT_TRUE(b->vector_transformed);
  EXPECT_EQ(b->image_type, 1);
  EXPECT_EQ(b->width * 10 + b->height, 46);
  EXPECT_EQ(bitmap_read_pixel(b->bitmap, 3, 5, 0), 0x00C0FFu);

  // Scaling is a matrix against the picture's own size.
  ASSERT_EQ(brush_scale_to(b, 9, 8, 0), ERR_NONE);
  ASSERT_EQ(g_requests.size(), 2u);
  EXPECT_EQ(g_requests[1].m[0], 3.0);
  EXPECT_EQ(g_requests[1].m[3], 4.0);
  EXPECT_EQ(g_requests[1].width * 10 + g_requests[1].height, 98);

  // A vector brush that a transform made cannot be drawn in part.
  BlitRequest r;
  r.kind = OBJ_BRUSHPART;
  r.ref = ObjectRef{1, nullptr};
  r.width = r.height = 1;
  EXPECT_EQ(blit_object(nullptr, r), ERR_BRUSHTYPE);
}

TEST_F(VectorBrush, DrawingOptionsRenderThePictureToo)
{
  make_vector(1);
  ObjectRef target{2, nullptr};
  BrushRecord* t = nullptr;
  BrushCreateOptions o;
  ASSERT_EQ(brush_create(nullptr, &target, 10, 10, o, &t), ERR_NONE);
  ASSERT_EQ(select_output(nullptr, OBJ_BRUSH, target, OBJ_BRUSH, 0, SELMODE_NORMAL, 0), ERR_NONE);
  TransformRecord tr;
  copy_default_transform(&tr);
  tr.matrix[0] = 1.5;
  tr.matrix[3] = 2;
  BlitRequest r;
  r.ref = ObjectRef{1, nullptr};
  r.transform = &tr;
  ASSERT_EQ(blit_object(nullptr, r), ERR_NONE);
  ASSERT_EQ(g_requests.size(), 1u);
  EXPECT_EQ(g_requests[0].width * 10 + g_requests[0].height, 98);
  EXPECT_EQ(bitmap_read_pixel(t->bitmap, 8, 7, 0), 0x00C0FFu);
  EXPECT_EQ(bitmap_read_pixel(t->bitmap, 9, 8, 0), 0u);
  // The plain blit of the same brush uses its pixels as they are.
  r.transform = nullptr;
  ASSERT_EQ(blit_object(nullptr, r), ERR_NONE);
  EXPECT_EQ(g_requests.size(), 1u);
}

TEST_F(VectorBrush, HardwareBrushesTakeTurnsButNoFilters)
{
  pm_test::FakeAdapter fake(ADAPTER_VIDEO_BITMAPS | ADAPTER_SOFTWARE_FALLBACK, 0, PIXFMT_ARGB32, 0, -1, 0x4);
  BrushCreateOptions o;
  o.hardware = 1;
  ObjectRef a{1, nullptr}, b{2, nullptr};
  BrushRecord *source = nullptr, *target = nullptr;
  ASSERT_EQ(brush_create(nullptr, &a, 4, 4, o, &source), ERR_NONE);
  ASSERT_EQ(brush_create(nullptr, &b, 8, 8, o, &target), ERR_NONE);
  ASSERT_TRUE(source->hardware && target->hardware);
  // Drawn into normal output a hardware brush is refused; into a video
  // target (adapter bitmap caps 0x4 allow drawing into video bitmaps) it is taken.
  BlitRequest r;
  r.ref = a;
  EXPECT_EQ(blit_object(nullptr, r), ERR_HWBRUSH);
  ASSERT_EQ(select_output(nullptr, OBJ_BRUSH, b, OBJ_BRUSH, 0, SELMODE_NORMAL, 0), ERR_NONE);
  EXPECT_TRUE(output_current()->device.target_is_video);
  EXPECT_EQ(blit_object(nullptr, r), ERR_NONE);
  ObjectAttributes attrs;
  copy_default_attrs(&attrs);
  attrs.transparency = 10;
  r.attrs = &attrs;
  EXPECT_EQ(blit_object(nullptr, r), ERR_HWBRUSHFUNC);
  attrs.transparency = 0;
  attrs.filters[FILTER_TINT].enabled = 1;
  EXPECT_EQ(blit_object(nullptr, r), ERR_HWBRUSHFUNC);
  // A mask or alpha selection of a video bitmap needs caps 0x8.
  end_select(nullptr, output_current(), 1);
  EXPECT_EQ(select_output(nullptr, OBJ_BRUSH, b, OBJ_MASK, 0, SELMODE_NORMAL, 0), ERR_HWBRUSH);
  brush_free_all(nullptr);  // while the adapter that holds their stores is there
}

}  // namespace
