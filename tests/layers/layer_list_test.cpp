// The layer list over a real display: insert positions and which of them
// the layer system draws, names, replacing a layer, removing one (pushed or
// drawn), objects freed while shown, the usage answers, group lookups,
// re-rendering into the current state, and states shared between the three
// fields freed once (the sanitizer build catches a second free or a leak).
#include <cstring>

#include "base/error_text.h"
#include "base/mem.h"
#include "core/events/buttons.h"
#include "display/clip_region.h"
#include "display/clip_regions.h"
#include "layers/blit_object.h"
#include "layers/layer_fixture.h"
#include "layers/layer_render.h"

namespace {

using layer_test::g_calls;
using layer_test::rect;

class LayerList : public layer_test::LayerTest {
 protected:
  // Counts the position by walking the list itself, 1 for the back-most layer and 0 for a layer
  // not found, which gives an independent check on layer_position.
  int position(const pmLayer* l) const
  {
    const std::vector<pmLayer*> o = order();
    for (size_t i = 0; i < o.size(); i++)
      if (o[i] == l) return static_cast<int>(i) + 1;
    return 0;
  }
  // Tells whether something was composed since the last clear(); presents do not count.
  bool composed() const
  {
    for (const std::string& c : g_calls)
      if (c.rfind("compose", 0) == 0) return true;
    return false;
  }
  // Walks the whole store, so an orphaned brush that layers still show is counted as well.
  static int brushes()
  {
    int n = 0;
    for (BrushRecord* b = brush_first(); b; b = brush_next(b)) n++;
    return n;
  }
};

// Each case adds a fourth layer to a fresh list of three and checks where it lands and whether
// adding it composed anything. A layer that is really inserted is drawn by the layer system; one
// that merely goes on top without attributes asking otherwise is not.
TEST_F(LayerList, InsertPositionsAndWhatTheLayerSystemDraws)
{
  struct Case {
    const char* name;
    int insert;      // the argument
    // When set, it takes precedence over the argument: argument -1 with attribute 2 gives position
    // 2.
    int attr_insert; // "insertpos" of the attributes (0: none)
    // With three layers present, 4 is the highest position possible, so 9 is cut down to 4.
    int at;          // the position it gets among three
    bool drawn;      // drawn by the layer system (not front-most and plain)
  } cases[] = {
      {"front-most", -1, 0, 4, false},
      {"zero", 0, 0, 4, false},
      {"back-most", 1, 0, 1, true},
      {"second", 2, 0, 2, true},
      {"after the last: inserted, so drawn", 4, 0, 4, true},
      {"beyond the end", 9, 0, 4, false},
      {"at the int limit, never walked", INT32_MAX, 0, 4, false},
      {"the attributes' 9 becomes 4", -1, 9, 4, true},
      {"the attributes win", -1, 2, 2, true},
  };
  BrushRecord* b = brush(1, 4, 4, 0xFF0000);
  for (const Case& c : cases) {
    // Starts each case from an empty list; otherwise the fourth layer of the previous case would
    // shift the positions. The brush has to survive this, since the next line shows it again.
    layers_free_all(vm_, p_, 0, 1);
    for (int i = 0; i < 3; i++) show(b, 10 * i, 0);
    // The three preparing layers may have been logged; from here on the log speaks for the fourth
    // alone.
    clear();
    ObjectAttributes a = attrs();
    a.insert_position = c.attr_insert;
    pmLayer* l = show(b, 100, 100, &a, c.insert);
    EXPECT_EQ(position(l), c.at) << c.name;
    EXPECT_EQ(layer_count(p_), 4) << c.name;
    EXPECT_EQ(composed(), c.drawn) << c.name;
    EXPECT_EQ(layer_position(l), c.at) << c.name;
  }
  // One layer: position 1 of an empty list and -1 give the same one layer.
  layers_free_all(vm_, p_, 0, 1);
  EXPECT_EQ(position(show(b, 0, 0, nullptr, 1)), 1);
  EXPECT_EQ(layer_count(p_), 1);
}

// Layer names and group names share one space that is compared without case, and a refused name
// must leave the list as it was.
TEST_F(LayerList, NamesAreUniqueAmongNamesAndGroups)
{
  BrushRecord* b = brush(1, 4, 4, 0xFF0000);
  ObjectAttributes a = attrs();
  std::strcpy(a.name, "Alpha");
  pmLayer* named = show(b, 0, 0, &a);
  ASSERT_NE(named, nullptr);
  ASSERT_STREQ(named->name, "Alpha");
  pmLayer* l = nullptr;
  // The same letters in other case, so a comparison that minds case would let the second layer in.
  std::strcpy(a.name, "aLPHA");
  EXPECT_EQ(add_bitmap_layer(vm_, OBJ_BRUSH, b->header.ref, 0, 0, 0, 0, 4, 4, nullptr, &a, nullptr, nullptr, nullptr,
                             -1, 0, &l),
            ERR_NAMEUSED);
  // The refused add must not leave a half-built layer in the list.
  EXPECT_EQ(layer_count(p_), 1);

  pmLayer* other = show(b, 5, 5);
  std::strncpy(other->group, "crew", sizeof other->group);
  EXPECT_EQ(layer_set_name(other, "CREW"), ERR_NAMEUSED) << "a group's name";
  // 255 characters is the longest name accepted, so 256 is refused and the next line's 255 passes.
  EXPECT_EQ(layer_set_name(other, std::string(256, 'n').c_str()), ERR_NAMETOOLONG);
  EXPECT_EQ(layer_set_name(other, std::string(255, 'n').c_str()), ERR_NONE);
  EXPECT_EQ(layer_set_name(other, std::string(255, 'N').c_str()), ERR_NONE) << "its own name is no clash";
  // Lookups by name give the position from 1 and use 0 for no match, so 0 must not be taken as an
  // index.
  EXPECT_EQ(layer_index_by_name(p_, "alpha"), 1);
  EXPECT_EQ(layer_index_by_name(p_, std::string(255, 'n').c_str()), 2);
  EXPECT_EQ(layer_index_by_name(p_, "beta"), 0);
  // A group field filled to its last byte is read within it.
  std::memset(other->group, 'g', sizeof other->group);
  // The field now holds no terminating zero. A name of 68 letters equals what is read from it and
  // one of 69 does not, which shows that the read stops at the field's end instead of running into
  // what follows.
  EXPECT_EQ(layer_set_name(named, std::string(68, 'G').c_str()), ERR_NAMEUSED);
  EXPECT_EQ(layer_set_name(named, std::string(69, 'G').c_str()), ERR_NONE);
}

// Gives the middle layer of three everything a replacement should inherit, then replaces it twice:
// once with the options that keep placement and filters, once without them.
TEST_F(LayerList, AReplacedLayerHandsOverWhatItKeeps)
{
  BrushRecord* b = brush(1, 4, 4, 0xFF0000);
  BrushRecord* c = brush(2, 6, 6, 0x00FF00);
  show(b, 0, 0);
  ClipRegion* region = clip_region_record(0, 0, 50, 50, nullptr);
  // The region is set on the picture just while the middle layer is made. It is null again at the
  // replacement, so a region found on the new layer can have come from the old one and from
  // nowhere else.
  p_->clip_region = region;
  ObjectAttributes a = attrs();
  std::strcpy(a.name, "kept");
  pmLayer* old = show(b, 20, 30, &a);
  p_->clip_region = nullptr;
  show(b, 40, 0);
  // Written straight into the record, so nothing is drawn for them; the replacement has to read
  // them from there.
  old->no_clip_transform = 1;
  old->filters[7].enabled = 1;
  old->filters[7].priority = 9;
  // A button tied to the old layer by pointer. If the replacement did not redirect it, the button
  // would point at a freed record.
  auto* button = static_cast<pmBGPicButton*>(mem_alloc(sizeof(pmBGPicButton), 1));
  // The test registers no handlers or user data, so these fields hold -1 in place of a reference.
  for (RegistryRef& r : button->handlers) r = -1;
  button->userdata = -1;
  button->type = LAYERBUTTON;
  button->layer = old;
  // From here the button belongs to the picture's list; layers_free_all takes it out at the end,
  // so the test does not free it.
  p_->buttons.first = button;
  vm_push_number(vm_, 42);
  // Object data hung on the old layer must move to the new one rather than be freed with it.
  ASSERT_EQ(objdata_set(vm_, "answer", vm_get_top(vm_), &old->object_data), ERR_NONE);

  // The same name again: the replaced layer does not count.
  clear();
  pmLayer* l = nullptr;
  // With LAYER_REPLACE the insert position 2 names the layer to replace, so the count stays at 3.
  // The position asked for, (100, 100), is overruled by LAYER_KEEP_PLACEMENT, which leaves the
  // layer at (20, 30).
  ASSERT_EQ(add_bitmap_layer(vm_, OBJ_BRUSH, c->header.ref, 0, 0, 100, 100, 6, 6, nullptr, &a, nullptr, nullptr,
                             nullptr, 2, LAYER_REPLACE | LAYER_KEEP_PLACEMENT | LAYER_KEEP_FILTERS, &l),
            ERR_NONE);
  EXPECT_FALSE(composed()) << "a replace draws nothing";
  EXPECT_EQ(layer_count(p_), 3);
  EXPECT_EQ(position(l), 2);
  EXPECT_STREQ(l->name, "kept");
  // The button follows the layer to its new record.
  EXPECT_EQ(button->layer, l);
  EXPECT_EQ(l->base->clip_region, region);
  EXPECT_EQ(l->no_clip_transform, 1);
  EXPECT_NE(objdata_find(l->object_data, "answer"), nullptr);
  EXPECT_EQ(l->base->drawn_x, 20);
  EXPECT_EQ(l->base->drawn_y, 30);
  // Keeping the placement covers the position but not the size: the old layer was 4 wide, the new
  // brush is 6.
  EXPECT_EQ(l->base->drawn_width, 6) << "the new object's size";
  EXPECT_TRUE(l->filters[7].enabled);
  EXPECT_EQ(l->filters[7].priority, 9);

  // Without the options the new placement and no filters.
  pmLayer* again = nullptr;
  // No attributes are passed, hence no name, and neither keep option is set: the layer goes to (7,
  // 8) and its filters are gone. The button is redirected all the same.
  ASSERT_EQ(add_bitmap_layer(vm_, OBJ_BRUSH, b->header.ref, 0, 0, 7, 8, 4, 4, nullptr, nullptr, nullptr, nullptr,
                             nullptr, 2, LAYER_REPLACE, &again),
            ERR_NONE);
  EXPECT_EQ(again->base->drawn_x, 7);
  EXPECT_FALSE(again->filters[7].enabled);
  EXPECT_EQ(again->name, nullptr) << "the name is the caller's to keep";
  EXPECT_EQ(button->layer, again);
  // The layers go before the region, because a layer's state may still point at it.
  layers_free_all(vm_, p_, 1, 1);
  EXPECT_EQ(p_->buttons.first, nullptr);
  clip_region_free(vm_, region);
}

TEST_F(LayerList, ARemovedLayerIsErasedByPushOrByRedraw)
{
  BrushRecord* b = brush(1, 4, 4, 0xFF0000);
  pmLayer* a = show(b, 10, 20);
  pmLayer* c = show(b, 30, 40);
  // Composes both layers and clears the log, so that what follows records the removals alone.
  compose_all();
  clear();
  LocalDirtyRects dirty;
  LayerRect bounds;
  // Given a list, the removal adds the layer's area to it and draws nothing; the caller is left to
  // redraw. The bounds are reported as position and size.
  remove_layer_record(vm_, a, 0, &bounds, &dirty.list, 0);
  EXPECT_EQ(bounds, (LayerRect{10, 20, 4, 4}));
  EXPECT_TRUE(g_calls.empty()) << "only pushed";
  ASSERT_EQ(dirty.list.count, 1);
  // Rectangles in the list include their last pixel: x 10 and width 4 end at 10 + 4 - 1 = 13.
  EXPECT_EQ(dirty.list.rects[0].x2, 13);
  EXPECT_EQ(layer_count(p_), 1);

  // Without a list the area is composed and presented at once, in that order, and the layer must
  // already be out of the list by then or it would be drawn again.
  remove_layer_record(vm_, c, 0, nullptr, nullptr, 0);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"compose 0 " + rect(30, 40, 4, 4), "present " + rect(30, 40, 4, 4)}));
  EXPECT_EQ(shown(31, 41), 0x102030u) << "redrawn without it";
  EXPECT_EQ(layer_count(p_), 0);
}

