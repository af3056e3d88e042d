// The move engine on the fixture's windowless display: the stepped form a
// transition drives (a bare picture of the caller's, its own bitmaps only
// freed), a blocking move's one wait per step under a fake clock, and the
// hold a blocking move keeps on its display and layer while handlers run.
#include "base/mem.h"
#include "display/async_draw.h"
#include "layers/move_object.h"
#include "layer_fixture.h"

namespace {

using layer_test::LayerTest;

int g_waits = 0;
int g_held = 0;
TimeValue g_now{};
pmLayer* g_layer = nullptr;

void fake_now(TimeValue* out) { *out = g_now; }
void counting_wait(VmState*)
{
  g_waits++;
  g_now.seconds++;
  const DisplayRecord* d = display_current();
  if (display_has_async_draw(d) && (!g_layer || is_async_draw_target(g_layer))) g_held++;
}
const MoveClock kFakeClock = {fake_now, counting_wait};

class MoveEngine : public LayerTest {
 protected:
  void SetUp() override
  {
    LayerTest::SetUp();
    g_waits = g_held = 0;
    g_layer = nullptr;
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

}  // namespace
