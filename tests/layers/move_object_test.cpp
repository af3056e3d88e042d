// The move engine on the fixture's windowless display: the stepped form a
// transition drives (a bare picture of the caller's, its own bitmaps only
// freed), a blocking move's one wait per step under a fake clock, the hold a
// blocking move keeps on its display and layer while handlers run (a handler
// removing the moving layer is refused), and DoMove into a picture's refresh
// list that cannot grow.
#include <algorithm>

#include "base/mem.h"
#include "core/vm/vm.h"
#include "display/async_draw.h"
#include "layers/dirty_rects.h"
#include "layers/layer_commands.h"
#include "layers/layer_select.h"
#include "layers/move_list.h"
#include "layers/move_object.h"
#include "layers/output_select.h"
#include "layer_fixture.h"

namespace {

using layer_test::LayerTest;

int g_waits = 0;
int g_held = 0;
TimeValue g_now{};
pmLayer* g_layer = nullptr;
// A handler that runs RemoveLayer(1) at each wait, and its last answer (-1: none ran).
bool g_handler_removes = false;
int g_removal = -1;

// A command called as a script calls it, with number arguments.
int call(VmState* vm, int (*command)(VmState*), std::initializer_list<double> args)
{
  vm_set_top(vm, 0);
  for (double a : args) vm_push_number(vm, a);
  const int result = command(vm);
  vm_set_top(vm, 0);
  return result;
}

void fake_now(TimeValue* out) { *out = g_now; }
void counting_wait(VmState* vm)
{
  g_waits++;
  g_now.seconds++;
  const DisplayRecord* d = display_current();
  if (display_has_async_draw(d) && (!g_layer || is_async_draw_target(g_layer))) g_held++;
  if (g_handler_removes) g_removal = call(vm, cmd_remove_layer, {1});
}
const MoveClock kFakeClock = {fake_now, counting_wait};

class MoveEngine : public LayerTest {
 protected:
  void SetUp() override
  {
    LayerTest::SetUp();
    g_waits = g_held = 0;
    g_layer = nullptr;
    g_handler_removes = false;
    g_removal = -1;
    move_set_clock(&kFakeClock);
  }
  void TearDown() override
  {
    move_set_clock(nullptr);
    LayerTest::TearDown();
  }
  MoveState* state(int kind, ObjectRef ref, int x1, int y1, int x2, int y2, int speed)
  {
    auto* m = static_cast<MoveState*>(mem_alloc(sizeof(MoveState), 0));
    *m = MoveState{};
    m->vm = vm_;
    m->kind = kind;
    m->object = ref;
    m->x1 = x1;
    m->y1 = y1;
    m->x2 = x2;
    m->y2 = y2;
    m->speed = speed;
    m->anim_speed = -1;
    return m;
  }
};

TEST_F(MoveEngine, TheSteppedBarePictureFreesOnlyItsOwnBitmaps)
{
  for (int flags : {0, int{MOVE_BGPIC_MODE}}) {
    d_->output.layers_on = flags ? 1 : 0;
    BitmapHandle* picture = bitmap_new(8, 8, 0, nullptr);
    BitmapHandle* mask = mask_new(picture, 8, 8, 0, nullptr, 0);
    ASSERT_NE(picture, nullptr);
    MoveRecord r{};
    r.vm = vm_;
    r.kind = OBJ_NOOBJECT;
    r.transition = 1;
    r.bitmap = picture;
    r.mask = mask;
    r.width = r.height = 8;
    r.x1 = r.x2 = 20;
    r.y1 = r.y2 = 20;
    r.speed = -1;
    r.flags = flags;
    ASSERT_EQ(move_object_run(&r), 0);
    ASSERT_NE(r.step, nullptr);
    ASSERT_NE(r.free, nullptr);
    // A start equal to the end moved up and left by 10: one step of 10.
    EXPECT_EQ(r.x1, 10);
    EXPECT_EQ(r.y1, 10);
    int done = 0, steps = 0;
    while (!done && steps < 10) {
      ASSERT_EQ(r.step(&r, &done), ERR_NONE);
      steps++;
    }
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(r.x, 20);
    EXPECT_EQ(g_waits, 0);
    r.free(&r, 1);
    // The caller's planes are still its own.
    EXPECT_EQ(r.bitmap, picture);
    bitmap_free(picture);
    plane_free(mask);
  }
}

TEST_F(MoveEngine, TheSteppedFormRefusesASpeedOfZero)
{
  MoveRecord r{};
  r.vm = vm_;
  r.kind = OBJ_NOOBJECT;
  r.transition = 1;
  r.width = r.height = 4;
  r.x2 = 50;
  r.speed = 0;
  EXPECT_EQ(move_object_run(&r), ERR_WRONGUSAGE);
  r.speed = -5;
  EXPECT_EQ(move_object_run(&r), ERR_WRONGUSAGE);
}

TEST_F(MoveEngine, ABlockingLayerMoveHoldsItsLayer)
{
  BrushRecord* b = brush(1, 4, 4, 0xFF0000);
  g_layer = show(b, 0, 0);
  EXPECT_EQ(move_object_run(state(OBJ_LAYER, ObjectRef{1, nullptr}, 0, 0, 0, 50, 5)), 0);
  EXPECT_EQ(g_waits, 10);
  EXPECT_EQ(g_held, 10);
  EXPECT_EQ(g_layer->base->y, 50);
  EXPECT_EQ(is_async_draw_target(g_layer), 0);
}

TEST_F(MoveEngine, ABlockingMoveWaitsOncePerStep)
{
  d_->output.layers_on = 0;
  brush(1, 4, 4, 0xFF0000);
  EXPECT_EQ(move_object_run(state(OBJ_BRUSH, ObjectRef{1, nullptr}, 0, 0, 100, 0, 10)), 0);
  EXPECT_EQ(g_waits, 10);
  EXPECT_EQ(g_held, 10);
  BrushRecord* b = nullptr;
  ASSERT_EQ(brush_find(vm_, ObjectRef{1, nullptr}, &b, 0), ERR_NONE);
  EXPECT_EQ(b->locked, 0);
  EXPECT_EQ(display_has_async_draw(d_), 0);
}

TEST_F(MoveEngine, AHandlerCannotRemoveTheMovingLayer)
{
  BrushRecord* b = brush(1, 4, 4, 0xFF0000);
  g_layer = show(b, 0, 0);
  g_handler_removes = true;
  EXPECT_EQ(move_object_run(state(OBJ_LAYER, ObjectRef{1, nullptr}, 0, 0, 30, 0, 10)), 0);
  EXPECT_EQ(g_removal, ERR_REMADLAYER);
  EXPECT_EQ(g_waits, 3);
  ASSERT_EQ(layer_by_index(p_, 1), g_layer);
  EXPECT_EQ(g_layer->base->x, 30);
  // Once the move is over the layer goes.
  g_handler_removes = false;
  EXPECT_EQ(call(vm_, cmd_remove_layer, {1}), 0);
  EXPECT_EQ(layer_by_index(p_, 1), nullptr);
}

// While a picture is the output DoMove's areas go into the display's refresh
// list; one that cannot grow is marked whole, and the end of the selection
// redraws the whole picture instead of losing the layer's old place.
TEST_F(MoveEngine, DoMoveIntoAFullRefreshListRedrawsTheWholePicture)
{
  BrushRecord* b = brush(1, 4, 4, 0xFF0000);
  pmLayer* l = show(b, 2, 2);
  ASSERT_EQ(select_bgpic_layers(vm_, nullptr), ERR_NONE);
  DirtyRectList* list = d_->output.dbuf_dirty;
  ASSERT_NE(list, nullptr);
  dirty_rects_set_capacity_limit(list->capacity);
  while (list->count < list->capacity) ASSERT_TRUE(dirty_rects_push(list, 0, 0, 1, 1, 1));
  ASSERT_EQ(call(vm_, cmd_add_move, {1, OBJ_LAYER, 1, 40, 30}), 0);
  ASSERT_EQ(call(vm_, cmd_do_move, {1}), 0);
  EXPECT_EQ(l->base->x, 40);
  EXPECT_EQ(list->whole, 1);
  clear();
  ASSERT_EQ(end_select(vm_, &d_->output, 0), ERR_NONE);
  const std::string whole = "compose 0 " + layer_test::rect(0, 0, p_->cur_width, p_->cur_height);
  EXPECT_NE(std::find(layer_test::g_calls.begin(), layer_test::g_calls.end(), whole), layer_test::g_calls.end());
  EXPECT_EQ(shown(3, 3), 0x102030u);
  EXPECT_EQ(shown(41, 31), 0xFF0000u);
  ASSERT_EQ(call(vm_, cmd_clear_move, {1}), 0);
}

}  // namespace
