// The layers library's commands and services on the fixture's windowless
// display, where the recording client sees every rectangle composed: a
// group shown, hidden and removed with one redraw of each member's area, a
// layer made drawable for SelectLayer (a shape layer becoming a brush layer
// with its style, the refusals of asynchronously drawn, video and scaled
// picture-part layers).
#include <cstring>

#include "display/async_draw.h"
#include "layers/layer_commands.h"
#include "layers/layer_render.h"
#include "layers/layer_select.h"
#include "layer_fixture.h"

namespace {

using layer_test::g_calls;
using layer_test::LayerTest;
using layer_test::rect;

class LayerCommands : public LayerTest {
 protected:
  // Calls a command with a name and numbers.
  int call(int (*command)(VmState*), const char* name, std::vector<double> numbers = {})
  {
    vm_set_top(vm_, 0);
    vm_push_string(vm_, name);
    for (double n : numbers) vm_push_number(vm_, n);
    const int result = command(vm_);
    vm_set_top(vm_, 0);
    return result;
  }
  static int brush_count()
  {
    int n = 0;
    for (const BrushRecord* b = brush_first(); b; b = brush_next(b)) n++;
    return n;
  }
  static void group(pmLayer* l, const char* name) { std::strncpy(l->group, name, sizeof l->group - 1); }
  std::vector<std::string> composed() const
  {
    std::vector<std::string> out;
    for (const std::string& c : g_calls)
      if (c.rfind("compose", 0) == 0) out.push_back(c);
    return out;
  }
};

TEST_F(LayerCommands, AGroupIsShownHiddenAndRemovedWithOneRedrawOfEachMember)
{
  BrushRecord* a = brush(1, 4, 4, 0xFF0000);
  BrushRecord* b = brush(2, 3, 3, 0x00FF00);
  pmLayer* first = show(a, 2, 2);
  show(b, 20, 20);  // not in the group
  pmLayer* second = show(b, 10, 12);
  group(first, "pair");
  group(second, "pair");
  clear();
  ASSERT_EQ(call(cmd_hide_layer, "PAIR"), 0);
  EXPECT_TRUE(first->hidden && second->hidden);
  const std::vector<std::string> hidden{"compose 0 " + rect(2, 2, 4, 4), "compose 0 " + rect(10, 12, 3, 3)};
  EXPECT_EQ(composed(), hidden);
  EXPECT_EQ(shown(3, 3), 0x102030u);

  // Shown at a new place: the union's corner moves there, the members keep
  // their offsets, and each member's old and new area is redrawn once.
  clear();
  ASSERT_EQ(call(cmd_show_layer, "pair", {0, 1}), 0);
  EXPECT_FALSE(first->hidden || second->hidden);
  EXPECT_EQ(rect(first->base->x, first->base->y, 0, 0), rect(0, 1, 0, 0));
  EXPECT_EQ(rect(second->base->x, second->base->y, 0, 0), rect(8, 11, 0, 0));
  const std::vector<std::string> moved{"compose 0 " + rect(0, 1, 6, 5), "compose 0 " + rect(8, 11, 5, 4)};
  EXPECT_EQ(composed(), moved);
  EXPECT_EQ(shown(0, 1), 0xFF0000u);

  clear();
  ASSERT_EQ(call(cmd_remove_layer, "pair"), 0);
  EXPECT_EQ(layer_count(p_), 1);
  const std::vector<std::string> removed{"compose 0 " + rect(0, 1, 4, 4), "compose 0 " + rect(8, 11, 3, 3)};
  EXPECT_EQ(composed(), removed);
  EXPECT_EQ(call(cmd_remove_layer, "pair"), ERR_FINDLAYER);
}

TEST_F(LayerCommands, AShapeLayerWithPixelsBecomesABrushLayerKeepingItsStyle)
{
  auto* st = reinterpret_cast<ShapeLayerState*>(layer_state_new(OBJ_BOX));
  ASSERT_NE(st, nullptr);
  st->head.x = 3, st->head.y = 4, st->head.width = 5, st->head.height = 2;
  BitmapHandle* pixels = bitmap_new(5, 2, 0, nullptr);
  bitmap_fill_rect(pixels, 0, 0, 5, 2, 0xFF00FF00u);
  ObjectAttributes a = attrs();
  a.shadow.on = 1;
  a.border.on = 1;
  a.border.size = 1;
  pmLayer* l = nullptr;
  ASSERT_EQ(add_layer(vm_, OBJ_BOX, ObjectRef{0, nullptr}, 3, 4, 5, 2, nullptr, &a, pixels, nullptr, nullptr,
                      &st->head, -1, LAYER_DISPLAY_SCALE, &l),
            ERR_NONE);
  const int brushes = brush_count();
  LayerDrawTarget t;
  ASSERT_EQ(layer_prepare_draw_target(vm_, l, 0, &t), ERR_NONE);
  EXPECT_EQ(l->kind, static_cast<uint32_t>(OBJ_BRUSH));
  EXPECT_TRUE(l->shadow_on && l->border_on);
  EXPECT_EQ(rect(l->base->x, l->base->y, l->base->width, l->base->height), rect(3, 4, 5, 2));
  EXPECT_EQ(l->base->own_bitmap, nullptr);
  EXPECT_EQ(l->base->clip_region, nullptr);
  ASSERT_NE(t.bitmap, nullptr);
  EXPECT_EQ(rect(0, 0, t.width, t.height), rect(0, 0, 5, 2));
  EXPECT_EQ(pixel(t.bitmap, 4, 1), 0x00FF00u);
  EXPECT_EQ(brush_count(), brushes + 1);
  // A second preparation keeps the private brush.
  LayerDrawTarget again;
  ASSERT_EQ(layer_prepare_draw_target(vm_, l, 0, &again), ERR_NONE);
  EXPECT_EQ(again.bitmap, t.bitmap);
  // The brush goes with its layer.
  remove_layer_record(vm_, l, 1, nullptr, nullptr, 1);
  EXPECT_EQ(brush_count(), brushes);
}

int draws_layer(int code, void* argument, void* user)
{
  if (code == ADEV_LAYER) *static_cast<void**>(argument) = user;
  return 0;
}

TEST_F(LayerCommands, LayersThatCannotBeDrawnInto)
{
  BrushRecord* b = brush(1, 4, 4, 0xFF0000);
  pmLayer* l = show(b, 0, 0);
  LayerDrawTarget t;
  AsyncDraw* async = nullptr;
  ASSERT_EQ(async_draw_register(ADF_ANIM, nullptr, nullptr, nullptr, draws_layer, l, &async), ERR_NONE);
  EXPECT_EQ(layer_prepare_draw_target(vm_, l, 0, &t), ERR_RENDERADLAYER);
  ASSERT_EQ(async_draw_unregister(vm_, async->header.ref, 0), ERR_NONE);

  l->kind = OBJ_VIDEO;
  EXPECT_EQ(layer_prepare_draw_target(vm_, l, 0, &t), ERR_VIDEOLAYER);
  l->kind = OBJ_BRUSH;

  // A part of a picture shown at another size than its master's.
  ObjectRef ref{7, nullptr};
  BgPicRecord* picture = nullptr;
  ASSERT_EQ(bgpic_create_plain(&ref, 8, 8, 0x0000FF, &picture), ERR_NONE);
  pmLayer* part = nullptr;
  ASSERT_EQ(add_bitmap_layer(vm_, OBJ_BGPICPART, ref, 0, 0, 0, 0, 4, 4, nullptr, nullptr, nullptr, nullptr, nullptr,
                             -1, LAYER_DISPLAY_SCALE, &part),
            ERR_NONE);
  ASSERT_EQ(bgpic_resize(vm_, picture, 16, 16, 0), ERR_NONE);
  EXPECT_EQ(layer_prepare_draw_target(vm_, part, 0, &t), ERR_WRONGUSAGE);
  EXPECT_EQ(picture->master_width, 8);
  EXPECT_EQ(picture->width, 16);
  EXPECT_EQ(obj_count_of_type(OBJ_BGPIC), 2);  // nothing copied
}

}  // namespace