// Freeing a brush that layers still show marks it as orphaned, and the record lives on until the
// last of those layers is removed.
TEST_F(LayerList, AnObjectFreedWhileShownGoesWithItsLastLayer)
{
  BrushRecord* b = brush(1, 4, 4, 0xFF0000);
  pmLayer* first = show(b, 0, 0);
  pmLayer* second = show(b, 10, 0);
  ASSERT_EQ(brush_free(vm_, ObjectRef{1, nullptr}, 1), ERR_NONE);
  EXPECT_TRUE(b->orphaned);
  // The id 1 may be given to another brush, so the layers now refer to the record by pointer with
  // id 0.
  EXPECT_TRUE(object_ref_equal(first->object, (ObjectRef{0, b}))) << "repointed at the record";
  // The id is free for a new brush of another colour.
  show(brush(1, 4, 4, 0x0000FF), 20, 0);
  compose_all();
  // The two old layers must still show red although id 1 now names a blue brush.
  EXPECT_EQ(shown(1, 1), 0xFF0000u);
  EXPECT_EQ(shown(11, 1), 0xFF0000u);
  EXPECT_EQ(shown(21, 1), 0x0000FFu);
  // The orphan and the new brush with the same id.
  EXPECT_EQ(brushes(), 2);
  remove_layer_record(vm_, first, 0, nullptr, nullptr, 0);
  EXPECT_EQ(brushes(), 2) << "still shown by one layer";
  // Removing the last layer that shows the orphan frees it, so b must not be used after this.
  remove_layer_record(vm_, second, 0, nullptr, nullptr, 0);
  EXPECT_EQ(brushes(), 1);
}

