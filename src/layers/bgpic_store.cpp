/*
 * Keeps the list of background pictures and the pixels of each as three triples of bitmap, mask
 * and alpha: master (the source), logical (the script's size) and current (the display's size).
 * The triples share handles until a size differs, so releases compare handles first. A record
 * enters the list with its bitmap, or with only a picture that bgpics_realize turns into one
 * later. New sizes are made from the master or the vector picture, then installed over the old
 * ones. A freed picture that a display or layer still needs stays as an orphan until
 * bgpic_free_orphans finds it unused.
 */
#include "layers/bgpic_store.h"

#include <cstring>

#include "base/mem.h"
#include "core/error/error.h"
#include "core/events/buttons.h"
#include "core/objects/object_data.h"
#include "display/display_client.h"
#include "display/display_dispatch.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "layers/compositor.h"
#include "layers/layer_transform.h"
#include "layers/layer_use.h"
#include "layers/output_select.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/bitmap/bitmap_triple.h"
#include "pixel/bitmap/picture.h"
#include "pixel/geometry/resolve_keep_aspect.h"

// bgpic_free_all casts this head straight to a BgPicRecord, so the header has to stay the record's
// first member.
ObjectHeader* bgpic_list = nullptr;

namespace {

// Called first in bgpic_free_contents, while the picture's bitmaps still exist; null until
// bgpic_set_layer_release sets it.
BgPicLayerRelease g_layer_release = nullptr;

// The buttons know the picture's id and size (for their special positions).
void sync_buttons(BgPicRecord* p)
{
  // A picture under an automatic handle reports id 0. These are copies, so this has to run again
  // whenever the reference or the logical size changes.
  p->buttons.bgpic_id = p->header.ref.handle ? 0 : p->header.ref.id;
  p->buttons.width = p->width;
  p->buttons.height = p->height;
}

// Points all three triples at the same handles. Nothing is released here: the caller must have
// freed or moved the old ones.
void set_master(BgPicRecord* p, BitmapHandle* bitmap, BitmapHandle* mask, BitmapHandle* alpha)
{
  p->cur_bitmap = p->logical_bitmap = p->master_bitmap = bitmap;
  p->cur_mask = p->logical_mask = p->master_mask = mask;
  p->cur_alpha = p->logical_alpha = p->master_alpha = alpha;
}

void set_sizes(BgPicRecord* p, int width, int height)
{
  p->cur_width = p->width = p->master_width = width;
  p->cur_height = p->height = p->master_height = height;
}

// Releases each handle of a triple that is not one of the keeper triples'.
void release_unless(BitmapHandle* bitmap, BitmapHandle* mask, BitmapHandle* alpha, const BgPicRecord* p,
                    bool or_logical)
{
  // Null counts as kept. The current triple is checked against master and logical, the logical one
  // only against master. So current has to be released first, while the logical handles it may
  // share are still there to compare with.
  auto kept = [&](const BitmapHandle* h, const BitmapHandle* master, const BitmapHandle* logical) {
    return !h || h == master || (or_logical && h == logical);
  };
  if (!kept(bitmap, p->master_bitmap, p->logical_bitmap)) bitmap_free(bitmap);
  if (!kept(mask, p->master_mask, p->logical_mask)) plane_free(mask);
  if (!kept(alpha, p->master_alpha, p->logical_alpha)) plane_free(alpha);
}

bool current_is_own(const BgPicRecord* p)
{
  // Ownership is judged by the bitmap alone, so a mask and alpha must change together with their
  // bitmap.
  return p->cur_bitmap != p->master_bitmap && p->cur_bitmap != p->logical_bitmap;
}

// Colour, gradient or texture over the whole bitmap.
ErrorCode fill_bitmap(VmState* s, FillStyle* fill, BitmapHandle* bitmap, int width, int height)
{
  BackfillTail& t = fill->tail.backfill;
  switch (fill->fill_type) {
    case FILLGRADIENT:
      bitmap_draw_gradient(bitmap, 0, 0, width, height, &fill->gradient);
      return ERR_NONE;
    case FILLTEXTURE:
      // The brush is copied once and the copy stays in the fill, so later fills at other sizes no
      // longer look the brush up. Whoever owns the fill has to free the copy.
      if (!t.texture_cache) {
        BrushRecord* brush = nullptr;
        if (ErrorCode code = brush_find(s, fill->texture, &brush, 0)) return code;
        if (!brush->bitmap) break;  // declared, not realized yet: the colour stands in
        BitmapHandle *copy = nullptr, *no_mask = nullptr, *no_alpha = nullptr;
        ErrorCode code = bitmap_copy_convert(brush->bitmap, nullptr, nullptr, 0, 0, brush->width, brush->height, 0,
                                             nullptr, nullptr, &copy, &no_mask, &no_alpha);
        if (code) return code;
        t.texture_cache = copy;
        t.cache_width = brush->width;
        t.cache_height = brush->height;
      }
      bitmap_tile(bitmap, 0, 0, width, height, t.texture_cache, t.texture_x, t.texture_y, t.cache_width,
                  t.cache_height, 0, 0);
      return ERR_NONE;
    default: break;
  }
  // Reached for a plain colour and for a texture whose brush has no bitmap yet. The top byte is
  // forced on, so 0x102030 is filled as 0xFF102030.
  bitmap_fill_rect(bitmap, 0, 0, width, height, 0xFF000000u | fill->form_flags);
  return ERR_NONE;
}

// A new bitmap of the fill with the picture (when given) drawn over it
// through its alpha plane, else its mask; the picture's handles are
// released whatever happens.
ErrorCode compose_over_fill(VmState* s, FillStyle* fill, int width, int height, BitmapHandle* picture,
                            BitmapHandle* mask, BitmapHandle* alpha, BitmapHandle** out)
{
  // Takes the picture's handles before anything can fail, so the early returns release them too.
  OwnedTriple source;
  source.bitmap = picture, source.mask = mask, source.alpha = alpha;
  BitmapHandle* b = bitmap_new(width, height, 0, nullptr);
  if (!b) return ERR_BITMAP;
  if (ErrorCode code = fill_bitmap(s, fill, b, width, height)) {
    bitmap_free(b);
    return code;
  }
  if (alpha)
    bitmap_alpha_blit(picture, 0, 0, b, 0, 0, width, height, alpha);
  else if (mask)
    bitmap_blit_masked(picture, 0, 0, b, 0, 0, width, height, mask);
  else if (picture)
    bitmap_blit(picture, 0, 0, b, 0, 0, width, height);
  *out = b;
  return ERR_NONE;
}

// A copy of a triple of the given size into new handles.
ErrorCode copy_triple(const BitmapHandle* bitmap, const BitmapHandle* mask, const BitmapHandle* alpha, int width,
                      int height, OwnedTriple* out)
{
  return bitmap_copy_convert(bitmap, mask, alpha, 0, 0, width, height, 0, nullptr, nullptr, &out->bitmap, &out->mask,
                             &out->alpha);
}

void unlink(BgPicRecord* p) { object_list_unlink(&bgpic_list, &p->header); }

// In use when freed: the pixels stay under an automatic handle, the id is free.
void orphan(BgPicRecord* p)
{
  p->header.ref = ObjectRef{0, p};
  // Hides the record from bgpic_find unless LOOKUP_ORPHANS is given, and lets bgpic_free_orphans
  // collect it. The record stays in the list.
  p->orphaned = 1;
  sync_buttons(p);
}

}  // namespace

