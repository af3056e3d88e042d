/*
 * Makes clip regions from a box or a brush's mask, keeps them in one list and puts them in force
 * on the current picture. Creation runs from the command through clip_region_add, which crops the
 * box to the picture's origin, builds the record and lists it. Pictures hold plain pointers to
 * regions, so a release first clears those pointers everywhere. A region that a layer still uses
 * then stays listed as an orphan, until free_orphan_clip_regions finds it unused.
 */
#include "display/clip_regions.h"

#include <cstdint>

#include "base/mem.h"
#include "core/args/command_args.h"
#include "core/objects/object_data.h"
#include "core/vm/vm.h"
#include "display/attribute_codes.h"
#include "display/attribute_query.h"
#include "display/display_client.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/graphics_library.h"
#include "display/output_state.h"
#include "display/special_position.h"
#include "pixel/bitmap/bitmap_planes.h"

namespace {

ObjectHeader* g_regions = nullptr;

// The handle part of an automatic id request, until the record's own address replaces it.
void* const kAutomatic = reinterpret_cast<void*>(1);

ClipRegion* as_region(ObjectHeader* h) { return reinterpret_cast<ClipRegion*>(h); }

// A box a region can be made of: some of it lies right of and below the
// picture's origin (in 64 bits: a box near the int limits must not wrap).
bool box_usable(int x, int y, int width, int height)
{
  // For example x = -10 with width 10 ends at 0 and is refused, while width 11 leaves one visible
  // column. x = 2147483000 with width 1000 would turn negative in 32 bits and be refused wrongly.
  return width >= 1 && height >= 1 && int64_t{x} + width > 0 && int64_t{y} + height > 0;
}

bool layer_uses(const ClipRegion* r)
{
  const DisplayClient& c = display_client();
  // Without a registered callback no layer counts as a user, and a released region is freed at
  // once.
  return c.layer_uses_clip_region && c.layer_uses_clip_region(r);
}

void forget_on(BgPicRecord* p, const ClipRegion* r)
{
  // Only a pointer to this very region is cleared; another region in force on the picture stays.
  if (p && p->clip_region == r) p->clip_region = nullptr;
}

void forget_on_output(OutputState* o, const ClipRegion* r)
{
  for (BgPicRecord* p : {o->bgpic, o->current_bgpic, o->select_bgpic, o->dbuf_bgpic}) forget_on(p, r);
}

// A freed region may be in force on any picture, not only the current one:
// another display's, a selection's proxy that the next selection reuses, a
// picture selected in layer mode (drawn into itself). A pointer left behind
// would be read by the next blit there.
void forget_in_force(const ClipRegion* r)
{
  for (DisplayRecord* d = display_first(); d; d = display_next(d)) forget_on_output(&d->output, r);
  forget_on_output(output_windowless(), r);
  if (DisplayRecord* pseudo = graphics_pseudo_display()) forget_on_output(&pseudo->output, r);
  // Reaches pictures that no output refers to. The type is tested on each object, so this code
  // need not know which list holds the pictures.
  for (const ObjectTypeEntry* e = obj_registry_first(); e; e = e->next) {
    if (!e->list_head) continue;
    for (ObjectHeader* o = *e->list_head; o; o = o->next)
      if (o->type == OBJ_BGPIC) forget_on(reinterpret_cast<BgPicRecord*>(o), r);
  }
}

int clip_region_row(VmState* s, int attr)
{
  ObjectRef ref;
  arg_check_object_ref(&ref, s, 2);
  ClipRegion* r = nullptr;
  if (ErrorCode code = clip_region_find(ref, 0, &r)) return code;
  switch (attr) {
    case ATTR_WIDTH: return attribute_number(s, r->width);
    case ATTR_HEIGHT: return attribute_number(s, r->height);
    case ATTR_XPOS: return attribute_number(s, r->x);
    case ATTR_YPOS: return attribute_number(s, r->y);
    default: return ERR_UNKNOWNATTR;
  }
}

// The brush's mask and size of a MASK region (arguments 3 to 5 are brush, x, y).
ErrorCode mask_source(VmState* s, const BitmapHandle** mask, int* width, int* height)
{
  ObjectRef brush;
  arg_check_object_ref(&brush, s, 3);
  const DisplayClient& c = display_client();
  // With nobody to answer for brushes, the id cannot be found, so the error is the one for an
  // unknown brush.
  if (!c.brush_mask) return object_not_found(brush, ERR_FINDBRUSH);
  if (ErrorCode code = c.brush_mask(s, brush, mask, width, height)) return code;
  // A brush without a mask must fail here: further on, a NULL mask means a plain box and the
  // region would silently become one.
  return *mask ? ERR_NONE : ERR_NOMASKBRUSH;
}

}  // namespace

ErrorCode clip_regions_open()
{
  attribute_row_add(OBJ_CLIPREGION, clip_region_row);
  return register_object_list(&g_regions);
}