TEST_F(LayerList, UsageAnswersOverEveryPicture)
{
  BrushRecord* b = brush(1, 4, 4, 0xFF0000);
  ClipRegion* region = clip_region_record(0, 0, 9, 9, nullptr);
  show(b, 0, 0);
  // Set after the first layer was made, so just the part carries the region.
  p_->clip_region = region;
  pmLayer* part = nullptr;
  ASSERT_EQ(add_bitmap_layer(vm_, OBJ_BRUSHPART, b->header.ref, 1, 1, 5, 5, 2, 2, nullptr, nullptr, nullptr, nullptr,
                             nullptr, -1, 0, &part),
            ERR_NONE);
  p_->clip_region = nullptr;
  BgPicRecord* where = nullptr;
  void* found = nullptr;
  // The layer passed is where the search resumes, not a candidate itself. The search is for a
  // brush, yet it finds a layer of kind OBJ_BRUSHPART, since a part depends on its brush as well.
  EXPECT_TRUE(find_layer_using(OBJ_BRUSH, b->header.ref, layer_first(p_), &where, &found));
  EXPECT_EQ(found, part) << "a part of the brush, the first layer skipped";
  EXPECT_EQ(where, p_);
  // The outputs may be null when the answer alone is wanted.
  EXPECT_FALSE(find_layer_using(OBJ_BRUSH, ObjectRef{2, nullptr}, nullptr, nullptr, nullptr));
  EXPECT_TRUE(find_layer_using(OBJ_CLIPREGION, ObjectRef{0, region}, nullptr, nullptr, &found));
  EXPECT_EQ(found, part);
  EXPECT_EQ(bgpic_of_layer(part), p_);
  // A pointer that is not a layer gives null, here the address of a brush.
  EXPECT_EQ(bgpic_of_layer(b), nullptr);
  // Switches the layers from the id to the record, as happens when a brush in use is freed.
  EXPECT_TRUE(retarget_layers_of(OBJ_BRUSH, b->header.ref, b));
  EXPECT_TRUE(object_ref_equal(part->object, (ObjectRef{0, b})));
  EXPECT_TRUE(object_ref_equal(part->undo_object, (ObjectRef{1, nullptr}))) << "Undo still knows it by its id";
  // Must run before the region is freed; it clears the pointer in each layer's state that would
  // otherwise dangle.
  layers_forget_clip_region(region);
  EXPECT_EQ(part->base->clip_region, nullptr);
  EXPECT_FALSE(find_layer_using(OBJ_CLIPREGION, ObjectRef{0, region}, nullptr, nullptr, nullptr));
  clip_region_free(vm_, region);
}

