/*
 * Builds the pictures and transition states that effect tests need, then drives an effect's step
 * function and copies the target after each step. A TransitionState holds bare pointers into
 * Pictures, Prepared or the target bitmap, so these must outlive it. Nothing here puts the old
 * picture on the target; a test that relies on it blits it there before run_effect.
 */
#include "fx_harness.h"

#include "pixel/bitmap/bitmap_pixels.h"
#include "base/mem.h"
#include "pixel/bitmap/bitmap_planes.h"

namespace fx_test {

namespace {

BitmapHandle* painted(int width, int height, uint32_t (*pixel)(int, int))
{
  BitmapHandle* b = bitmap_new(width, height, 0, nullptr);
  // The top byte is set to full alpha; origin masks it off again, so tests compare the 24 position
  // bits alone.
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) bitmap_write_pixel(b, x, y, 0xFF000000u | pixel(x, y), 0);
  return b;
}

}  // namespace

Pictures::Pictures(int w, int h, PictureKind kind)
    : width(w), height(h), fresh(painted(w, h, fresh_pixel)), old(painted(w, h, old_pixel)), mask(nullptr),
      alpha(nullptr)
{
  if (kind == MASKED) {
    mask = mask_new(fresh, w, h, 1, nullptr, 0);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        if ((x + y) % 2 == 0) bitmap_write_pixel(mask, x, y, MASKVISIBLE, 1);
  } else if (kind == WITH_ALPHA) {
    alpha = alpha_plane_new(w, h, 1, nullptr, 0);
    // The values cycle 0, 40, ... 240 and start again at column 7, so they stay within a byte.
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) alpha_fill_rect(alpha, x, y, 1, 1, static_cast<uint8_t>(40 * (x % 7)));
  }
}

Pictures::~Pictures()
{
  bitmap_free(fresh);
  bitmap_free(old);
  plane_free(mask);
  plane_free(alpha);
}

Prepared::Prepared(int w, int h, bool with_mask, bool with_alpha)
{
  layer.kind = OBJ_BRUSH;
  // All three pointers share one state, which is why the destructor frees it through current
  // alone.
  layer.base = layer.transformed = layer.current = layer_state_new(OBJ_BRUSH);
  LayerState* st = layer.current;
  st->drawn_width = st->width = w;
  st->drawn_height = st->height = h;
  st->prepared_bitmap = bitmap_new(w, h, 0, nullptr);
  if (with_mask) st->prepared_mask = mask_new(st->prepared_bitmap, w, h, 1, nullptr, 0);
  if (with_alpha) st->prepared_alpha = alpha_plane_new(w, h, 1, nullptr, 0);
}

Prepared::~Prepared() { layer_item_free(OBJ_BRUSH, layer.current); }

BitmapHandle* blank(int width, int height) { return bitmap_new(width, height, 0, nullptr); }

uint32_t origin(const BitmapHandle* bitmap, int x, int y) { return bitmap_read_pixel(bitmap, x, y, 0) & 0xFFFFFFu; }

// A null mask reads as a clear bit.
bool mask_bit(const BitmapHandle* mask, int x, int y) { return mask && bitmap_read_pixel(mask, x, y, 1); }

TransitionState state(const Pictures& p, const Prepared& prep)
{
  TransitionState t{};
  t.layer = const_cast<pmLayer*>(&prep.layer);
  t.mode = OBJ_LAYER;
  t.realtime = 1;
  t.async = 1;
  t.width = p.width;
  t.height = p.height;
  t.new_picture = p.fresh;
  t.old_picture = p.old;
  t.new_mask = p.mask;
  t.new_alpha = p.alpha;
  t.speed = t.speed_given = -1;
  t.parameter = FX_RANDOMPARAMETER;
  // Progress planes exist just where prep has the matching plane; the caller frees them with
  // release.
  if (prep.mask()) t.progress_mask = mask_new(prep.bitmap(), p.width, p.height, 1, nullptr, 0);
  if (prep.alpha()) t.progress_alpha = alpha_plane_new(p.width, p.height, 1, nullptr, 0);
  return t;
}

TransitionState display_state(const Pictures& p, BitmapHandle* target, int x, int y)
{
  TransitionState t{};
  t.mode = OBJ_BRUSH;
  t.target = target;
  t.x = x;
  t.y = y;
  t.width = p.width;
  t.height = p.height;
  // The display size comes from the target, not the pictures, so the effect's area may be a part
  // of a larger target.
  t.display_width = target->width;
  t.display_height = target->height;
  t.new_picture = p.fresh;
  t.old_picture = p.old;
  t.new_mask = p.mask;
  t.new_alpha = p.alpha;
  t.speed = t.speed_given = -1;
  t.parameter = FX_RANDOMPARAMETER;
  return t;
}

// Pictures and the prepared triple stay with their owners.
void release(TransitionState* t)
{
  plane_free(t->progress_mask);
  plane_free(t->progress_alpha);
  t->progress_mask = t->progress_alpha = nullptr;
}

std::vector<uint32_t> pixels_of(const BitmapHandle* b)
{
  std::vector<uint32_t> out;
  for (int y = 0; y < b->height; y++)
    for (int x = 0; x < b->width; x++) out.push_back(origin(b, x, y));
  return out;
}

ErrorCode run_effect(TransitionState* t, TransitionEffect effect, std::vector<std::vector<uint32_t>>* frames,
                     int limit)
{
  t->step = effect.step;
  t->release = effect.release;
  t->phase = FX_PHASE_SETUP;
  ErrorCode code = effect.step(t, nullptr);
  t->phase = FX_PHASE_STEP;
  const BitmapHandle* shown = t->realtime ? t->layer->current->prepared_bitmap : t->target;
  // A setup error skips the loop. The frame is copied even when its step fails or reports done, so
  // the finishing step counts as a frame. Reaching limit ends the run without an error.
  for (int done = 0, k = 0; !code && !done && k < limit; k++) {
    code = effect.step(t, &done);
    if (frames) frames->push_back(pixels_of(shown));
  }
  // Runs after errors too, and before private_data is freed, since the effect's release may still
  // need that data.
  if (t->release) t->release(t, 1);
  mem_free(t->private_data);
  t->private_data = nullptr;
  return code;
}

}  // namespace fx_test