void clip_regions_free_all(VmState* vm)
{
  // Orphans are still in this list, so they go as well; layers are not asked.
  while (g_regions) {
    forget_in_force(as_region(g_regions));
    clip_region_unlink_free(vm, as_region(g_regions));
  }
}

ErrorCode clip_region_find(ObjectRef ref, int flags, ClipRegion** out)
{
  *out = nullptr;
  for (ObjectHeader* h = g_regions; h; h = h->next) {
    ClipRegion* r = as_region(h);
    // An orphan is hidden unless the caller passes LOOKUP_ORPHANS, so for scripts a released
    // region is gone even while a layer still clips with it.
    if (!object_ref_equal(h->ref, ref) || (r->orphaned && !(flags & LOOKUP_ORPHANS))) continue;
    if ((flags & LOOKUP_MODIFY) && r->locked) return ERR_LOCKEDOBJ;
    *out = r;
    return ERR_NONE;
  }
  return object_not_found(ref, ERR_FINDCLIPREGION);
}

ErrorCode clip_mask_crop(int* x, int* y, int* width, int* height, BitmapHandle* mask, int copy, int free_old,
                         BitmapHandle** out)
{
  *out = nullptr;
  // With x = -5 and width 20, cut_x is 5, the width becomes 15 and x becomes 0; a mask is then
  // copied from its column 5 on. 64 bits are needed because the lowest int has no positive
  // counterpart.
  const int64_t cut_x = *x < 0 ? -int64_t{*x} : 0, cut_y = *y < 0 ? -int64_t{*y} : 0;
  const int64_t w = *width - cut_x, h = *height - cut_y;
  if (w <= 0 || h <= 0) return ERR_WRONGUSAGE;
  BitmapHandle* made = nullptr;
  // Without a mask only the numbers change. With a mask, nothing to cut and copy 0, the caller's
  // own mask comes back in *out, so it must not be freed separately.
  if (mask && (cut_x || cut_y)) {
    if (!(made = mask_new(nullptr, static_cast<int>(w), static_cast<int>(h), 1, nullptr, 0))) return ERR_ALLOCMASK;
    mask_copy_rect(mask, static_cast<int>(cut_x), static_cast<int>(cut_y), made, 0, 0, static_cast<int>(w),
                   static_cast<int>(h), MASKVANILLACOPY, nullptr, 0);
  } else if (mask && copy) {
    if (!(made = mask_duplicate(nullptr, mask, static_cast<int>(w), static_cast<int>(h)))) return ERR_ALLOCMASK;
  }
  // Done only once the new mask exists. On each error return above, the caller still owns the old
  // mask and its box values are unchanged.
  if (made && free_old) plane_free(mask);
  *out = made ? made : mask;
  *x += static_cast<int>(cut_x);
  *y += static_cast<int>(cut_y);
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return ERR_NONE;
}

ErrorCode clip_region_add(ObjectRef ref, int x, int y, int width, int height, const BitmapHandle* mask,
                          ClipRegion** out)
{
  *out = nullptr;
  if (!box_usable(x, y, width, height)) return ERR_WRONGUSAGE;
  BitmapHandle* own = nullptr;
  // With copy set the given mask is only read: the region never keeps it.
  if (ErrorCode code = clip_mask_crop(&x, &y, &width, &height, const_cast<BitmapHandle*>(mask), 1, 0, &own))
    return code;
  // On success the record owns the mask; on failure it is still ours to free.
  ClipRegion* r = clip_region_record(x, y, width, height, own);
  if (!r) {
    plane_free(own);
    return ERR_MEM;
  }
  // A numeric id replaces the automatic reference. For an automatic request the record keeps its
  // own address, so the kAutomatic marker is never stored.
  if (!ref.handle) r->header.ref = ref;
  object_list_append(&g_regions, &r->header);
  *out = r;
  return ERR_NONE;
}

// Does not add the record to the list, because clip_region_transform builds a layer's private
// copies with it too. The mask passes to the record only on success.
ClipRegion* clip_region_record(int x, int y, int width, int height, BitmapHandle* mask)
{
  auto* r = static_cast<ClipRegion*>(mem_alloc(sizeof(ClipRegion), 1));
  if (!r) return nullptr;
  r->header.type = OBJ_CLIPREGION;
  r->header.ref = ObjectRef{0, r};
  r->x = x, r->y = y, r->width = width, r->height = height;
  r->mask = mask;
  r->mask_modulo = mask ? static_cast<int32_t>(bitmap_query(mask, BMATTR_MASK_ROW_BYTES)) : 0;
  return r;
}

