// The anim list below the commands: the orphan rule and copy-on-write
// against a fake layer system, the lock of a playing anim, ANIM layers
// handed to a fake layer system, and the sprite side of the builder over a
// fake sprite library and text objects.
#include <gtest/gtest.h>

#include <vector>

#include "base/mem.h"
#include "core/auxlib/vm_test_util.h"
#include "layers/anim_layers.h"
#include "layers/brush_store.h"
#include "layers/layer_list.h"
#include "layers/layer_use.h"
#include "media/anim/anim_create.h"
#include "media/anim/anim_frames.h"
#include "media/anim/anim_layer.h"
#include "media/anim/anim_objects.h"
#include "media/anim/anim_record.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_pixels.h"

namespace {

// A layer system of one list of shown anims.
std::vector<ObjectRef> g_layers;

// Only says whether some entry of g_layers equals the reference. The two out pointers are never
// written, and any kind other than OBJ_ANIM counts as not shown.
int fake_find(int kind, ObjectRef ref, const void*, BgPicRecord**, void**)
{
  if (kind != OBJ_ANIM) return 0;
  for (const ObjectRef& r : g_layers)
    if (object_ref_equal(r, ref)) return 1;
  return 0;
}

// Rewrites each matching entry to id 0 plus the record pointer, so those layers follow the record
// and no longer the id. The reference arrives by value, so overwriting an entry cannot disturb the
// comparisons after it. Returns 1 if anything was changed.
int fake_retarget(int kind, ObjectRef ref, void* record)
{
  int any = 0;
  if (kind != OBJ_ANIM) return 0;
  for (ObjectRef& r : g_layers)
    if (object_ref_equal(r, ref)) r = ObjectRef{0, record}, any = 1;
  return any;
}

const LayerUseOps kFakeLayers = {fake_find, fake_retarget};

uint32_t pixel(const BitmapHandle* b, int x = 0, int y = 0) { return bitmap_read_pixel(b, x, y, 0); }

// A memory anim of 2 x 1 frames, one colour each.
AnimRecord* make(int id, std::vector<uint32_t> colours)
{
  // The frame count comes from the colours: make(1, {0xFF0000, 0x00FF00}) gives frame 0 in red and
  // frame 1 in green, which lets a test tell by one pixel which frame it holds.
  const int n = static_cast<int>(colours.size());
  AnimFrameArrays f;
  EXPECT_TRUE(anim_frame_arrays_new(n, &f));
  for (int i = 0; i < n; i++) {
    f.bitmaps[i] = bitmap_new(2, 1, 0, nullptr);
    bitmap_fill_rect(f.bitmaps[i], 0, 0, 2, 1, colours[size_t(i)]);
  }
  ObjectRef ref{id, nullptr};
  AnimRecord* a = nullptr;
  // The arrays are handed to the new record and not freed here; the tests reach the same frames
  // through a->bitmaps afterwards.
  EXPECT_EQ(anim_add_record(&ref, 2, 1, f.raw_frames, f.bitmaps, f.masks, f.alphas, n, ANIM_NOCOLOR, 0, 0, 0, &a),
            ERR_NONE);
  // Every delay is filled in, so a test that wants a fixed one overwrites just that entry, as with
  // delays[1] = 40 further down.
  a->delays = static_cast<int32_t*>(mem_alloc(size_t(n) * sizeof(int32_t), 0));
  for (int i = 0; i < n; i++) a->delays[i] = ANIM_DELAY_FROM_READER;
  return a;
}

// Walks the whole list, so a freed anim that is still waiting for its purge is counted as well.
// The tests rely on this to see an orphan go away.
int count()
{
  int n = 0;
  for (AnimRecord* a = anim_first(); a; a = anim_next(a)) n++;
  return n;
}

class AnimStore : public vmtest::VmTest {
 protected:
  // g_layers is a global and keeps the entries of the test before, so it is emptied before the
  // fake layer system is installed.
  void SetUp() override
  {
    VmTest::SetUp();
    g_layers.clear();
    layer_use_install(&kFakeLayers);
  }
  // The layer operations, the object seam and the layer adder are set globally, so each is taken
  // out again; otherwise the next test would start with the fakes of this one. The anims and
  // brushes go first, while the fake layers are still installed.
  void TearDown() override
  {
    anim_shutdown(nullptr);
    brush_free_all(nullptr);
    layer_use_install(nullptr);
    anim_set_object_seam(nullptr);
    anim_layer_set_adder(nullptr);
    VmTest::TearDown();
  }
};

TEST_F(AnimStore, AnimsShownByLayersAreOrphanedAndPurged)
{
  AnimRecord* a = make(1, {0xFF0000, 0x00FF00});
  // Two layers show the same anim, so that one can be removed later while the other still keeps
  // the orphan alive.
  g_layers = {ObjectRef{1, nullptr}, ObjectRef{1, nullptr}};
  ASSERT_EQ(anim_free(nullptr, ObjectRef{1, nullptr}, 1), ERR_NONE);
  // A layer shows the anim, so freeing keeps the record: it is marked as freed, gives up its id
  // for the reference {0, a}, and the layers are moved to that same reference.
  EXPECT_EQ(a->freed, 1);
  EXPECT_TRUE(object_ref_equal(a->header.ref, (ObjectRef{0, a})));
  EXPECT_TRUE(object_ref_equal(g_layers[0], a->header.ref));
  AnimRecord* found = nullptr;
  // The orphan can no longer be found by its old id, and its handle is accepted only together with
  // LOOKUP_ORPHANS. The two refusals have different codes, one for an id and one for a handle.
  EXPECT_EQ(find_anim(nullptr, ObjectRef{1, nullptr}, &found, 0), ERR_FINDANIM);
  EXPECT_EQ(find_anim(nullptr, a->header.ref, &found, 0), ERR_FINDARRAY);
  ASSERT_EQ(find_anim(nullptr, a->header.ref, &found, LOOKUP_ORPHANS), ERR_NONE);
  // The layer commands change the frames of anims they show, freed or not.
  EXPECT_EQ(anim_modify_frames(nullptr, a->header.ref, 1, 0, 1), ERR_NONE);
  // Two frames plus the one added. The last argument of anim_modify_frames decides whether an
  // orphan may be changed: with 0 the same call is refused.
  EXPECT_EQ(a->frame_count, 3);
  EXPECT_EQ(anim_modify_frames(nullptr, a->header.ref, 1, 0, 0), ERR_FINDARRAY);
  // The id is free for a new anim; the orphan lives while a layer shows it.
  make(1, {0x0000FF});
  purge_freed_anims(nullptr);
  EXPECT_EQ(count(), 2);
  // One of the two layers is gone, but the other still shows the orphan, so the purge must keep it
  // and the count stays at 2.
  g_layers.pop_back();
  purge_freed_anims(nullptr);
  EXPECT_EQ(count(), 2);
  // With no layer left the purge drops the orphan, and only the new anim with id 1 remains.
  g_layers.clear();
  purge_freed_anims(nullptr);
  EXPECT_EQ(count(), 1);
  // Not shown: freed at once; not found: an error only when reported.
  EXPECT_EQ(anim_free(nullptr, ObjectRef{1, nullptr}, 1), ERR_NONE);
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(anim_free(nullptr, ObjectRef{1, nullptr}, 0), ERR_NONE);
  EXPECT_EQ(anim_free(nullptr, ObjectRef{1, nullptr}, 1), ERR_FINDANIM);
}

TEST_F(AnimStore, TheLayersPurgeFreesOrphansNoLayerShows)
{
  // The same rule as above, reached through purge_freed_objects and PURGE_ANIMS instead of a
  // direct call of purge_freed_anims.
  anim_layers_install();
  make(1, {0xFF0000});
  g_layers = {ObjectRef{1, nullptr}};
  ASSERT_EQ(anim_free(nullptr, ObjectRef{1, nullptr}, 1), ERR_NONE);
  purge_freed_objects(nullptr, PURGE_ANIMS);
  EXPECT_EQ(count(), 1);
  g_layers.clear();
  purge_freed_objects(nullptr, PURGE_ANIMS);
  EXPECT_EQ(count(), 0);
}

TEST_F(AnimStore, ModifyingAShownAnimGivesTheLayersACopy)
{
  // The change is made in the original record, which keeps its address and id and drops to one
  // frame. The layers are moved to a copy that still has both frames.
  AnimRecord* a = make(1, {0xFF0000, 0x00FF00});
  a->delays[1] = 40;
  g_layers = {ObjectRef{1, nullptr}};
  ASSERT_EQ(anim_modify_frames(nullptr, ObjectRef{1, nullptr}, -1, 0, 0), ERR_NONE);
  EXPECT_EQ(a->frame_count, 1);
  // A handle here shows that fake_retarget ran, as the entry was set up with an id and no handle.
  ASSERT_NE(g_layers[0].handle, nullptr);
  auto* copy = static_cast<AnimRecord*>(g_layers[0].handle);
  ASSERT_NE(copy, a);
  // The copy is born an orphan: it has no id of its own and lives only as long as a layer shows
  // it.
  EXPECT_EQ(copy->freed, 1);
  ASSERT_EQ(copy->frame_count, 2);
  EXPECT_EQ(pixel(copy->bitmaps[1]), 0x00FF00u);
  EXPECT_EQ(anim_frame_delay(copy, 1), 40);
  // The copy has its own bitmaps, so a later change to the original's frames cannot show up in the
  // layers.
  EXPECT_NE(copy->bitmaps[0], a->bitmaps[0]);
  // The lookup of a change without a copy leaves the layers as they are.
  AnimRecord* found = nullptr;
  // Pointing the layer back at the id leaves the first copy without a layer; it stays in the list
  // until the purge at the end.
  g_layers = {ObjectRef{1, nullptr}};
  ASSERT_EQ(find_anim(nullptr, ObjectRef{1, nullptr}, &found, LOOKUP_MODIFY | LOOKUP_NO_COPY), ERR_NONE);
  EXPECT_EQ(g_layers[0].id, 1);
  g_layers.clear();
  purge_freed_anims(nullptr);
  EXPECT_EQ(count(), 1);
}

TEST_F(AnimStore, APlayingAnimIsLocked)
{
  AnimRecord* a = make(1, {0xFF0000});
  // A use count above zero stands for a playing anim. Freeing and every lookup for a change are
  // refused, even when anim_free is told not to report a missing anim, while a plain lookup still
  // succeeds.
  a->use_count = 1;
  AnimRecord* found = nullptr;
  EXPECT_EQ(anim_free(nullptr, ObjectRef{1, nullptr}, 0), ERR_LOCKEDOBJ);
  EXPECT_EQ(find_anim(nullptr, ObjectRef{1, nullptr}, &found, LOOKUP_MODIFY), ERR_LOCKEDOBJ);
  EXPECT_EQ(anim_modify_frames(nullptr, ObjectRef{1, nullptr}, 1, 0, 0), ERR_LOCKEDOBJ);
  EXPECT_EQ(find_anim(nullptr, ObjectRef{1, nullptr}, &found, 0), ERR_NONE);
  // Unlocked again before TearDown shuts the anim list down.
  a->use_count = 0;
}

TEST_F(AnimStore, ScalingIsAllOrNothing)
{
  AnimRecord* a = make(1, {0xFF0000, 0x00FF00, 0x0000FF});
  BitmapHandle* first = a->bitmaps[0];
  ASSERT_EQ(anim_scale(a, 4, 3, 0), ERR_NONE);
  EXPECT_NE(a->bitmaps[0], first);
  EXPECT_EQ(a->source_width, 4);
  // The far corner of the last frame: 4 x 3 pixels end at (3, 2), so this checks that the scaled
  // frame is filled to its edge.
  EXPECT_EQ(pixel(a->bitmaps[2], 3, 2), 0x0000FFu);
  // A frame that cannot be scaled (one waiting as raw pixels) stops the
  // scale before any frame is replaced.
  BitmapHandle* kept = a->bitmaps[2];
  // The gap is in the last of three frames, so frames 0 and 1 come before the failure. That bitmap
  // 0 and the width are unchanged shows that nothing was replaced on the way.
  a->bitmaps[2] = nullptr;
  first = a->bitmaps[0];
  EXPECT_EQ(anim_scale(a, 8, 6, 0), ERR_LOADFRAME);
  EXPECT_EQ(a->bitmaps[0], first);
  EXPECT_EQ(a->width, 4);
  // Gives the bitmap back to the record, which would otherwise no longer refer to it.
  a->bitmaps[2] = kept;
}

// ---- ANIM layers ----

AnimLayerRequest g_added;
// The adder takes over the bitmap of the request: it frees it and clears the pointer, so the
// caller has nothing left to free.
ErrorCode fake_adder(VmState*, AnimLayerRequest* r, void** layer)
{
  g_added = *r;
  bitmap_free(r->bitmap);
  r->bitmap = nullptr;
  *layer = &g_added;
  return ERR_NONE;
}

TEST_F(AnimStore, AnimLayersTakeTheFrameTheyShow)
{
  AnimLayerRequest r;
  r.ref = ObjectRef{1, nullptr};
  r.bitmap = bitmap_new(2, 1, 0, nullptr);
  r.frame = AnimLayerFrame{1, 3, 70};
  void* layer = &r;
  // Without a layer system the frame is given back.
  EXPECT_EQ(add_anim_layer(nullptr, &r, &layer), ERR_UNIMPLCMD);
  EXPECT_EQ(r.bitmap, nullptr);
  EXPECT_EQ(layer, nullptr);
  anim_layer_set_adder(fake_adder);
  // The failed call has already consumed the first bitmap, so the request needs a new one.
  r.bitmap = bitmap_new(2, 1, 0, nullptr);
  ASSERT_EQ(add_anim_layer(nullptr, &r, &layer), ERR_NONE);
  EXPECT_EQ(layer, &g_added);
  EXPECT_EQ(g_added.frame.frame, 1);
  EXPECT_EQ(g_added.frame.delay, 70);
  // What an ANIM layer draws: the live frame of a memory anim, even freed.
  AnimRecord* a = make(1, {0xFF0000, 0x00FF00});
  g_layers = {ObjectRef{1, nullptr}};
  ASSERT_EQ(anim_free(nullptr, ObjectRef{1, nullptr}, 1), ERR_NONE);
  const BitmapHandle *b = nullptr, *m = nullptr, *al = nullptr;
  int w = 0, h = 0;
  ASSERT_EQ(anim_layer_source(nullptr, a->header.ref, 1, &b, &m, &al, &w, &h), ERR_NONE);
  // The same pointer, not a copy: the frame still belongs to the anim and must not be freed by
  // whoever draws it.
  EXPECT_EQ(b, a->bitmaps[1]);
  EXPECT_EQ(w, 2);
  // Frames count from 0, so an anim of two frames has 0 and 1, and 2 is out of range.
  EXPECT_EQ(anim_layer_source(nullptr, a->header.ref, 2, &b, &m, &al, &w, &h), ERR_ANIMFRAME);
}

// ---- Sprites and text objects ----

struct SpriteCall {
  int calls = 0;
  ObjectRef ref{0, nullptr};
  int width = 0, height = 0, count = 0, sources = 0;
  bool reader = false, arrays = false;
  uint32_t colours[4] = {};
} g_sprite;

// Lent to the builder by the fake sources. The test makes them and frees them at its end, so the
// builder may only copy them.
BitmapHandle* g_source_frames[2];
BitmapHandle* const g_no_planes[2] = {nullptr, nullptr};

ErrorCode add_sprite(VmState*, ObjectRef* ref, int width, int height, AnimReader* reader, uint32_t** raw,
                     BitmapHandle** bitmaps, BitmapHandle** masks, BitmapHandle** alphas, int count, uint32_t,
                     const ObjectRef*, int source_count)
{
  g_sprite.calls++;
  g_sprite.ref = *ref;
  g_sprite.width = width;
  g_sprite.height = height;
  g_sprite.count = count;
  g_sprite.sources = source_count;
  g_sprite.reader = reader != nullptr;
  g_sprite.arrays = bitmaps != nullptr;
  // The members are in another order than the parameters: raw comes first in the call and last
  // here.
  AnimFrameArrays f{bitmaps, masks, alphas, raw};
  // Without arrays nothing is read, and the limit of 4 is the size of colours.
  for (int i = 0; bitmaps && i < count && i < 4; i++) g_sprite.colours[i] = pixel(bitmaps[i]);
  // The arrays passed in belong to the sprite library, so this fake has to free them. A composed
  // sprite comes without arrays, and then the count must be 0.
  anim_frame_arrays_free(&f, bitmaps ? count : 0, nullptr);
  return ERR_NONE;
}

// Sprite 1: two 2 x 1 frames; 2: composed of sprites; 3: a 3 x 3 frame.
ErrorCode sprite_frames(VmState*, ObjectRef ref, AnimFrameSource* out)
{
  // Each sprite serves one case: 1 can be used, 2 has a fitting size and fails only for being
  // composed itself, 3 fails for its size. Other ids and handles are not found.
  if (ref.handle || ref.id < 1 || ref.id > 3) return ERR_FINDSPRITE;
  *out = AnimFrameSource{ref.id == 3 ? 3 : 2, ref.id == 3 ? 3 : 1, ref.id == 1 ? 2 : 1, g_source_frames, g_no_planes,
                         g_no_planes, ref.id == 2};
  return ERR_NONE;
}

// Offers one frame, taken from the second source bitmap, so a sprite made from a text object must
// come out green.
ErrorCode text_frames(VmState*, ObjectRef, AnimFrameSource* out)
{
  *out = AnimFrameSource{2, 1, 1, g_source_frames + 1, g_no_planes, g_no_planes, 0};
  return ERR_NONE;
}

const AnimObjectSeam kSeam = {add_sprite, sprite_frames, nullptr, text_frames};

TEST_F(AnimStore, SpritesOverTheirSeam)
{
  for (int i = 0; i < 2; i++) {
    g_source_frames[i] = bitmap_new(2, 1, 0, nullptr);
    bitmap_fill_rect(g_source_frames[i], 0, 0, 2, 1, i ? 0x00FF00 : 0xFF0000);
  }
  ObjectRef target{7, nullptr};
  ObjectRef source{1, nullptr};
  // One request serves the whole test; each section changes only the fields it needs, so the
  // target and its kind carry over.
  AnimCreateRequest r;
  r.target = &target;
  r.source = &source;
  r.target_kind = OBJ_SPRITE;
  r.source_kind = OBJ_TEXTOBJECT;
  // Not built yet: no sprite, no text object.
  EXPECT_EQ(create_anim(nullptr, &r, nullptr), ERR_UNIMPLCMD);
  anim_set_object_seam(&kSeam);
  ASSERT_EQ(create_anim(nullptr, &r, nullptr), ERR_NONE);
  EXPECT_EQ(g_sprite.count, 1);
  EXPECT_EQ(g_sprite.colours[0], 0x00FF00u);
  r.arg_mode = 4;
  EXPECT_EQ(create_anim(nullptr, &r, nullptr), ERR_TOOMANYARGS);

  // From an anim: copies of its frames.
  make(3, {0x0000FF, 0xFFFFFF});
  ObjectRef anim{3, nullptr};
  r.source = &anim;
  r.source_kind = OBJ_ANIM;
  // An anim as source accepts 3 here and refuses 4.
  r.arg_mode = 3;
  ASSERT_EQ(create_anim(nullptr, &r, nullptr), ERR_NONE);
  EXPECT_EQ(g_sprite.count, 2);
  EXPECT_EQ(g_sprite.colours[1], 0xFFFFFFu);
  EXPECT_FALSE(g_sprite.reader);
  r.arg_mode = 4;
  EXPECT_EQ(create_anim(nullptr, &r, nullptr), ERR_TOOMANYARGS);

  // From a brush cut into a grid.
  ObjectRef brush{5, nullptr};
  BrushCreateOptions o;
  o.colour = 0x123456;
  ASSERT_EQ(brush_create(nullptr, &brush, 4, 1, o), ERR_NONE);
  r.source = &brush;
  r.source_kind = OBJ_BRUSH;
  r.arg_mode = ANIM_GRID;
  // The brush is 4 x 1, so cells of 2 x 1 with two to a row cover it exactly: frame 0 starts at x
  // = 0 and frame 1 at x = 2.
  r.frame_width = 2, r.frame_height = 1, r.frame_count = 2, r.frames_per_row = 2;
  ASSERT_EQ(create_anim(nullptr, &r, nullptr), ERR_NONE);
  EXPECT_EQ(g_sprite.count, 2);
  EXPECT_EQ(g_sprite.colours[1], 0x123456u);

  // Composed of sprites named by the script's arguments from 3 on.
  const struct {
    std::vector<vmtest::Arg> args;
    ErrorCode want;
    // The frames of all sources added up: sprite 1 has two frames, so naming it twice gives 4 and
    // naming it once gives 2.
    int frames;
  } cases[] = {
      {{vmtest::Arg::num(7), vmtest::Arg::num(32), vmtest::Arg::num(1), vmtest::Arg::num(1)}, ERR_NONE, 4},
      {{vmtest::Arg::num(7), vmtest::Arg::num(32), vmtest::Arg::num(1)}, ERR_NONE, 2},
      {{vmtest::Arg::num(7), vmtest::Arg::num(32)}, ERR_WRONGUSAGE, 0},
      {{vmtest::Arg::num(7), vmtest::Arg::num(32), vmtest::Arg::num(1), vmtest::Arg::num(2)}, ERR_SPRITELINK, 0},
      {{vmtest::Arg::num(7), vmtest::Arg::num(32), vmtest::Arg::num(1), vmtest::Arg::num(3)}, ERR_WRONGSPRITESIZE, 0},
      {{vmtest::Arg::num(7), vmtest::Arg::num(32), vmtest::Arg::num(9)}, ERR_FINDSPRITE, 0},
  };
  for (const auto& c : cases) {
    // Cleared for every case, so that the values checked below cannot come from the case before.
    g_sprite = SpriteCall{};
    ErrorCode code = ERR_NONE;
    // The builder reads the source ids from the script's stack, so it has to run inside a VM call.
    // Its result is carried out through code, because the function itself returns no values to the
    // script.
    ASSERT_EQ(run(
                  [&](VmState* s) {
                    AnimCreateRequest q;
                    q.target = &target;
                    q.target_kind = OBJ_SPRITE;
                    q.source_kind = OBJ_SPRITE;
                    q.arg_mode = vm_get_top(s);
                    code = create_anim(s, &q, nullptr);
                    return 0;
                  },
                  c.args),
              ERR_NONE);
    EXPECT_EQ(code, c.want) << c.args.size();
    if (c.want) continue;
    EXPECT_EQ(g_sprite.count, c.frames);
    // The first two arguments are not sources: four arguments name two sprites, three name one.
    EXPECT_EQ(g_sprite.sources, static_cast<int>(c.args.size()) - 2);
    EXPECT_FALSE(g_sprite.arrays);  // it refers to its sources' frames
  }
  for (BitmapHandle* b : g_source_frames) bitmap_free(b);
}

}  // namespace
