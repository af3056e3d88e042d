// Shape layers on the fixture's windowless display with layers on: a shape
// made again in place of its layer keeps the layer's name, clip region and
// object data and draws from the layer's own style; a polygon layer owns
// its vertices; Cls refuses while an asynchronous drawing draws a layer.
#include <cstring>

#include "display/async_draw.h"
#include "display/clip_region.h"
#include "display/clip_regions.h"
#include "layers/draw_commands.h"
#include "layers/draw_style.h"
#include "layers/layer_render.h"
#include "layers/layer_transform.h"
#include "layers/shape_layers.h"
#include "layers/shape_raster.h"
#include "layer_fixture.h"

namespace {

using layer_test::LayerTest;
using layer_test::rect;

class ShapeLayers : public LayerTest {
 protected:
  void SetUp() override
  {
    LayerTest::SetUp();
    shape_layers_install();
    draw_style_defaults(&style_);
    style_.fill_type = FILLCOLOR;
  }
  pmLayer* box(int x, int y, int w, int h, uint32_t colour, const char* name = "")
  {
    ObjectAttributes a = attrs();
    std::strncpy(a.name, name, sizeof a.name - 1);
    EXPECT_EQ(shape_build_box(vm_, 0, nullptr, &style_, x, y, w, h, colour, nullptr, nullptr, &a, 0), ERR_NONE);
    return as_layer(list_tail_node(&p_->layers));
  }
  static const ShapeLayerState* tail(const pmLayer* l) { return reinterpret_cast<const ShapeLayerState*>(l->base); }
  FillStyle style_{};
};

int draws_layer(int code, void* argument, void* user)
{
  if (code == ADEV_LAYER) *static_cast<void**>(argument) = user;
  return 0;
}

TEST_F(ShapeLayers, AShapeMadeAgainInPlaceKeepsNameClipRegionAndObjectData)
{
  box(1, 1, 3, 3, 0x00FF00);
  pmLayer* l = box(4, 2, 6, 4, 0xFF0000, "lid");
  box(12, 12, 2, 2, 0x0000FF);
  ClipRegion* region = clip_region_record(0, 0, 20, 20, nullptr);
  ASSERT_NE(region, nullptr);
  l->base->clip_region = region;
  vm_push_number(vm_, 42);
  ASSERT_EQ(objdata_set(vm_, "answer", vm_get_top(vm_), &l->object_data), ERR_NONE);
  vm_set_top(vm_, 0);
  // A later style change is not the layer's: it is drawn from its own copy.
  style_.fill_type = FILLNONE;
  compose_all();
  EXPECT_EQ(shown(6, 4), 0xFF0000u);

  const TransformRecord transform = l->transform;
  ASSERT_EQ(layer_render_item(vm_, l, 2, nullptr, l->base, nullptr, &transform,
                              LAYER_RENDER_REPLACE | LAYER_KEEP_PLACEMENT | LAYER_KEEP_FILTERS),
            ERR_NONE);
  ASSERT_EQ(layer_count(p_), 3);
  pmLayer* fresh = layer_by_index(p_, 2);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->kind, static_cast<uint32_t>(OBJ_BOX));
  ASSERT_NE(fresh->name, nullptr);
  EXPECT_STREQ(fresh->name, "lid");
  EXPECT_EQ(fresh->base->clip_region, region);
  EXPECT_NE(objdata_find(fresh->object_data, "answer"), nullptr);
  EXPECT_EQ(rect(fresh->base->x, fresh->base->y, fresh->base->width, fresh->base->height), rect(4, 2, 6, 4));
  EXPECT_EQ(tail(fresh)->style.fill_type, FILLCOLOR);
  EXPECT_EQ(layer_index_by_name(p_, "lid"), 2);
  compose_all();
  EXPECT_EQ(shown(6, 4), 0xFF0000u) << "filled from its own style";
  EXPECT_EQ(shown(2, 2), 0x00FF00u);
  layers_free_all(vm_, p_, 1, 1);
  clip_region_free(vm_, region);
}

TEST_F(ShapeLayers, APolygonLayerOwnsItsVertices)
{
  ShapePoint points[4] = {{0, 0}, {8, 0}, {4, 6}, {0, 0}};
  ASSERT_EQ(shape_build_polygon(vm_, 0, nullptr, &style_, 3, 3, 9, 7, points, 4, 0xFFFFFF, nullptr, nullptr, 0),
            ERR_NONE);
  pmLayer* l = layer_first(p_);
  ASSERT_NE(l, nullptr);
  const ShapeLayerState* t = tail(l);
  ASSERT_NE(t->vertices, nullptr);
  EXPECT_NE(static_cast<const void*>(t->vertices), static_cast<const void*>(points));
  ASSERT_EQ(t->vertex_count, 4);
  std::memset(points, 0, sizeof points);  // the caller's buffer goes
  EXPECT_EQ(t->vertices[2], 8.0);
  EXPECT_EQ(t->vertices[5], 6.0);
  // A copy of the state has an array of its own too.
  LayerState* copy = layer_state_copy(OBJ_POLYGON, l->base);
  ASSERT_NE(copy, nullptr);
  const auto* c = reinterpret_cast<const ShapeLayerState*>(copy);
  EXPECT_NE(c->vertices, t->vertices);
  EXPECT_EQ(c->vertices[2], 8.0);
  layer_item_free(OBJ_POLYGON, copy);
  // Drawn again turned from the layer's vertices.
  l->transform.rotate = 90;
  make_scale_rotate_matrix(&l->transform, 9, 7);
  ASSERT_EQ(build_layer_transform(vm_, l, 0), ERR_NONE);
  EXPECT_NE(l->transformed, l->base);
  EXPECT_NE(l->transformed->own_bitmap, nullptr);
  // Turned outlines truncate: a corner may come a pixel inward.
  EXPECT_EQ(l->transformed->drawn_height, 9);
  EXPECT_GE(l->transformed->drawn_width, 6);
  EXPECT_LE(l->transformed->drawn_width, 7);
}

TEST_F(ShapeLayers, ClsWhileAnAsynchronousDrawingDrawsALayerFreesNothing)
{
  box(1, 1, 3, 3, 0x00FF00);
  pmLayer* drawn = box(5, 5, 3, 3, 0xFF0000);
  AsyncDraw* async = nullptr;
  ASSERT_EQ(async_draw_register(ADF_ANIM, nullptr, nullptr, nullptr, draws_layer, drawn, &async), ERR_NONE);
  vm_set_top(vm_, 0);
  EXPECT_EQ(cmd_cls(vm_), ERR_REMADLAYER);
  EXPECT_EQ(layer_count(p_), 2);
  EXPECT_EQ(layer_by_index(p_, 2), drawn);
  ASSERT_EQ(async_draw_unregister(vm_, async->header.ref, 0), ERR_NONE);
  EXPECT_EQ(cmd_cls(vm_), 0);
  EXPECT_EQ(layer_count(p_), 0);
  compose_all();
  EXPECT_EQ(shown(6, 6), 0x102030u);
}

}  // namespace