void bgpic_store_register()
{
  // The flag is set only on success, so a failed registration is tried again at the next call.
  static bool registered = false;
  if (!registered) registered = register_object_list(&bgpic_list) == ERR_NONE;
}

// On success the record owns the picture, bitmap, palette, planes and the fill's texture copy; on
// failure the caller still does. All three triples start out sharing the given handles at the
// given size.
ErrorCode bgpic_add_record(ObjectRef* ref, int image_type, int width, int height, int modulo, PictureHandle* picture,
                           BitmapHandle* bitmap, uint32_t* palette, uint32_t transparent_color, BitmapHandle* mask,
                           BitmapHandle* alpha, const FillStyle* fill, BgPicRecord** out)
{
  auto* p = static_cast<BgPicRecord*>(mem_alloc(sizeof(BgPicRecord), 1));
  if (!p) return ERR_MEM;
  // An automatic handle is the record's own address, written back through ref so that the caller
  // learns it.
  if (is_automatic_request(*ref)) *ref = ObjectRef{0, p};
  p->header.type = OBJ_BGPIC;
  p->header.ref = *ref;
  list_init(&p->layers);
  set_master(p, bitmap, mask, alpha);
  set_sizes(p, width, height);
  p->source_modulo = modulo;
  p->picture = picture;
  p->palette = palette;
  p->transparent_color = transparent_color;
  p->image_type = image_type;
  if (fill) p->fill = *fill;
  sync_buttons(p);
  object_list_append(&bgpic_list, &p->header);
  if (out) *out = p;
  return ERR_NONE;
}

ErrorCode bgpic_create_plain(ObjectRef* ref, int width, int height, uint32_t colour, BgPicRecord** out)
{
  BitmapHandle* b = bitmap_new(width, height, 0, nullptr);
  if (!b) return ERR_BITMAP;
  bitmap_fill_rect(b, 0, 0, width, height, 0xFF000000u | colour);
  FillStyle fill{};
  fill.fill_type = FILLCOLOR;
  fill.form_flags = colour;
  gradient_defaults(&fill.gradient, 0);
  // Marks a picture that is nothing but its fill, so bgpic_resize_for_display can draw it anew
  // instead of scaling its pixels.
  fill.tail.backfill.generated = 1;
  ErrorCode code = bgpic_add_record(ref, IMAGETYPE_RASTER, width, height, width, nullptr, b, nullptr, NOTRANSPARENCY,
                                    nullptr, nullptr, &fill, out);
  // A failed bgpic_add_record has taken nothing over, so the bitmap is still ours.
  if (code) bitmap_free(b);
  return code;
}

