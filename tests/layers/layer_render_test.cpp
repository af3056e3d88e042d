// What a layer shows and how it is drawn again, over a real display with
// the layer system installed: the table of filters and the order the chain
// runs in, the choice of a layer's pixels, the filtered copy built once (or
// remembered as impossible), the transform passes that leave the old
// states when an allocation fails (the sanitizer build catches a state used
// after its free or lost), the refusal of the layer's own transform, a
// video layer given a new frame, and the moves of a state.
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/affine_matrix.h"
#include "layers/alloc_failure.h"
#include "layers/filter_chain.h"
#include "layers/layer_fixture.h"
#include "layers/layer_render.h"
#include "layers/layer_transform.h"
#include "platform/console.h"
#include "support/temp_path.h"

namespace {

using layer_test::g_calls;

class LayerRender : public layer_test::LayerTest {
 protected:
  // Ends the simulated failures first: a test that stops early while they are on would otherwise
  // make the freeing in the base class run under them.
  void TearDown() override
  {
    layer_test::allocations_succeed();
    LayerTest::TearDown();
  }
  // Runs the chain over a single opaque pixel and returns its colour without alpha, so an expected
  // value can be worked out by hand.
  static uint32_t colour_after(uint32_t colour, const FilterSlot* slots)
  {
    BitmapHandle* b = bitmap_new(1, 1, 0, nullptr);
    bitmap_write_pixel(b, 0, 0, 0xFF000000u | colour, 0);
    filters_apply(slots, b, nullptr, nullptr, 1, 1, 0);
    const uint32_t out = pixel(b, 0, 0);
    bitmap_free(b);
    return out;
  }
  // A brush layer at (x, y) under a turn of angle degrees.
  pmLayer* turned(const BrushRecord* b, int x, int y, double angle)
  {
    TransformRecord t;
    copy_default_transform(&t);
    t.rotate = angle;
    // Derives the matrix from the angle and the object's size, so it has to follow the assignment
    // of rotate.
    make_scale_rotate_matrix(&t, b->width, b->height);
    pmLayer* l = nullptr;
    EXPECT_EQ(add_bitmap_layer(vm_, OBJ_BRUSH, b->header.ref, 0, 0, x, y, b->width, b->height, &t, nullptr, nullptr,
                               nullptr, nullptr, -1, LAYER_DISPLAY_SCALE, &l),
              ERR_NONE);
    return l;
  }
  void scale_display(double factor)
  {
    // Sets the fields alone. Layers already there keep their states until they are rebuilt, while
    // layers added afterwards are built at the new scale. The base size is 640 by 480, so a factor
    // of 2 gives 1280 by 960.
    d_->layerscale = factor != 1.0;
    d_->scale_width = static_cast<int>(640 * factor), d_->scale_height = static_cast<int>(480 * factor);
    d_->ev.scale_x = d_->ev.scale_y = factor;
  }
};

TEST_F(LayerRender, TheFilterTableNamesEverySlotWithItsDefaults)
{
  // The rows stand in slot order, as the loop uses the slot number as their index. Adding a slot
  // or moving one means changing this table too.
  struct Row {
    const char* name;
    std::vector<int> ints;
    std::vector<float> reals;
  } rows[] = {
      {"blur", {}, {5}},          {"charcoal", {}, {2}},       {"contrast", {1, 1}, {}},
      {"edge", {}, {5}},          {"emboss", {}, {5}},         {"gamma", {}, {1, 1, 1}},
      {"grayscale", {}, {}},      {"invert", {}, {}},          {"modulate", {}, {100, 100, 100}},
      {"monochrome", {1}, {}},    {"oilpaint", {}, {2}},       {"pixelate", {10}, {}},
      {"sepiatone", {204}, {}},   {"sharpen", {}, {5}},        {"solarize", {128}, {}},
      {"swirl", {180}, {}},       {"tint", {0xFFFFFF, 128}, {}}, {"waterripple", {32, 1, 0}, {0.5f, 0.5f}},
      {"xflip", {}, {}},          {"yflip", {}, {}},           {"quantize", {256, 1}, {}},
  };
  // Has to stop the test when the counts differ, because the loop below would otherwise read past
  // the rows.
  ASSERT_EQ(std::size(rows), size_t{FILTER_SLOT_COUNT});
  for (int slot = 0; slot < FILTER_SLOT_COUNT; slot++) {
    const Row& r = rows[slot];
    const FilterInfo& f = kFilterTable[slot];
    EXPECT_STREQ(f.name, r.name);
    EXPECT_EQ(f.slot, slot) << r.name;
    std::string upper = r.name;
    // The cast to unsigned char is needed because toupper is undefined for negative character
    // values.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(filter_by_name(upper.c_str()), &f) << "names are matched without case";
    FilterSlot s{};
    filter_slot_set_defaults(&s, f);
    // Values beyond those a filter defines must be 0, so all four of each sort are compared.
    for (size_t i = 0; i < 4; i++) {
      EXPECT_EQ(s.ints[i], i < r.ints.size() ? r.ints[i] : 0) << r.name << " int " << i;
      EXPECT_EQ(s.reals[i], i < r.reals.size() ? r.reals[i] : 0) << r.name << " real " << i;
    }
    // The filters that move pixels instead of just recolouring them: pixelate 11, swirl 15,
    // waterripple 17, xflip 18 and yflip 19. The choice of a layer's pixels depends on this split.
    EXPECT_EQ(filter_is_shape(slot), slot == 11 || slot == 15 || slot == 17 || slot == 18 || slot == 19) << r.name;
  }
  // The beginning of a name, here of "sepiatone", is no match.
  EXPECT_EQ(filter_by_name("sepia"), nullptr);
  // Levels and integers fill the ints in order, reals the floats.
  FilterSlot ripple{};
  // The argument index counts over both sorts. This filter has three integers and two reals, so 0
  // to 2 are integers and 3 is the first real.
  filter_slot_set_arg(&ripple, kFilterTable[FSLOT_WATERRIPPLE], 3, 0.25);
  filter_slot_set_arg(&ripple, kFilterTable[FSLOT_WATERRIPPLE], 2, 7);
  filter_slot_set_arg(&ripple, kFilterTable[FSLOT_WATERRIPPLE], 5, 9);  // past the template: nothing
  EXPECT_EQ(ripple.reals[0], 0.25f);
  EXPECT_EQ(ripple.ints[2], 7);
  EXPECT_EQ(filter_slot_arg(ripple, kFilterTable[FSLOT_WATERRIPPLE], 3), 0.25);
}

// Both orders are worked out for 0xC85014. Inverting turns C8, 50, 14 into 37, AF, EB. Solarizing
// at the default level of 128 inverts just the parts above it, so C8 becomes 37 while 50 and 14
// stay. The results differ, which makes the order visible.
TEST_F(LayerRender, TheChainRunsFromTheHighestPriorityThenBySlot)
{
  struct Case {
    int invert_priority, solarize_priority;
    uint32_t want;
  } cases[] = {
      {10, 200, 0xC8AFEB},  // solarize first: 0x375014, then inverted
      {200, 10, 0x375014},  // invert first: 0x37AFEB, then solarized
      {50, 50, 0x375014},   // equal: invert (slot 7) before solarize (slot 14)
  };
  for (const Case& c : cases) {
    FilterSlot slots[FILTER_SLOT_COUNT] = {};
    slots[FSLOT_INVERT].enabled = 1;
    slots[FSLOT_INVERT].priority = static_cast<uint8_t>(c.invert_priority);
    slots[FSLOT_SOLARIZE].enabled = 1;
    slots[FSLOT_SOLARIZE].priority = static_cast<uint8_t>(c.solarize_priority);
    // Called after enabled and priority are set, and has to leave both alone; otherwise solarize
    // would not run in its turn. Invert has no arguments and needs no defaults.
    filter_slot_set_defaults(&slots[FSLOT_SOLARIZE], kFilterTable[FSLOT_SOLARIZE]);
    EXPECT_EQ(colour_after(0xC85014, slots), c.want) << c.invert_priority << " " << c.solarize_priority;
  }
}

// Puts every candidate bitmap on the state by hand and asks which one is chosen. The drawing copy
// normally wins; a shape filter reverses that, since the filtered copy then has a different
// geometry.
TEST_F(LayerRender, PixelsAreChosenInTheirOrder)
{
  BrushRecord* b = brush(1, 4, 4, 0xFF0000);
  pmLayer* l = show(b, 0, 0);
  LayerState* st = l->base;
  BitmapHandle* own = bitmap_new(4, 4, 0, nullptr);
  BitmapHandle* copy = bitmap_new(4, 4, 0, nullptr);
  BitmapHandle* filtered = bitmap_new(4, 4, 0, nullptr);
  struct Case {
    const char* name;
    bool own, copy, filtered, shape_filter;
    // The caller's permission to use the filtered and the drawing copy. A copy that is present but
    // not allowed is passed over for the next candidate.
    int use_filtered, use_copy;
    const BitmapHandle* want;
  } cases[] = {
      {"the live brush", false, false, false, false, 1, 1, b->bitmap},
      {"own pixels before the brush", true, false, false, false, 1, 1, own},
      {"the drawing copy", true, true, false, false, 1, 1, copy},
      {"the drawing copy wins over the filtered one", true, true, true, false, 1, 1, copy},
      {"unless a shape filter is on", true, true, true, true, 1, 1, filtered},
      {"the filtered copy without a drawing copy", true, false, true, false, 1, 1, filtered},
      {"not asked for the filtered copy", true, true, true, true, 0, 1, copy},
      {"nor for the drawing copy", true, true, true, true, 0, 0, own},
  };
  for (const Case& c : cases) {
    st->own_bitmap = c.own ? own : nullptr;
    st->copy_bitmap = c.copy ? copy : nullptr;
    st->filtered_bitmap = c.filtered ? filtered : nullptr;
    // The flag is set without enabling a filter, so the selection judges by the flag and builds
    // nothing itself.
    l->shape_filters = c.shape_filter;
    LayerPixels px;
    ASSERT_EQ(layer_source_bitmaps(vm_, l, st, c.use_filtered, c.use_copy, -1, &px), ERR_NONE) << c.name;
    EXPECT_EQ(px.bitmap, c.want) << c.name;
    // Tells the caller whether the filters are already in the pixels it got.
    EXPECT_EQ(px.filtered, c.want == filtered) << c.name;
  }
  // The test owns these three bitmaps. The state must forget them before they are freed, or
  // freeing the layer would release them again.
  st->own_bitmap = st->copy_bitmap = st->filtered_bitmap = nullptr;
  bitmap_free(own), bitmap_free(copy), bitmap_free(filtered);

  // With a filter on, the first selection builds the copy from the brush.
  l->shape_filters = 0;
  l->filters[FSLOT_INVERT].enabled = 1;
  LayerPixels px;
  // The copy is built by the selection itself, so no composition is needed before it.
  ASSERT_EQ(layer_source_bitmaps(vm_, l, st, 1, 1, -1, &px), ERR_NONE);
  ASSERT_NE(st->filtered_bitmap, nullptr);
  EXPECT_EQ(px.bitmap, st->filtered_bitmap);
  // The inverse of 0xFF0000.
  EXPECT_EQ(pixel(px.bitmap, 3, 3), 0x00FFFFu);
  EXPECT_EQ(pixel(b->bitmap, 3, 3), 0xFF0000u) << "the brush keeps its pixels";

  // Nothing to show: a layer being erased, a kind without a live object.
  l->kind = OBJ_NOOBJECT;
  EXPECT_EQ(layer_source_bitmaps(vm_, l, st, 1, 1, -1, &px), ERR_WRONGUSAGE);
  // The kind decides how the layer is freed, so it is restored before the teardown.
  l->kind = OBJ_BRUSH;
  LayerState* shape = layer_state_new(OBJ_BOX);
  // A layer on the stack that is in no list, so its state has to be freed by hand below. A box has
  // no live object to fall back on and none of its bitmaps is set, so there is nothing to choose.
  pmLayer box{};
  box.kind = OBJ_BOX;
  box.base = box.transformed = box.current = shape;
  EXPECT_EQ(layer_source_bitmaps(vm_, &box, shape, 1, 1, -1, &px), ERR_WRONGUSAGE);
  layer_item_free(OBJ_BOX, shape);
}

TEST_F(LayerRender, AFilteredCopyThatCannotBeMadeIsNotTriedAgain)
{
  BrushRecord* b = brush(1, 7, 5, 0x00FF00);
  pmLayer* l = show(b, 10, 10);
  l->filters[FSLOT_INVERT].enabled = 1;
  // The first allocation of the composition is the copy's.
  layer_test::fail_allocation_after(0);
  compose_all();
  layer_test::allocations_succeed();
  EXPECT_EQ(l->base->filtered_bitmap, nullptr);
  // The mark is what prevents another attempt at each composition; until it is dropped the layer
  // is shown without its filters.
  EXPECT_TRUE(l->base->filter_failed);
  compose_all();
  EXPECT_EQ(shown(12, 12), 0x00FF00u) << "shown unfiltered";
  EXPECT_EQ(layer_test::allocations_made(), 0) << "and not tried again at the next composition";
  // A style change drops the mark: the next composition builds the copy.
  layer_free_filtered(l);
  compose_all();
  EXPECT_NE(l->base->filtered_bitmap, nullptr);
  // The inverse of 0x00FF00, so the copy is in use again.
  EXPECT_EQ(shown(12, 12), 0xFF00FFu);
}

// Lets the pass fail at its first allocation, then at its second, and so on until it succeeds.
// After every failure the layer must hold the same state records as before, its drawing copy
// included.
TEST_F(LayerRender, AFailedPassLeavesTheOldStates)
{
  BrushRecord* b = brush(1, 12, 8, 0x3366CC);
  struct Case {
    const char* name;
    // The factor 1 leaves current equal to transformed; with 2 there is a third record that has to
    // be brought back as well.
    double display_factor;  // 2: each transform pass is followed by a display pass
  } cases[] = {{"transform pass", 1.0}, {"transform and display pass", 2.0}};
  for (const Case& c : cases) {
    layers_free_all(vm_, p_, 1, 1);
    scale_display(c.display_factor);
    pmLayer* l = turned(b, 40, 40, 30);
    ASSERT_NE(l, nullptr) << c.name;
    // The turn requires a state apart from the base one, which is what makes the pass worth
    // failing.
    ASSERT_NE(l->transformed, l->base) << c.name;
    EXPECT_EQ(l->current != l->transformed, c.display_factor != 1.0) << c.name;
    // A drawing copy on the current state travels with the pass.
    LayerState* cur = l->current;
    // Sized after the current state as drawn, and filled with one opaque colour so that it can be
    // recognised later.
    cur->copy_bitmap = bitmap_new(cur->drawn_width, cur->drawn_height, 0, nullptr);
    bitmap_fill_rect(cur->copy_bitmap, 0, 0, cur->drawn_width, cur->drawn_height, 0xFF445566u);
    compose_all();
    // The centre of the drawn area, which is the reference for what the layer showed before the
    // failures.
    const uint32_t before = shown(l->current->drawn_x + l->current->drawn_width / 2,
                                  l->current->drawn_y + l->current->drawn_height / 2);
    // n is the number of allocations that still succeed. The loop has no limit of its own and ends
    // when the whole pass fits into n.
    for (long n = 0;; n++) {
      // Taken anew in each round, before the pass, because the comparison is by address.
      LayerState *transformed = l->transformed, *current = l->current;
      layer_test::fail_allocation_after(n);
      const ErrorCode code = build_layer_transform(vm_, l, LAYER_PASS_FOLLOW);
      // Lifted before the checks, as composing allocates too.
      layer_test::allocations_succeed();
      if (!code) {
        EXPECT_NE(l->transformed, transformed) << c.name;
        break;
      }
      // Which code appears depends on what was being allocated at that point: a record, a bitmap,
      // a mask or an alpha plane.
      EXPECT_TRUE(code == ERR_MEM || code == ERR_BITMAP || code == ERR_ALLOCMASK || code == ERR_ALLOCALPHA) << code;
      ASSERT_EQ(l->transformed, transformed) << c.name << " " << n;
      ASSERT_EQ(l->current, current) << c.name << " " << n;
      ASSERT_NE(current->copy_bitmap, nullptr) << c.name << " " << n << ": the drawing copy came back";
      // Reads the states again, so that one freed too early is caught here and not at some later
      // point.
      compose_all();
      // Unless a render had made it again (empty) on the way, it is what is shown.
      if (pixel(current->copy_bitmap, 0, 0) == 0x445566u) {
        ASSERT_EQ(shown(current->drawn_x + current->drawn_width / 2, current->drawn_y + current->drawn_height / 2),
                  before)
            << c.name << " " << n;
      }
    }
    // On success the drawing copy belongs to the new state, not to the one that was dropped.
    EXPECT_NE(l->current->copy_bitmap, nullptr) << c.name << ": the copy moved to the new state";
    // A layer that cannot be built is not added.
    const int count = layer_count(p_);
    // The failure falls in the middle of building the layer, before it can be complete.
    layer_test::fail_allocation_after(3);
    TransformRecord t;
    copy_default_transform(&t);
    t.rotate = 45;
    make_scale_rotate_matrix(&t, 12, 8);
    pmLayer* none = nullptr;
    const ErrorCode code = add_bitmap_layer(vm_, OBJ_BRUSH, b->header.ref, 0, 0, 0, 0, 12, 8, &t, nullptr, nullptr,
                                            nullptr, nullptr, -1, LAYER_DISPLAY_SCALE, &none);
    layer_test::allocations_succeed();
    // Checked if the add really failed; then no pointer is handed out and the list has its old
    // length.
    if (code) {
      EXPECT_EQ(none, nullptr);
      EXPECT_EQ(layer_count(p_), count) << c.name;
    }
  }
  scale_display(1.0);
}

TEST_F(LayerRender, ADisplaysNewScaleRebuildsItsLayers)
{
  BrushRecord* b = brush(1, 10, 6, 0xFF0000);
  scale_display(2.0);
  pmLayer* l = show(b, 30, 20);
  ASSERT_NE(l->current, l->transformed) << "a display-scaled state";
  // The picture position 30 and width 10 doubled. The base and transformed states stay in the
  // picture's own size.
  EXPECT_EQ(l->current->drawn_x, 60);
  EXPECT_EQ(l->current->drawn_width, 20);
  // Back at the picture's own size: the scaled state goes, a drawing copy
  // comes back empty on the transformed state, in its form.
  l->current->copy_bitmap = bitmap_new(20, 12, 0, nullptr);
  l->current->copy_alpha = alpha_plane_new(20, 12, 1, nullptr, 0);
  // The scaled state held a 20 by 12 copy with alpha. Its successor is 10 wide, has alpha again
  // and no mask.
  ASSERT_EQ(bgpic_reset_scaled_layers(vm_, d_, p_, 0), ERR_NONE);
  EXPECT_EQ(l->current, l->transformed);
  ASSERT_NE(l->current->copy_bitmap, nullptr);
  ASSERT_NE(l->current->copy_alpha, nullptr);
  EXPECT_EQ(l->current->copy_mask, nullptr);
  EXPECT_EQ(l->current->copy_bitmap->width, 10);
  // At a new scale every layer is drawn again, with the current pair kept.
  scale_display(3.0);
  DisplayRecord other{};
  // Another display is made current so that the rebuild has something to restore: it works on d_
  // and must leave the current one as it found it.
  display_set_current(&other);
  ASSERT_EQ(rebuild_display_layers(vm_, d_, p_), ERR_NONE);
  EXPECT_EQ(display_current(), &other);
  // The other record is local to this test, so it may not stay current beyond it.
  display_set_current(d_);
  ASSERT_NE(l->current, l->transformed);
  // Three times the picture's values: 30 becomes 90, the height 6 becomes 18 and, for the drawing
  // copy, the width 10 becomes 30.
  EXPECT_EQ(l->current->drawn_x, 90);
  EXPECT_EQ(l->current->drawn_height, 18);
  EXPECT_EQ(l->current->copy_bitmap->width, 30) << "the drawing copy moved along, at the new size";
  // A drawing copy wins over the brush when pixels are chosen, so it has to go before the brush's
  // red can be checked below. Clearing the pointers keeps the layer from freeing the planes again.
  bitmap_free(l->current->copy_bitmap);
  plane_free(l->current->copy_alpha);
  l->current->copy_bitmap = l->current->copy_alpha = nullptr;
  // The display client's entries do the same for a display's new scale size.
  const DisplayClient& c = display_client();
  ASSERT_NE(c.layerscale_render, nullptr);
  d_->scale_width = 1280, d_->scale_height = 960;
  // The factor follows from the new size: 1280 / 640 = 2. The picture's current size and the work
  // buffer have to grow with it.
  ASSERT_EQ(c.layerscale_render(vm_, d_, 1280, 960, 0), ERR_NONE);
  EXPECT_EQ(d_->ev.scale_x, 2.0);
  EXPECT_EQ(p_->cur_width, 1280);
  EXPECT_EQ(d_->work_buffer->width, 1280);
  EXPECT_EQ(l->current->drawn_x, 60);
  compose_all();
  // The layer covers x 60 to 79 and y 40 to 51, so (61, 41) lies inside it and (80, 40) is the
  // first pixel to its right.
  EXPECT_EQ(shown(61, 41), 0xFF0000u);
  EXPECT_EQ(shown(80, 40), 0x102030u);
  scale_display(1.0);
}

TEST_F(LayerRender, TheLayersOwnTransformIsRefused)
{
  BrushRecord* b = brush(1, 4, 4, 0xFF0000);
  pmLayer* l = show(b, 0, 0);
  const std::string path = private_temp_path("pm_layer_render_console.txt");
  // The refusal is also reported on the debug output, which is sent to a file here so that its
  // text can be compared.
  set_debug_output(("::file" + path).c_str());
  // Passes the address of the layer's own transform. Rendering writes to the layer, so its input
  // must not be part of it.
  EXPECT_EQ(layer_render_item(vm_, l, 1, bitmap_new(2, 2, 0, nullptr), l->base, nullptr, &l->transform,
                              LAYER_RENDER_STATE),
            ERR_WRONGUSAGE);
  // Closed before reading, so that the text is complete in the file.
  debug_output_close();
  std::ifstream in(path, std::ios::binary);
  std::stringstream got;
  got << in.rdbuf();
  std::remove(path.c_str());
  EXPECT_EQ(got.str(), "ERROR! LT MUST BE INDEPENDENT OF THE LAYER!\n");
  // A kind without a drawing routine is refused too.
  TransformRecord t = l->transform;
  l->kind = OBJ_TEXTOUT;
  EXPECT_EQ(layer_render_item(vm_, l, 1, nullptr, l->base, nullptr, &t, LAYER_RENDER_STATE), ERR_WRONGUSAGE);
  l->kind = OBJ_BRUSH;
}

// The video library's lookup, faked: a 30 x 20 video.
ErrorCode video_size(VmState*, ObjectRef, int, int* w, int* h, int* fw, int* fh)
{
  *w = *fw = 30;
  *h = *fh = 20;
  return ERR_NONE;
}

TEST_F(LayerRender, AVideoFrameReplacesItsLayerKeepingItsWholeName)
{
  // Copied by value, because registering replaces the table's entry and the old one is put back at
  // the end.
  const LayerKindOps saved = *layer_kind_ops(OBJ_VIDEO);
  LayerKindOps video = saved;
  video.object_size = video_size;
  layer_kind_register(OBJ_VIDEO, video);
  // This bitmap is handed to the layer as its first frame and not freed here, unlike the frames in
  // the loop.
  BitmapHandle* first = bitmap_new(30, 20, 0, nullptr);
  bitmap_fill_rect(first, 0, 0, 30, 20, 0xFFFF0000u);
  ObjectAttributes a = attrs();
  a.border.on = 1, a.border.size = 2, a.border.color = 0x0000FF;
  pmLayer* l = nullptr;
  ASSERT_EQ(add_bitmap_layer(vm_, OBJ_VIDEO, ObjectRef{7, nullptr}, 0, 0, 10, 10, 30, 20, nullptr, &a, first, nullptr,
                             nullptr, -1, LAYER_DISPLAY_SCALE, &l),
            ERR_NONE);
  // Longer than 127 characters, so a name passed on through a shorter buffer would come out cut.
  const std::string name(200, 'v');
  ASSERT_EQ(layer_set_name(l, name.c_str()), ERR_NONE);
  l->transparency = 0;
  l->filters[FSLOT_XFLIP].enabled = 1;
  // Enabling the flip directly does not update this flag, so it is set along with it; xflip is one
  // of the shape filters.
  l->shape_filters = 1;
  const DisplayClient& c = display_client();
  ASSERT_NE(c.layer_show_frame, nullptr);
  // The second frame replaces the layer that the first one produced, so the name, border and
  // filter have to survive being handed on twice.
  for (uint32_t colour : {0xFF00FF00u, 0xFF00FFFFu}) {
    BitmapHandle* frame = bitmap_new(30, 20, 0, nullptr);
    bitmap_fill_rect(frame, 0, 0, 30, 20, colour);
    clear();
    ASSERT_EQ(c.layer_show_frame(vm_, d_, layer_first(p_), frame, 10, 10, 30, 20), ERR_NONE);
    bitmap_free(frame);  // the layer took a copy
    // Fetched again because showing a frame replaces the record; l from before the loop is no
    // longer valid.
    pmLayer* now = layer_first(p_);
    ASSERT_EQ(layer_count(p_), 1);
    ASSERT_NE(now->name, nullptr);
    EXPECT_EQ(std::string(now->name), name) << "the whole name, not 127 characters";
    EXPECT_TRUE(now->border_on);
    EXPECT_EQ(now->border_color, 0x0000FFu);
    EXPECT_TRUE(now->filters[FSLOT_XFLIP].enabled);
    EXPECT_EQ(now->base->drawn_x, 10);
    // The centre of the 30 by 20 frame at (10, 10), well inside the border of 2, and in one
    // colour, so the flip makes no difference.
    EXPECT_EQ(shown(25, 20), colour & 0xFFFFFF) << "drawn at once";
  }
  layer_kind_register(OBJ_VIDEO, saved);
}

// Moving sets the anchor point, recomputes the anchored corner from the size and carries the drawn
// corner along at its old distance.
TEST_F(LayerRender, AMovedStateKeepsItsDistancesToTheAnchor)
{
  BrushRecord* b = brush(1, 10, 6, 0xFF0000);
  struct Case {
    double anchor;
    int x, y;
    int anchored_x, anchored_y;
  } cases[] = {{0, 30, 40, 30, 40}, {0.5, 30, 40, 25, 37}, {1, -5, 0, -15, -6}};
  for (const Case& c : cases) {
    pmLayer* l = show(b, 0, 0);
    l->anchor_x = l->anchor_y = c.anchor;
    LayerState* st = l->base;
    // An offset of (3, -2) that the move must neither drop nor compute anew.
    st->drawn_x = st->anchored_x + 3, st->drawn_y = st->anchored_y - 2;
    layer_item_move(l, st, c.x, c.y);
    EXPECT_EQ(st->x, c.x);
    EXPECT_EQ(st->anchored_x, c.anchored_x) << c.anchor;
    EXPECT_EQ(st->anchored_y, c.anchored_y) << c.anchor;
    EXPECT_EQ(st->drawn_x, c.anchored_x + 3) << c.anchor;
    EXPECT_EQ(st->drawn_y, c.anchored_y - 2) << c.anchor;
  }
  // A line's end points move with it.
  auto* line = reinterpret_cast<ShapeLayerState*>(layer_state_new(OBJ_LINE));
  line->head.x = 5, line->head.y = 6, line->head.drawn_x = 4, line->head.drawn_y = 6;
  // The head moves from (5, 6) to (10, 16), a step of (5, 10), so the far end goes from (20, 30)
  // to (25, 40) and the drawn x from 4 to 9.
  line->geometry.x1 = 5, line->geometry.y1 = 6, line->geometry.x2 = 20, line->geometry.y2 = 30;
  pmLayer l{};
  l.kind = OBJ_LINE;
  l.base = l.transformed = l.current = &line->head;
  layer_item_move(&l, &line->head, 10, 16);
  EXPECT_EQ((std::vector<int>{line->geometry.x1, line->geometry.y1, line->geometry.x2, line->geometry.y2}),
            (std::vector<int>{10, 16, 25, 40}));
  EXPECT_EQ(line->head.drawn_x, 9);
  // The layer is on the stack and in no list, so nothing else would free this state.
  layer_item_free(OBJ_LINE, &line->head);
}

}  // namespace