TEST_F(LayerList, APictureFreedWithItsLayersTakesTheOrphansTheyShowed)
{
  // Picture 7 shows picture 8 through a layer; both are freed while unused
  // by displays. Freeing 7 frees its layer, whose purge must not free 8
  // under the walk that goes on to it.
  ObjectRef r7{7, nullptr}, r8{8, nullptr};
  BgPicRecord *a = nullptr, *b = nullptr;
  ASSERT_EQ(bgpic_create_plain(&r7, 8, 8, 0xFF, &a), ERR_NONE);
  ASSERT_EQ(bgpic_create_plain(&r8, 8, 8, 0xFF00, &b), ERR_NONE);
  // add_bitmap_layer adds to the current picture, so picture 7 takes that place for the one call
  // and the display's own picture is put back right after.
  d_->output.current_bgpic = a;
  ASSERT_EQ(add_bitmap_layer(vm_, OBJ_BGPICPART, r8, 0, 0, 0, 0, 4, 4, nullptr, nullptr, nullptr, nullptr, nullptr,
                             -1, 0, nullptr),
            ERR_NONE);
  d_->output.current_bgpic = p_;
  ASSERT_EQ(bgpic_free(vm_, r8, 1), ERR_NONE);
  EXPECT_TRUE(b->orphaned) << "a layer shows it";
  // Marked by hand, so that the walk below has both pictures to free, one of which frees the
  // other's last layer.
  a->orphaned = 1;
  int before = 0;
  for (BgPicRecord* p = bgpic_first(); p; p = bgpic_next(p)) before++;
  bgpic_free_orphans(vm_);
  int after = 0;
  for (BgPicRecord* p = bgpic_first(); p; p = bgpic_next(p)) after++;
  // Exactly the two orphans are gone; the display's own picture stays.
  EXPECT_EQ(before - after, 2);
}