// Without pixels the result is the bare fill. alpha works both ways: the plane passed in is taken
// over, and handed back only when the picture is returned unfilled.
ErrorCode bgpic_bitmap_with_fill(VmState* s, const uint32_t* pixels, FillStyle* fill, uint32_t transparent_color,
                                 int width, int height, int modulo, BitmapHandle** out_bitmap,
                                 BitmapHandle** out_mask, BitmapHandle** alpha)
{
  BitmapHandle *picture = nullptr, *mask = nullptr;
  BitmapHandle* plane = *alpha;
  *alpha = nullptr;
  if (pixels) {
    ErrorCode code = bitmap_from_pixels(pixels, static_cast<int32_t>(transparent_color), width, height, modulo, 0, 1,
                                        nullptr, &picture, &mask, nullptr);
    if (code) {
      plane_free(plane);
      return code;
    }
    // Without transparency the picture would cover the fill completely, so it is returned as it
    // is, as it also is when no fill is wanted.
    if (fill->fill_type == FILLNONE || (!mask && !plane)) {
      *out_bitmap = picture;
      *out_mask = mask;
      *alpha = plane;
      return ERR_NONE;
    }
  }
  ErrorCode code = compose_over_fill(s, fill, width, height, picture, mask, plane, out_bitmap);
  // The transparent parts are now part of the opaque result, so it has neither mask nor alpha.
  if (!code) *out_mask = nullptr;
  return code;
}

ErrorCode bgpics_realize(VmState* s)
{
  for (BgPicRecord* p = bgpic_first(); p; p = bgpic_next(p)) {
    // A picture without a bitmap is one declared while preloading. A realized raster picture has
    // only the bitmap, a vector one has both, and both are skipped.
    if (!p->picture || p->master_bitmap) continue;
    BitmapHandle *bitmap = nullptr, *mask = nullptr, *alpha = p->master_alpha;
    // The alpha plane is about to be taken over by bgpic_bitmap_with_fill, which releases it on
    // failure. Clearing the triples first keeps the record from pointing at a freed plane.
    set_master(p, nullptr, nullptr, nullptr);
    ErrorCode code = bgpic_bitmap_with_fill(s, picture_pixels(static_cast<PictureHandle*>(p->picture)), &p->fill, p->transparent_color,
                                            p->master_width, p->master_height, p->source_modulo, &bitmap, &mask,
                                            &alpha);
    if (code) return code;
    set_master(p, bitmap, mask, alpha);
    set_sizes(p, p->master_width, p->master_height);
    p->proxy_kind = p->proxy_frame = p->proxy_drawn = 0;
    p->proxy_target = nullptr;
    // A raster picture has given its pixels; a vector one is rendered again
    // at every new size, whether it was loaded now or declared.
    if (p->image_type != IMAGETYPE_VECTOR) {
      picture_unref(static_cast<PictureHandle*>(p->picture));
      p->picture = nullptr;
    }
    sync_buttons(p);
  }
  return ERR_NONE;
}

// With LOOKUP_MODIFY a locked picture is refused, and layers that use the picture are first given
// a copy unless LOOKUP_NO_COPY is set, so the caller may then change the record it gets.
ErrorCode bgpic_find(VmState* s, ObjectRef ref, BgPicRecord** out, int flags)
{
  for (BgPicRecord* p = bgpic_first(); p; p = bgpic_next(p)) {
    if (!object_ref_equal(p->header.ref, ref)) continue;
    if (!(flags & LOOKUP_ORPHANS) && p->orphaned) continue;
    if (flags & LOOKUP_MODIFY) {
      if (p->lock_count) return ERR_LOCKEDOBJ;
      if (!(flags & LOOKUP_NO_COPY)) {
        void* copy = nullptr;
        if (ErrorCode code = layers_copy_on_write(s, OBJ_BGPICPART, ref, bgpic_copy_for_layers, p, &copy)) return code;
        // The copy serves only the layers. As an orphan it is freed once nothing uses it any more.
        if (copy) static_cast<BgPicRecord*>(copy)->orphaned = 1;
      }
    }
    *out = p;
    return ERR_NONE;
  }
  return object_not_found(ref, ERR_FINDBGPIC);
}

bool bgpic_is_drawing_target(ObjectRef ref)
{
  const OutputState* o = output_current();
  const BgPicRecord* p = o->current_bgpic;
  if (!p) return false;
  const int kind = o->device.kind;
  // While a selection of the picture is the output, the device kind names the selection, so the
  // picture's proxy_kind has to tell that it belongs to a background picture.
  if (output_kind_is_selection(kind)) return p->proxy_kind == OBJ_BGPIC && object_ref_equal(p->header.ref, ref);
  return kind == OBJ_BGPIC && object_ref_equal(p->header.ref, ref);
}