ErrorCode clip_region_release(VmState* vm, ObjectRef ref, int report)
{
  ClipRegion* r = nullptr;
  // With report 0 a missing region is no error, which lets cmd_create_clip_region clear an id
  // without knowing whether it is in use.
  if (ErrorCode code = clip_region_find(ref, 0, &r)) return report ? code : ERR_NONE;
  // Pictures and sprites let go of the region before the layers are asked, as the record may be
  // freed right after.
  forget_in_force(r);
  if (const DisplayClient& c = display_client(); c.sprites_forget_clip_region) c.sprites_forget_clip_region(vm, r);
  if (!layer_uses(r)) {
    clip_region_unlink_free(vm, r);
    return ERR_NONE;
  }
  // The orphan gives up its number for an automatic reference, so a new region can take the old id
  // at once.
  r->header.ref = ObjectRef{0, r};
  r->orphaned = 1;
  return ERR_NONE;
}

void clip_region_unlink_free(VmState* vm, ClipRegion* region)
{
  object_list_unlink(&g_regions, &region->header);
  clip_region_free(vm, region);
}

// Accepts NULL and does not touch the list: a listed region must go through
// clip_region_unlink_free, or the list would keep a dangling entry.
void clip_region_free(VmState* vm, ClipRegion* region)
{
  if (!region) return;
  plane_free(region->mask);
  objdata_free_all(vm, &region->header.data);
  mem_free(region);
}

void free_orphan_clip_regions(VmState* vm)
{
  for (ObjectHeader* h = g_regions; h;) {
    ClipRegion* r = as_region(h);
    // The next entry is read before this one may be freed.
    h = h->next;
    if (r->orphaned && !layer_uses(r)) clip_region_unlink_free(vm, r);
  }
}

int cmd_create_clip_region(VmState* s)
{
  arg_check_count(s, 2, 6, 0, 0);
  IntOrNil id;
  arg_int_or_nil(&id, s, 1);
  // A nil id asks for an automatic one; the marker only makes the handle non-NULL, which later
  // decides whether an old region is released and whether a result is pushed.
  const ObjectRef ref = id.was_nil ? ObjectRef{0, kAutomatic} : ObjectRef{id.value, nullptr};
  const int type = arg_check_int(s, 2);
  const BitmapHandle* mask = nullptr;
  int x = 0, y = 0, width = 0, height = 0;
  if (type == OBJ_BOX) {
    x = arg_check_int(s, 3), y = arg_check_int(s, 4);
    width = arg_check_int(s, 5), height = arg_check_int(s, 6);
  } else if (type == OBJ_MASK) {
    x = arg_check_int(s, 4), y = arg_check_int(s, 5);
    if (ErrorCode code = mask_source(s, &mask, &width, &height)) return code;
  } else {
    return ERR_WRONGUSAGE;
  }
  // Resolved once, against the whole picture: a centred region stays where
  // it was made.
  const BgPicRecord* p = current_bgpic();
  // Comes after the type branches because placing a region needs its size, which for a mask is
  // known only from the brush.
  x = resolve_special_position(x, width, p->width, 0, 0);
  y = resolve_special_position(y, height, p->height, 0, 0);
  // clip_region_add tests the same again, but by then the old region with this id would already be
  // gone.
  if (!box_usable(x, y, width, height)) return ERR_WRONGUSAGE;
  // The old region of the id goes only once the new one is known to be good.
  if (!ref.handle) clip_region_release(s, ref, 0);
  ClipRegion* r = nullptr;
  if (ErrorCode code = clip_region_add(ref, x, y, width, height, mask, &r)) return code;
  return ref.handle ? push_object_ref(s, r->header.ref) : 0;
}

int cmd_set_clip_region(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  OutputState* o = output_current();
  if (o->device.kind == OBJ_MASK || o->device.kind == OBJ_ALPHACHANNEL) return ERR_WRONGUSAGE;
  ObjectRef ref;
  arg_check_object_ref(&ref, s, 1);
  BgPicRecord* p = o->current_bgpic;
  // The numbers 0 and -1 switch clipping off and give the text margins the full picture again: 0
  // to 639 on a picture 640 wide.
  if (!ref.handle && (ref.id == 0 || ref.id == -1)) {
    p->clip_region = nullptr;
    o->cursor_x = o->cursor_y = 0;
    o->margin_left = 0;
    o->margin_right = p->width - 1;
    return 0;
  }
  ClipRegion* r = nullptr;
  if (ErrorCode code = clip_region_find(ref, 0, &r)) return code;
  // On a picture 640 wide, x = 600 with width 40 just fits and width 41 is refused. The left and
  // top edges need no test, since cropping has already made x and y non-negative.
  if (int64_t{r->x} + r->width > p->width || int64_t{r->y} + r->height > p->height) return ERR_WRONGCLIPREG;
  // The picture only borrows the region; forget_in_force takes the pointer back when the region is
  // released.
  p->clip_region = r;
  o->cursor_x = r->x;
  o->cursor_y = 0;
  o->margin_left = r->x;
  // The right margin is the last column inside the box: x = 100 with width 50 gives 149.
  o->margin_right = r->x + r->width - 1;
  return 0;
}

int cmd_free_clip_region(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  ObjectRef ref;
  arg_check_object_ref(&ref, s, 1);
  return clip_region_release(s, ref, 1);
}