TEST_F(LayerList, ArgumentsFindLayersByPositionNameOrGroup)
{
  BrushRecord* b = brush(1, 4, 4, 0xFF0000);
  pmLayer* first = show(b, 0, 0);
  pmLayer* second = show(b, 0, 0);
  pmLayer* third = show(b, 0, 0);
  std::strncpy(first->group, "Crew", sizeof first->group);
  std::strncpy(third->group, "Crew", sizeof third->group);
  ASSERT_EQ(layer_set_name(second, "Solo"), ERR_NONE);
  // The arguments are addressed by stack index, so the stack is emptied first: 1 is a group, 2 a
  // name, 3 and 4 numbers, 5 an unknown name and 6 a table.
  vm_set_top(vm_, 0);
  vm_push_string(vm_, "crew");
  vm_push_string(vm_, "SOLO");
  vm_push_number(vm_, 3);
  vm_push_number(vm_, 4);
  vm_push_string(vm_, "nobody");
  vm_new_table(vm_);

  pmLayer* l = nullptr;
  int running = 0, group = 0;
  // A group is walked by repeated calls with the same running value. It starts at 0, stays
  // positive while members remain and becomes -1 with the last one.
  ASSERT_EQ(layer_arg_lookup(vm_, 1, p_, &l, &running, &group), ERR_NONE);
  EXPECT_EQ(l, first);
  EXPECT_TRUE(group);
  EXPECT_EQ(running, 2);
  ASSERT_EQ(layer_arg_lookup(vm_, 1, p_, &l, &running, &group), ERR_NONE);
  EXPECT_EQ(l, third);
  EXPECT_EQ(running, -1) << "the last member";
  // Reset before each new argument, since the last lookup left -1 in it.
  running = 0;
  ASSERT_EQ(layer_arg_lookup(vm_, 2, p_, &l, &running, &group), ERR_NONE);
  EXPECT_EQ(l, second);
  EXPECT_FALSE(group);
  EXPECT_EQ(running, -1);
  running = 0;
  ASSERT_EQ(layer_arg_lookup(vm_, 3, p_, &l, &running, &group), ERR_NONE);
  EXPECT_EQ(l, third);
  running = 0;
  // Position 4 in a list of three is out of range, unlike an unknown name, which gives
  // ERR_FINDLAYER and records the text for the message.
  EXPECT_EQ(layer_arg_lookup(vm_, 4, p_, &l, &running, &group), ERR_LAYERRANGE);
  running = 0;
  EXPECT_EQ(layer_arg_lookup(vm_, 5, p_, &l, &running, &group), ERR_FINDLAYER);
  EXPECT_STREQ(error_arg_string(), "nobody");
  running = 0;
  EXPECT_EQ(layer_arg_lookup(vm_, 6, p_, &l, &running, &group), ERR_STRORNUM);
  EXPECT_EQ(error_arg_index(), 6);

  int n = 0;
  // Turns an argument into a position without walking groups. Here a group's name is refused,
  // though layer_arg_lookup accepts it.
  EXPECT_EQ(layer_arg_index(vm_, 2, &n), ERR_NONE);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(layer_arg_index(vm_, 4, &n), ERR_NONE);
  EXPECT_EQ(n, 4) << "a position is not checked here";
  EXPECT_EQ(layer_arg_index(vm_, 1, &n), ERR_FINDLAYER) << "a group is no layer name";
  EXPECT_EQ(layer_arg_index(vm_, 6, &n), ERR_STRORNUM);
}