// Compares records, not ids, so it also holds for an orphan whose id has already been given up.
bool bgpic_shown(const BgPicRecord* record)
{
  for (DisplayRecord* d = display_first(); d; d = display_next(d))
    if (d->output.bgpic == record) return true;
  return false;
}

// Frees the picture or, when a display or layer still needs it, turns it into an orphan. With
// strict 0 an unknown id counts as success; a locked picture is an error either way. No copy is
// made for the layers, because they can go on using this very record.
ErrorCode bgpic_free(VmState* s, ObjectRef ref, int strict)
{
  if (bgpic_is_drawing_target(ref)) return ERR_MODIFYABGPIC;
  BgPicRecord* p = nullptr;
  if (ErrorCode code = bgpic_find(s, ref, &p, LOOKUP_MODIFY | LOOKUP_NO_COPY))
    return strict || code == ERR_LOCKEDOBJ ? code : ERR_NONE;
  const bool shown = bgpic_shown(p);
  // Worked out apart from shown, as the layers have to be pointed at the record even when a
  // display shows it too.
  const bool used = retarget_layers_of(OBJ_BGPICPART, ref, p) != 0;
  if (!shown && !used) {
    bgpic_free_record(s, p);
    return ERR_NONE;
  }
  orphan(p);
  return ERR_NONE;
}

void bgpic_set_layer_release(BgPicLayerRelease release) { g_layer_release = release; }

// Empties the record but neither unlinks nor frees it. purge is only handed to the layer release:
// 1 when a single picture goes, 0 when all go.
void bgpic_free_contents(VmState* s, BgPicRecord* p, int purge)
{
  if (g_layer_release) g_layer_release(s, p, purge);
  picture_unref(static_cast<PictureHandle*>(p->picture));
  p->picture = nullptr;
  // Has to come before the master is freed, since the derived handles are told apart by comparing
  // them with the master's.
  bgpic_free_derived(p);
  bitmap_free(p->master_bitmap);
  plane_free(p->master_mask);
  plane_free(p->master_alpha);
  set_master(p, nullptr, nullptr, nullptr);
  mem_free(p->palette);
  p->palette = nullptr;
  bitmap_free(p->fill.tail.backfill.texture_cache);
  p->fill.tail.backfill.texture_cache = nullptr;
  bgpic_buttons_free(s, &p->buttons);
  // The object data can only be freed with a VM state, so without one it is left alone.
  if (s) objdata_free_all(s, &p->header.data);
}

void bgpic_free_record(VmState* s, BgPicRecord* record)
{
  // Unlinked first, because releasing the layers can start a walk of this list, which must not
  // meet a half-freed record.
  unlink(record);
  bgpic_free_contents(s, record, 1);
  mem_free(record);
}

void bgpic_free_orphans(VmState* s)
{
  // Freeing a picture frees its layers, whose purge asks for this again: a
  // nested walk could free the record this one goes on with. It only asks
  // for one more round of the outer walk instead.
  static bool walking = false, again = false;
  if (walking) {
    again = true;
    return;
  }
  walking = true;
  do {
    // Cleared before each round, so a request that comes in during the walk leads to exactly one
    // more round.
    again = false;
    BgPicRecord* p = bgpic_first();
    while (p) {
      // Fetched before p may be freed.
      BgPicRecord* next = bgpic_next(p);
      if (p->orphaned && !bgpic_shown(p) &&
          !find_layer_using(OBJ_BGPICPART, p->header.ref, nullptr, nullptr, nullptr))
        bgpic_free_record(s, p);
      p = next;
    }
  } while (again);
  walking = false;
}

// Takes the head anew each time instead of keeping a next pointer, and unlinks it before the
// layers are released. Displays, layers and locks are not asked.
void bgpic_free_all(VmState* s)
{
  while (bgpic_list) {
    auto* p = reinterpret_cast<BgPicRecord*>(bgpic_list);
    unlink(p);
    bgpic_free_contents(s, p, 0);
    mem_free(p);
  }
}

