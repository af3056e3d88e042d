// The sprite list: records, lookup, frames, copies, locks, freeing with
// every link and on-screen entry, the realizing of preloaded frames, and
// the seam through which the anim builder makes sprites.
#include <vector>

#include "base/mem.h"
#include "core/objects/object_data.h"
#include "layers/brush_store.h"
#include "layers/sprite_list.h"
#include "layers/sprite_record.h"
#include "media/anim/anim_objects.h"
#include "media/anim/anim_reader.h"
#include "media/anim/anim_record.h"
#include "pixel/bitmap/bitmap_geometry.h"

// Head of the singly linked list that holds every sprite, linked through header.next. The header
// is the first member of SpriteRecord, so a list node can be cast back to its record.
ObjectHeader* sprite_list = nullptr;

namespace {

// Frees the record and what it owns. The callers take r out of sprite_list first, because nothing
// here unlinks it.
void record_free(VmState* s, SpriteRecord* r)
{
  AnimFrameArrays arrays{r->bitmaps, r->masks, r->alphas, r->raw_frames};
  // A link has a frame_count, the sum of its sources', but NULL arrays, so 0 is passed to keep the
  // free from visiting frames. Raw frames may belong to the reader, which is why it is closed only
  // after this call.
  anim_frame_arrays_free(&arrays, r->sources ? 0 : r->frame_count, r->reader);
  anim_reader_close(r->reader);
  // Just the pointer array goes; the sources are records of their own in sprite_list.
  mem_free(r->sources);
  if (s) objdata_free_all(s, &r->header.data);
  mem_free(r);
}

SpriteRecord* find_listed(ObjectRef ref)
{
  return reinterpret_cast<SpriteRecord*>(object_list_find(sprite_list, ref));
}

// Compares record addresses. A plain sprite has NULL sources, so the loop does not run and the
// answer is false.
bool lists_source(const SpriteRecord* link, const SpriteRecord* source)
{
  for (SpriteRecord* const* p = link->sources; p && *p; p++)
    if (*p == source) return true;
  return false;
}

// The sprite and, for a plain one, every link that lists it: what a free
// takes away together.
std::vector<SpriteRecord*> free_group(SpriteRecord* r)
{
  // The sprite is always at index 0 and its links follow; sprite_free_by_id relies on this order
  // when it frees from the back.
  std::vector<SpriteRecord*> group{r};
  // One pass is enough: composed_layout refuses a link as a source, so no link hangs on another
  // link.
  if (!r->sources)
    for (SpriteRecord* l = sprite_first(); l; l = sprite_next(l))
      if (lists_source(l, r)) group.push_back(l);
  return group;
}

void unlink_and_free(VmState* s, SpriteRecord* r)
{
  // Has to come before the free, since the on-screen entries point at r and a redraw would read
  // it.
  sprite_remove_everywhere(s, r, true);
  object_list_unlink(&sprite_list, &r->header);
  record_free(s, r);
}

SpriteRecord** sources_copy(SpriteRecord* const* sources, int count)
{
  // The slot beyond count is the NULL at which the walks over sources stop. The loop below does
  // not write it; it comes from the zero-filled allocation. Two sources take three slots.
  auto* out = static_cast<SpriteRecord**>(mem_alloc((static_cast<size_t>(count) + 1) * sizeof(SpriteRecord*), 1));
  if (out)
    for (int i = 0; i < count; i++) out[i] = sources[i];
  return out;
}

// ---- The anim builder's seam ----

ErrorCode seam_add(VmState* s, ObjectRef* ref, int width, int height, AnimReader* reader, uint32_t** raw_frames,
                   BitmapHandle** bitmaps, BitmapHandle** masks, BitmapHandle** alphas, int frame_count,
                   uint32_t transparent_color, const ObjectRef* sources, int source_count)
{
  // All references are resolved before a record is made, so a source that is not found leaves the
  // frame arrays with the caller. With no sources the vector stays empty and NULL is passed, which
  // makes a plain sprite.
  std::vector<SpriteRecord*> found;
  for (int i = 0; i < source_count; i++) {
    SpriteRecord* r = nullptr;
    if (ErrorCode code = sprite_find(s, sources[i], &r, 0)) return code;
    found.push_back(r);
  }
  return sprite_add_record(ref, width, height, reader, raw_frames, bitmaps, masks, alphas, frame_count,
                           transparent_color, found.empty() ? nullptr : found.data(), source_count, nullptr);
}

// Lends the sprite's own arrays, not copies, so they are valid only while the sprite lives. For a
// link they are NULL and the last field is 1, which the caller must test before reading frames.
ErrorCode seam_frames(VmState* s, ObjectRef ref, AnimFrameSource* out)
{
  SpriteRecord* r = nullptr;
  if (ErrorCode code = sprite_find(s, ref, &r, 0)) return code;
  *out = AnimFrameSource{r->width, r->height, r->frame_count, r->bitmaps, r->masks, r->alphas, r->sources ? 1 : 0};
  return ERR_NONE;
}

ErrorCode seam_free(VmState* s, ObjectRef ref) { return sprite_free_by_id(s, ref, 0); }

const AnimObjectSeam kSeam = {seam_add, seam_frames, seam_free, nullptr};

}  // namespace