// The fields base, transformed and current may point at one, two or three records. Freeing has to
// compare them first, or a shared record would be freed twice.
TEST_F(LayerList, StatesSharedBetweenTheFieldsAreFreedOnce)
{
  BrushRecord* b = brush(1, 4, 4, 0xFF0000);
  // base, transformed and current all one record; then a transformed copy
  // that current shares; then three records.
  show(b, 0, 0);
  pmLayer* two = show(b, 0, 0);
  two->transformed = two->current = layer_state_copy(OBJ_BRUSH, two->base);
  // Pixels on the shared record, which a careless free would release once for each field.
  two->transformed->own_bitmap = bitmap_new(2, 2, 0, nullptr);
  pmLayer* three = show(b, 0, 0);
  three->transformed = layer_state_copy(OBJ_BRUSH, three->base);
  three->current = layer_state_copy(OBJ_BRUSH, three->transformed);
  EXPECT_EQ(three->current->own_bitmap, nullptr) << "a copy's head is cleared";

  // A shape's vertices are the copy's own.
  auto* shape = reinterpret_cast<ShapeLayerState*>(layer_state_new(OBJ_POLYGON));
  ASSERT_NE(shape, nullptr);
  shape->vertex_count = 3;
  // Three vertices take two doubles each, so 6 in all, and index 4 is the first number of the
  // third vertex.
  shape->vertices = static_cast<double*>(mem_alloc(6 * sizeof(double), 1));
  shape->vertices[4] = 2.5;
  auto* copy = reinterpret_cast<ShapeLayerState*>(layer_state_copy(OBJ_POLYGON, &shape->head));
  ASSERT_NE(copy, nullptr);
  // Separate arrays let both states be freed below without releasing one array twice.
  EXPECT_NE(copy->vertices, shape->vertices);
  EXPECT_EQ(copy->vertices[4], 2.5);
  layer_item_free(OBJ_POLYGON, &shape->head);
  layer_item_free(OBJ_POLYGON, &copy->head);
  EXPECT_EQ(layer_state_new(OBJ_TEXTOUT), nullptr) << "a kind whose tail is not registered";
  layers_free_all(vm_, p_, 1, 1);
  EXPECT_EQ(layer_count(p_), 0);
}