// Copies only the triples that have handles of their own and rebuilds the same sharing in the new
// record. With a 640x480 master and a 320x240 logical size that is also the current one, two
// triples are copied and current points at the new logical one.
ErrorCode bgpic_copy(VmState* s, const BgPicRecord* src, ObjectRef* ref, BgPicRecord** out)
{
  OwnedTriple master, logical, current;
  ErrorCode code = copy_triple(src->master_bitmap, src->master_mask, src->master_alpha, src->master_width,
                               src->master_height, &master);
  const bool own_logical = src->logical_bitmap != src->master_bitmap;
  const bool own_current = current_is_own(src);
  if (!code && own_logical)
    code = copy_triple(src->logical_bitmap, src->logical_mask, src->logical_alpha, src->width, src->height, &logical);
  if (!code && own_current)
    code = copy_triple(src->cur_bitmap, src->cur_mask, src->cur_alpha, src->cur_width, src->cur_height, &current);
  if (code) return code;
  uint32_t* palette = nullptr;
  if (src->palette) {
    if (!(palette = static_cast<uint32_t*>(mem_alloc(256 * sizeof(uint32_t), 0)))) return ERR_MEM;
    // Copies 256 entries whatever the picture uses, so a record's palette must be that long.
    std::memcpy(palette, src->palette, 256 * sizeof(uint32_t));
  }
  FillStyle fill = src->fill;
  OwnedTriple texture;
  const BackfillTail& t = src->fill.tail.backfill;
  // The fill was copied by value; left in place, this pointer would make both records free the
  // same texture. The new record gets its own copy below.
  fill.tail.backfill.texture_cache = nullptr;
  if (src->fill.fill_type == FILLTEXTURE && t.texture_cache) {
    if ((code = copy_triple(t.texture_cache, nullptr, nullptr, t.cache_width, t.cache_height, &texture))) {
      mem_free(palette);
      return code;
    }
  }
  ObjectDataEntry* data = nullptr;
  // From here the palette and the object data have to be freed by hand on failure; the triples
  // release themselves.
  if (s && src->header.data && (code = objdata_copy(s, src->header.data, &data))) {
    mem_free(palette);
    return code;
  }
  BgPicRecord* p = nullptr;
  code = bgpic_add_record(ref, src->image_type, src->master_width, src->master_height, src->master_width,
                          static_cast<PictureHandle*>(src->picture), master.bitmap, palette, src->transparent_color,
                          master.mask, master.alpha, &fill, &p);
  if (code) {
    mem_free(palette);
    if (s) objdata_free_all(s, &data);
    return code;
  }
  master.bitmap = master.mask = master.alpha = nullptr;  // the record has them
  p->fill.tail.backfill.texture_cache = texture.bitmap;
  texture.bitmap = nullptr;
  // The picture is shared, not copied, and each record drops a reference when freed, so the new
  // one needs its own.
  picture_ref(static_cast<PictureHandle*>(p->picture));
  p->header.data = data;
  p->loader = src->loader;
  // bgpic_add_record has set every size to the master's, so a separate logical size is put back
  // here.
  if (own_logical) {
    logical.give(&p->logical_bitmap, &p->logical_mask, &p->logical_alpha);
    p->width = src->width;
    p->height = src->height;
  }
  if (own_current) {
    current.give(&p->cur_bitmap, &p->cur_mask, &p->cur_alpha);
  } else if (src->cur_bitmap == src->logical_bitmap) {
    p->cur_bitmap = p->logical_bitmap, p->cur_mask = p->logical_mask, p->cur_alpha = p->logical_alpha;
  }
  p->cur_width = src->cur_width;
  p->cur_height = src->cur_height;
  // Again, because the logical size may have changed since the record was added.
  sync_buttons(p);
  if (out) *out = p;
  return ERR_NONE;
}

// The copier handed to layers_copy_on_write. The copy gets an automatic handle, so it takes no
// script id, and *copy is untouched on failure.
ErrorCode bgpic_copy_for_layers(VmState* s, void* record, void** copy)
{
  ObjectRef ref = automatic_ref();
  BgPicRecord* p = nullptr;
  ErrorCode code = bgpic_copy(s, static_cast<BgPicRecord*>(record), &ref, &p);
  if (!code) *copy = p;
  return code;
}

// Makes a new triple of the given size for the caller to own and leaves the record as it is. It
// starts from the master or the vector picture, so repeated resizes do not add up their losses.
ErrorCode bgpic_render_scaled(VmState* s, BgPicRecord* p, int width, int height, int smooth, BitmapHandle** out_bitmap,
                              BitmapHandle** out_mask, BitmapHandle** out_alpha)
{
  *out_bitmap = *out_mask = *out_alpha = nullptr;
  if (p->image_type != IMAGETYPE_VECTOR) {
    ErrorCode code = bitmap_resize(p->master_bitmap, p->master_mask, p->master_alpha, 0, 0, nullptr, p->master_width,
                                   p->master_height, width, height, smooth, 0, out_bitmap, out_mask, out_alpha);
    // No bitmap counts as a failure, so callers can install the result without checking it.
    if (!code && !*out_bitmap) code = ERR_BITMAP;
    return code;
  }
  if (!p->picture) {
    BitmapHandle* none = nullptr;
    return bgpic_bitmap_with_fill(s, nullptr, &p->fill, NOTRANSPARENCY, width, height, width, out_bitmap, out_mask,
                                  &none);
  }
  auto* picture = static_cast<PictureHandle*>(p->picture);
  int pw = 0, ph = 0;
  picture_get_size(picture, &pw, &ph);
  // Guards the divisions below against a picture without a size.
  if (pw < 1 || ph < 1) return ERR_BADDIMENSIONS;
  // A plain scale without rotation: a 200x100 picture at 400x300 gives the factors 2.0 and 3.0.
  const double m[4] = {double(width) / pw, 0, 0, double(height) / ph};
  OwnedTriple r;
  ErrorCode code = picture_render_transformed(picture, m, 0, 0, width, height, &r.bitmap, &r.mask, &r.alpha);
  if (code) return code;
  if (p->fill.fill_type == FILLNONE || (!r.mask && !r.alpha)) {
    r.give(out_bitmap, out_mask, out_alpha);
    return ERR_NONE;
  }
  BitmapHandle *b = nullptr, *mask = nullptr, *alpha = nullptr;
  // compose_over_fill releases what it is given, so r has to let go first. The result is opaque,
  // and the mask and alpha outputs stay null.
  r.give(&b, &mask, &alpha);
  return compose_over_fill(s, &p->fill, width, height, b, mask, alpha, out_bitmap);
}