ErrorCode sprite_add_record(ObjectRef* ref, int width, int height, AnimReader* reader, uint32_t** raw_frames,
                            BitmapHandle** bitmaps, BitmapHandle** masks, BitmapHandle** alphas, int frame_count,
                            uint32_t transparent_color, SpriteRecord* const* sources, int source_count,
                            SpriteRecord** out)
{
  auto* r = static_cast<SpriteRecord*>(mem_alloc(sizeof(SpriteRecord), 1));
  if (!r) return ERR_MEM;
  // The one other allocation is done before *ref or the list is touched, so a failure needs no
  // more undoing than this free.
  if (sources && !(r->sources = sources_copy(sources, source_count))) {
    mem_free(r);
    return ERR_MEM;
  }
  // Done before the reference is stored in the header, so later lookups match the handle handed
  // back to the caller.
  if (is_automatic_request(*ref)) *ref = ObjectRef{0, r};
  r->header.type = OBJ_SPRITE;
  r->header.ref = *ref;
  r->width = width;
  r->height = height;
  r->frame_count = frame_count;
  r->transparent_color = transparent_color;
  r->reader = reader;
  r->bitmaps = bitmaps;
  r->masks = masks;
  r->alphas = alphas;
  r->raw_frames = raw_frames;
  // Nothing after this can fail, so a listed record is always completely filled in.
  object_list_append(&sprite_list, &r->header);
  if (out) *out = r;
  return ERR_NONE;
}

ErrorCode sprite_find(VmState*, ObjectRef ref, SpriteRecord** out, int flags)
{
  SpriteRecord* r = find_listed(ref);
  if (!r) return object_not_found(ref, ERR_FINDSPRITE);
  // Without LOOKUP_MODIFY a locked sprite is still found, so it can be read, shown or used as a
  // source. *out is written on success only.
  if ((flags & LOOKUP_MODIFY) && r->lock_count) return ERR_LOCKEDOBJ;
  *out = r;
  return ERR_NONE;
}

ErrorCode sprite_free_by_id(VmState* s, ObjectRef ref, int report)
{
  SpriteRecord* r = find_listed(ref);
  if (!r) return report ? object_not_found(ref, ERR_FINDSPRITE) : ERR_NONE;
  // All or nothing: a locked link keeps its source too.
  const std::vector<SpriteRecord*> group = free_group(r);
  for (const SpriteRecord* g : group)
    if (g->lock_count) return ERR_LOCKEDOBJ;
  // Links first: they point at the source.
  for (size_t i = group.size(); i-- > 0;) unlink_and_free(s, group[i]);
  return ERR_NONE;
}

void sprite_free_all(VmState* s)
{
  while (sprite_list) {
    auto* r = reinterpret_cast<SpriteRecord*>(sprite_list);
    // No redraw here: sources can be freed before the links that name them, and painting such a
    // link would walk pointers to freed records.
    sprite_remove_everywhere(s, r, false);
    sprite_list = r->header.next;
    record_free(s, r);
  }
}