TEST_F(LayerList, AReRenderFillsTheCurrentStateThroughTheTransform)
{
  BrushRecord* b = brush(1, 4, 2, 0xFF0000);
  pmLayer* l = show(b, 10, 10);
  // Gives current a record of its own, so that the new rendering can be told apart from the base
  // state.
  l->current = layer_state_copy(OBJ_BRUSH, l->base);
  TransformRecord t;
  copy_default_transform(&t);
  // Doubles both diagonal entries, so the 4 by 2 brush comes out as 8 by 4.
  t.matrix[0] = t.matrix[3] = 2;
  BlitRequest r;
  r.kind = OBJ_BRUSH;
  r.flags = BLIT_RERENDER;
  r.layer = l;
  r.bgpic = p_;
  r.transform = &t;
  r.x = 10, r.y = 10, r.width = 4, r.height = 2;
  clear();
  ASSERT_EQ(blit_object(vm_, r), ERR_NONE);
  EXPECT_TRUE(g_calls.empty()) << "nothing else happens";
  EXPECT_EQ(l->current->drawn_width, 8);
  EXPECT_EQ(l->current->drawn_height, 4);
  EXPECT_EQ(l->current->drawn_x, 10);
  ASSERT_NE(l->current->own_bitmap, nullptr);
  // The last pixel of the 8 by 4 result, so the brush fills all of it.
  EXPECT_EQ(pixel(l->current->own_bitmap, 7, 3), 0xFF0000u);
  EXPECT_EQ(l->base->drawn_width, 4) << "the base state stays as drawn";
  compose_all();
  // Pixel (7, 3) of the result, moved by the layer's position (10, 10), falls at (17, 13).
  EXPECT_EQ(shown(17, 13), 0xFF0000u) << "the current state is what is shown";
  // A re-render needs a transform; without one the request is refused.
  r.transform = nullptr;
  EXPECT_EQ(blit_object(vm_, r), ERR_WRONGUSAGE);
}

TEST_F(LayerList, SetContentBoundsRefreshesBothAreas)
{
  BrushRecord* b = brush(1, 4, 4, 0xFF0000);
  pmLayer* l = show(b, 10, 10);
  l->anchor_x = 0.5;
  clear();
  const LayerRect old{-1, 0, -1, 0};
  ASSERT_EQ(set_layer_content_bounds(vm_, l, &old, 30, 10, 8, 4, bitmap_new(8, 4, 0, nullptr), nullptr, nullptr, 0),
            ERR_NONE);
  // The position given is the anchor's. With anchor 0.5 and width 8 the left edge is 30 - 0.5 * 8
  // = 26. The vertical anchor stays at the top, so y remains 10.
  EXPECT_EQ(l->current->drawn_x, 26) << "the anchor's share of the new width";
  // From x 10 (old) to 26 + 8: min x 10, width max(4, 8) + 16.
  EXPECT_EQ(g_calls.at(0), "compose 0 " + rect(10, 10, 24, 4));
  clear();
  // The new bounds can still be set on a hidden layer, but nothing is composed for it.
  l->hidden = 1;
  set_layer_content_bounds(vm_, l, &old, 30, 10, 8, 4, nullptr, nullptr, nullptr, 0);
  EXPECT_TRUE(g_calls.empty()) << "a hidden layer is not refreshed";
}

}  // namespace