// Brings the record back to its master, in handles and sizes. The buttons are not told, so a
// caller that keeps the record has to call sync_buttons.
void bgpic_free_derived(BgPicRecord* p)
{
  // Current before logical: with logical gone first, a shared handle could no longer be recognised
  // and would be freed twice.
  release_unless(p->cur_bitmap, p->cur_mask, p->cur_alpha, p, true);
  p->cur_bitmap = p->logical_bitmap, p->cur_mask = p->logical_mask, p->cur_alpha = p->logical_alpha;
  release_unless(p->logical_bitmap, p->logical_mask, p->logical_alpha, p, false);
  p->cur_bitmap = p->logical_bitmap = p->master_bitmap;
  p->cur_mask = p->logical_mask = p->master_mask;
  p->cur_alpha = p->logical_alpha = p->master_alpha;
  p->cur_width = p->width = p->master_width;
  p->cur_height = p->height = p->master_height;
}

// Changes the logical size and makes the current one equal to it, which drops any display scale.
// The master is kept, so a later resize starts from the full picture.
ErrorCode bgpic_resize(VmState* s, BgPicRecord* p, int width, int height, int smooth)
{
  if (ErrorCode code = resolve_keep_aspect(p->width, p->height, &width, &height)) return code;
  if (width == p->width && height == p->height) return ERR_NONE;
  BitmapHandle *b = nullptr, *m = nullptr, *a = nullptr;
  // Rendered before the old triples are freed, so a failure leaves the picture unchanged.
  if (ErrorCode code = bgpic_render_scaled(s, p, width, height, smooth, &b, &m, &a)) return code;
  bgpic_free_derived(p);
  p->cur_bitmap = p->logical_bitmap = b;
  p->cur_mask = p->logical_mask = m;
  p->cur_alpha = p->logical_alpha = a;
  p->cur_width = p->width = width;
  p->cur_height = p->height = height;
  sync_buttons(p);
  return ERR_NONE;
}

// For a master whose mask or alpha has been replaced: triples that share its bitmap take over its
// planes. A resized logical triple has planes of its own and is left alone.
void bgpic_share_master_planes(BgPicRecord* p)
{
  if (p->logical_bitmap != p->master_bitmap) return;
  // Current can have its own display-sized bitmap even while logical shares the master's, and then
  // keeps its planes.
  const bool current_shared = p->cur_bitmap == p->master_bitmap;
  p->logical_mask = p->master_mask;
  p->logical_alpha = p->master_alpha;
  if (current_shared) {
    p->cur_mask = p->master_mask;
    p->cur_alpha = p->master_alpha;
  }
}

// Makes the resized triples anew from a master whose contents have changed, at the sizes they
// already have. When logical shares the master's bitmap, only the planes need passing on.
ErrorCode bgpic_refresh_derived(BgPicRecord* p)
{
  if (p->logical_bitmap == p->master_bitmap) {
    bgpic_share_master_planes(p);
    return ERR_NONE;
  }
  auto scaled = [&](int w, int h, OwnedTriple* out) {
    ErrorCode code = bitmap_resize(p->master_bitmap, p->master_mask, p->master_alpha, 0, 0, nullptr, p->master_width,
                                   p->master_height, w, h, 0, 0, &out->bitmap, &out->mask, &out->alpha);
    return !code && !out->bitmap ? ERR_BITMAP : code;
  };
  OwnedTriple logical, current;
  const bool own_current = current_is_own(p);
  // Both new triples are made before either old one is released, so a failure keeps the old pair.
  ErrorCode code = scaled(p->width, p->height, &logical);
  if (!code && own_current) code = scaled(p->cur_width, p->cur_height, &current);
  if (code) return code;
  if (own_current) {
    release_unless(p->cur_bitmap, p->cur_mask, p->cur_alpha, p, true);
    current.give(&p->cur_bitmap, &p->cur_mask, &p->cur_alpha);
  }
  release_unless(p->logical_bitmap, p->logical_mask, p->logical_alpha, p, false);
  logical.give(&p->logical_bitmap, &p->logical_mask, &p->logical_alpha);
  // A current triple that was shared still points at the released logical handles and has to
  // follow to the new ones.
  if (!own_current) {
    p->cur_bitmap = p->logical_bitmap, p->cur_mask = p->logical_mask, p->cur_alpha = p->logical_alpha;
  }
  return ERR_NONE;
}