ErrorCode sprite_get_frame(const SpriteRecord* r, int index, const BitmapHandle** bitmap, const BitmapHandle** mask,
                           const BitmapHandle** alpha)
{
  if (index < 0 || index >= r->frame_count) return ERR_ANIMFRAME;
  if (r->sources) {
    for (SpriteRecord* const* p = r->sources; *p; p++) {
      // With sources of 3 and 4 frames, index 5 is not below 3, becomes 2, and gives the third
      // frame of the second source.
      if (index < (*p)->frame_count) return sprite_get_frame(*p, index, bitmap, mask, alpha);
      index -= (*p)->frame_count;
    }
    // Reached only if the sources hold fewer frames in total than the link's own count.
    return ERR_ANIMFRAME;
  }
  if (!r->bitmaps || !r->bitmaps[index]) return ERR_LOADFRAME;
  *bitmap = r->bitmaps[index];
  *mask = r->masks ? r->masks[index] : nullptr;
  *alpha = r->alphas ? r->alphas[index] : nullptr;
  return ERR_NONE;
}

int sprite_is_linked(const SpriteRecord* r)
{
  for (const SpriteRecord* l = sprite_first(); l; l = sprite_next(l))
    if (lists_source(l, r)) return 1;
  return 0;
}

ErrorCode sprite_copy(VmState* s, const SpriteRecord* src, ObjectRef* ref)
{
  int sources = 0;
  for (SpriteRecord* const* p = src->sources; p && *p; p++) sources++;
  // Stays without arrays for a link, whose copy shares the source records and has no frames of its
  // own.
  AnimFrameArrays f;
  if (!src->sources) {
    if (!anim_frame_arrays_new(src->frame_count, &f)) return ERR_MEM;
    for (int i = 0; i < src->frame_count; i++) {
      if (!src->bitmaps[i]) continue;  // only before a display exists, and no script runs then
      ErrorCode code = bitmap_copy_convert(src->bitmaps[i], src->masks[i], src->alphas[i], 0, 0, src->width,
                                           src->height, 0, nullptr, nullptr, &f.bitmaps[i], &f.masks[i],
                                           &f.alphas[i]);
      if (code) {
        anim_frame_arrays_free(&f, src->frame_count, nullptr);
        return code;
      }
    }
  }
  // The reference is worked on in a local, so *ref changes only when the whole copy has succeeded.
  ObjectRef made = *ref;
  SpriteRecord* c = nullptr;
  ErrorCode code = sprite_add_record(&made, src->width, src->height, nullptr, f.raw_frames, f.bitmaps, f.masks,
                                     f.alphas, src->frame_count, src->transparent_color, src->sources, sources, &c);
  if (code) {
    anim_frame_arrays_free(&f, src->frame_count, nullptr);
    return code;
  }
  // From here the arrays belong to the new record, so a failure frees them through record_free and
  // not directly as above.
  if (s && (code = objdata_copy(s, src->header.data, &c->header.data)) != ERR_NONE) {
    object_list_unlink(&sprite_list, &c->header);
    record_free(s, c);
    return code;
  }
  *ref = made;
  return ERR_NONE;
}

void sprite_lock(SpriteRecord* r)
{
  // Locks are counted, so they nest: a source shared by two locked links has a count of 2 and
  // stays locked until both are unlocked.
  r->lock_count++;
  for (SpriteRecord* const* p = r->sources; p && *p; p++) (*p)->lock_count++;
}

void sprite_unlock(SpriteRecord* r)
{
  if (r->lock_count > 0) r->lock_count--;
  for (SpriteRecord* const* p = r->sources; p && *p; p++)
    if ((*p)->lock_count > 0) (*p)->lock_count--;
}

ErrorCode sprites_realize()
{
  for (SpriteRecord* r = sprite_first(); r; r = sprite_next(r)) {
    // Passes over links, which have no raw array.
    if (!r->raw_frames) continue;
    AnimFrameArrays f{r->bitmaps, r->masks, r->alphas, r->raw_frames};
    if (ErrorCode code =
            anim_frame_arrays_realize(&f, r->frame_count, r->width, r->height, r->transparent_color, r->reader))
      return code;
    // Closed only after the realizing, which still needs the reader's pixels. If that fails, the
    // reader stays in the record and record_free closes it.
    anim_reader_close(r->reader);
    r->reader = nullptr;
  }
  return ERR_NONE;
}

void sprite_seam_install() { anim_set_object_seam(&kSeam); }