// Gives the current size, which differs from the logical one while the picture is scaled for a
// display.
void bgpic_get_size(const BgPicRecord* p, int* width, int* height)
{
  *width = p->cur_width;
  *height = p->cur_height;
}

int layers_total_count()
{
  // Orphans count too, since they stay in the list with their layers.
  int count = 0;
  for (BgPicRecord* p = bgpic_first(); p; p = bgpic_next(p))
    for (ListNode* n = list_head(&p->layers); n; n = list_next(n)) count++;
  return count;
}

// A picture made only of its fill is drawn anew and gets a new master: a 640x480 gradient taken to
// 800x600 is a fresh 800x600 gradient. Others go through bgpic_resize and keep their master.
ErrorCode bgpic_resize_for_display(VmState* s, BgPicRecord* p, int width, int height, int smooth)
{
  // Orphans are allowed, as a display can go on showing one. The lookup also refuses a locked
  // picture and gives layers that use this one their copy before it changes.
  if (ErrorCode code = bgpic_find(s, p->header.ref, &p, LOOKUP_MODIFY | LOOKUP_ORPHANS)) return code;
  if (!p->fill.tail.backfill.generated || p->fill.fill_type == FILLNONE)
    return bgpic_resize(s, p, width, height, smooth);
  BitmapHandle *b = nullptr, *m = nullptr, *none = nullptr;
  ErrorCode code = bgpic_bitmap_with_fill(s, nullptr, &p->fill, NOTRANSPARENCY, width, height, width, &b, &m, &none);
  if (code) return code;
  // The new bitmap exists by now, so the old ones can go: derived first, while the master is there
  // to compare with.
  bgpic_free_derived(p);
  bitmap_free(p->master_bitmap);
  plane_free(p->master_mask);
  plane_free(p->master_alpha);
  set_master(p, b, nullptr, nullptr);
  set_sizes(p, width, height);
  p->source_modulo = width;
  sync_buttons(p);
  return ERR_NONE;
}

void bgpic_release_owned(VmState* s, BgPicRecord* p)
{
  // The record may already be gone, so its address is looked up in the list before anything is
  // read through it.
  if (!object_list_contains(bgpic_list, p)) return;
  // Has to run before orphan(), which replaces the reference the layers are found by.
  if (retarget_layers_of(OBJ_BGPICPART, p->header.ref, p)) {
    orphan(p);
    return;
  }
  bgpic_free_record(s, p);
}

// Sets current back to the logical triple. The layers drop their display states in any case, even
// when the picture has no display-sized bitmap of its own.
void bgpic_drop_display_scale(BgPicRecord* p)
{
  layers_drop_display_states(p);
  if (!current_is_own(p)) return;
  release_unless(p->cur_bitmap, p->cur_mask, p->cur_alpha, p, true);
  p->cur_bitmap = p->logical_bitmap, p->cur_mask = p->logical_mask, p->cur_alpha = p->logical_alpha;
  p->cur_width = p->width;
  p->cur_height = p->height;
}

// The picture is scaled first; if that fails, the layers are not rebuilt.
ErrorCode bgpic_scale_to_display(VmState* s, DisplayRecord* d, BgPicRecord* p, int realloc_buffers)
{
  if (ErrorCode code = bgpic_scale_current_to_display(s, d, p, realloc_buffers)) return code;
  return rebuild_display_layers(s, d, p);
}

ErrorCode bgpic_scale_current_to_display(VmState* s, DisplayRecord* d, BgPicRecord* p, int realloc_buffers)
{
  BitmapHandle *b = nullptr, *m = nullptr, *a = nullptr;
  // Rendered into new handles first, so the old current triple survives a failure.
  if (ErrorCode code = bgpic_render_scaled(s, p, d->scale_width, d->scale_height, d->smooth_scale, &b, &m, &a))
    return code;
  release_unless(p->cur_bitmap, p->cur_mask, p->cur_alpha, p, true);
  p->cur_bitmap = b, p->cur_mask = m, p->cur_alpha = a;
  p->cur_width = d->scale_width;
  p->cur_height = d->scale_height;
  // The factors relate the display to the logical size, not to the master: 800 pixels for a
  // logical width of 640 give 1.25.
  d->ev.scale_x = static_cast<double>(d->scale_width) / p->width;
  d->ev.scale_y = static_cast<double>(d->scale_height) / p->height;
  // Comes last because the buffers take their size from cur_width and cur_height.
  return realloc_buffers ? display_alloc_backbuffers(d, p) : ERR_NONE;
}

// Layer scaling gives the picture a current triple of the display's size. Autoscaling leaves the
// picture as it is and only hands out a scaled mask or alpha, which the caller then owns.
// Otherwise the factors are 1.0.
ErrorCode bgpic_apply_display_scale(VmState* s, DisplayRecord* d, BgPicRecord* p, BitmapHandle** out_mask,
                                    BitmapHandle** out_alpha)
{
  *out_mask = *out_alpha = nullptr;
  const bool sized = d->scale_width && d->scale_height;
  auto set_factors = [&] {
    d->ev.scale_x = static_cast<double>(d->scale_width) / p->width;
    d->ev.scale_y = static_cast<double>(d->scale_height) / p->height;
  };
  if (d->layerscale && sized) {
    // At the right size already, only the factors are set; bgpic_scale_to_display sets them
    // itself.
    if (p->cur_width != d->scale_width || p->cur_height != d->scale_height)
      return bgpic_scale_to_display(s, d, p, 0);
    set_factors();
    return ERR_NONE;
  }
  if (d->autoscale && sized) {
    set_factors();
    // An opaque picture has no planes to scale.
    if (!p->master_mask && !p->master_alpha) return ERR_NONE;
    OwnedTriple r;
    ErrorCode code = bitmap_resize(p->master_bitmap, p->master_mask, p->master_alpha, 0, 0, nullptr, p->master_width,
                                   p->master_height, d->scale_width, d->scale_height, d->smooth_scale, 0, &r.bitmap,
                                   &r.mask, &r.alpha);
    if (code) return code;
    *out_mask = r.mask;
    *out_alpha = r.alpha;
    // r lets go of the planes, now the caller's, and frees the scaled bitmap on return.
    r.mask = r.alpha = nullptr;
    return ERR_NONE;
  }
  d->ev.scale_x = d->ev.scale_y = 1.0;
  return ERR_NONE;
}

// Gives the display a base and a work buffer of the picture's current size, the base holding the
// picture. Without a picture nothing changes.
ErrorCode display_alloc_backbuffers(DisplayRecord* d, BgPicRecord* p)
{
  if (!p) return ERR_NONE;
  const int w = p->cur_width, h = p->cur_height;
  // Both new buffers first: a failure leaves the display its old pair.
  BitmapHandle* base = bitmap_new(w, h, 0, nullptr);
  BitmapHandle* work = base ? bitmap_new(w, h, 0, nullptr) : nullptr;
  // work is also null when base could not be made, so one test covers both failures.
  if (!work) {
    bitmap_free(base);
    return ERR_BITMAP;
  }
  if (p->cur_bitmap) {
    bitmap_blit(p->cur_bitmap, 0, 0, base, 0, 0, w, h);
    if (d->autoscale && d->scale_width && d->scale_height) bitmap_blit(p->cur_bitmap, 0, 0, work, 0, 0, w, h);
  }
  bitmap_free(d->base_buffer);
  bitmap_free(d->work_buffer);
  d->base_buffer = base;
  d->work_buffer = work;
  // Called once the new pair is in place, so the display never has the new size with the old
  // buffers.
  return display_change_buffer_size(d, w, h);
}

// The bitmap handed out is one of the display's own buffers and must not be freed by the caller.
ErrorCode bgpic_composed_bitmap(VmState* s, DisplayRecord* d, BgPicRecord* p, BitmapHandle** out)
{
  *out = nullptr;
  if (!p) return ERR_BITMAP;
  // With no layers or sprites there is nothing to compose, and the base buffer already holds the
  // picture.
  if (list_is_empty(&p->layers) && !p->sprites) {
    *out = d->base_buffer;
    return ERR_NONE;
  }
  const DisplayClient& c = display_client();
  // Brings the work buffer up to date over the whole current size; without this hook it is handed
  // out as it stands.
  if (c.compose_rect) {
    if (ErrorCode code = c.compose_rect(s, d, 0, 0, p->cur_width, p->cur_height, 0)) return code;
  }
  *out = d->work_buffer;
  return ERR_NONE;
}

// *allocated tells who owns the result: 1 for a new bitmap the caller has to free, 0 for the
// display's work buffer, which it must leave alone.
ErrorCode bgpic_compose_to_bitmap(VmState* s, BgPicRecord* p, int x, int y, int width, int height,
                                  BitmapHandle** out, int* allocated)
{
  *out = nullptr;
  *allocated = 0;
  DisplayRecord* d = display_current();
  const DisplayClient& c = display_client();
  // The work buffer serves only for a picture shown on the current display without layer scaling;
  // with it, the buffer has the display's size instead of the logical one.
  if (d && d->output.bgpic == p && d->work_buffer && !(d->layerscale && d->scale_width && d->scale_height)) {
    if (c.compose_rect) {
      if (ErrorCode code = c.compose_rect(s, d, x, y, width, height, 0)) return code;
    }
    *out = d->work_buffer;
    return ERR_NONE;
  }
  // Off screen: the rectangle composed at its place in a bitmap of the
  // logical size; a layer-scaled display's picture at its own size.
  BitmapHandle* b = bitmap_new(p->width, p->height, 0, nullptr);
  if (!b) return ERR_BITMAP;
  const bool scaled = d && d->layerscale && d->scale_width && d->scale_height;
  layers_compose_rect(s, d, p, b, x, y, width, height, scaled ? COMPOSE_UNSCALED : 0);
  *out = b;
  *allocated = 1;
  return ERR_NONE;
}
