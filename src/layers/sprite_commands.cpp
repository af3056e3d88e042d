// The sprite library's commands.
#include "layers/sprite_commands.h"

#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/vm/vm.h"
#include "display/display_client.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "layers/brush_commands.h"
#include "layers/sprite_list.h"
#include "layers/sprite_record.h"
#include "media/anim/anim_create.h"
#include "media/anim/anim_load.h"
#include "media/anim/anim_record.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/geometry/resolve_keep_aspect.h"

namespace {

// The lookup of ScaleSprite and FlipSprite: not on the current picture,
// not locked, neither a link nor a source of one.
ErrorCode find_changeable(VmState* s, ObjectRef ref, SpriteRecord** out)
{
  SpriteRecord* r = nullptr;
  // The first lookup passes no LOOKUP_MODIFY, so a sprite on the current picture is reported as
  // ERR_MODIFYSPRITE before the stricter lookup below can refuse it for another reason.
  if (ErrorCode code = sprite_find(s, ref, &r, 0)) return code;
  if (sprite_entry_on(current_bgpic(), r)) return ERR_MODIFYSPRITE;
  if (ErrorCode code = sprite_find(s, ref, &r, LOOKUP_MODIFY)) return code;
  if (r->sources || sprite_is_linked(r)) return ERR_MODIFYSPRITE2;
  *out = r;
  return ERR_NONE;
}

SpriteListEntry* first_sprite_entry(const BgPicRecord* p)
{
  // Video entries carry no sprite and are passed over. The removal loop calls this again from the
  // head after each removal, so it never follows the next pointer of a freed entry.
  for (SpriteListEntry* e = p->sprites; e; e = e->next)
    if (e->sprite) return e;
  return nullptr;
}

// The sprites' images become part of what the display shows without them:
// the whole picture composed with them into the base buffer.
void keep_images(VmState* s, BgPicRecord* p)
{
  DisplayRecord* d = display_current();
  // With no display showing this picture, or without both buffers, nothing is kept and the caller
  // still goes on to remove the entries.
  if (!d || d->output.bgpic != p || !d->base_buffer || !d->work_buffer) return;
  const DisplayClient& c = display_client();
  // This has to run while the entries are still in the list, since the composed picture must
  // contain them. A non-zero result leaves the base buffer as it was.
  if (!c.compose_rect || c.compose_rect(s, d, 0, 0, p->cur_width, p->cur_height, 0)) return;
  bitmap_blit(d->work_buffer, 0, 0, d->base_buffer, 0, 0, p->cur_width, p->cur_height);
}

// Inserts the entry so that it is at place index (0-based), or last.
void insert_at(BgPicRecord* p, SpriteListEntry* entry, int index)
{
  SpriteListEntry** link = &p->sprites;
  // link points at the pointer to change, so inserting at the head needs no special case. Index 2
  // stops after two entries; a negative index, or one beyond the length, stops at the end.
  for (int i = 0; *link && (index < 0 || i < index); i++) link = &(*link)->next;
  entry->next = *link;
  *link = entry;
}

int list_length(const BgPicRecord* p)
{
  // Videos count here, unlike in sprite_list_count, because the places that sprite_find_on_display
  // reports number them too.
  int n = 0;
  for (const SpriteListEntry* e = p->sprites; e; e = e->next) n++;
  return n;
}

}  // namespace

int cmd_create_sprite(VmState* s)
{
  arg_check_count(s, 3, -1, 0, 0);
  ObjectRef ref = arg_new_ref(s, 1);
  const int type = arg_check_int(s, 2);
  AnimCreateRequest r;
  r.target_kind = OBJ_SPRITE;
  r.source_kind = type;
  r.arg_mode = vm_get_top(s);
  // For OBJ_SPRITE the third argument is not read as an object and r.source stays unset; the
  // argument count in arg_mode goes to create_anim instead.
  const ObjectRef source = type == OBJ_SPRITE ? ObjectRef{0, nullptr} : arg_ref(s, 3);
  switch (type) {
    case OBJ_BRUSH:
      // Only a brush source takes a frame layout, so only this case caps the argument count; each
      // of the six layout values is 0 when left out.
      arg_check_count(s, 3, 9, 0, 0);
      r.frame_width = arg_opt_int(s, 4, 0);
      r.frame_height = arg_opt_int(s, 5, 0);
      r.frame_count = arg_opt_int(s, 6, 0);
      r.frames_per_row = arg_opt_int(s, 7, 0);
      r.x = arg_opt_int(s, 8, 0);
      r.y = arg_opt_int(s, 9, 0);
      break;
    case OBJ_ANIM:
    case OBJ_TEXTOBJECT:
    case OBJ_SPRITE: break;
    default: return ERR_WRONGUSAGE;
  }
  // The type has been accepted by now, so an unknown type cannot cost the script the sprite that
  // holds this id. An automatic request has no earlier holder to free.
  if (!is_automatic_request(ref))
    if (ErrorCode code = sprite_free_by_id(s, ref, 0)) return code;
  // create_anim gets a pointer to ref, so the value the script asked for is saved first; created
  // needs both.
  const ObjectRef requested = ref;
  r.target = &ref;
  if (type != OBJ_SPRITE) r.source = &source;
  if (ErrorCode code = create_anim(s, &r, nullptr)) return code;
  return created(s, requested, ref);
}

int cmd_load_sprite(VmState* s) { return load_anim(s, OBJ_SPRITE); }

int cmd_free_sprite(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  return sprite_free_by_id(s, arg_ref(s, 1), 1);
}

int cmd_display_sprite(VmState* s)
{
  arg_check_count(s, 3, 4, 0, 0);
  const ObjectRef ref = arg_ref(s, 1);
  const int x = arg_check_int(s, 2), y = arg_check_int(s, 3);
  return sprite_show(s, ref, x, y, arg_opt_int(s, 4, 0));
}

int cmd_remove_sprite(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  const ObjectRef ref = arg_ref(s, 1);
  // The output is checked before the sprite, so a wrong output or active layers is the error
  // reported even for an unknown sprite.
  if (ErrorCode code = sprite_output_refusal()) return code;
  SpriteRecord* r = nullptr;
  if (ErrorCode code = sprite_find(s, ref, &r, LOOKUP_MODIFY)) return code;
  SpriteListEntry* e = nullptr;
  if (ErrorCode code = sprite_find_on_display(ref, &e, nullptr)) return code;
  // Only the list entry is freed. The sprite itself stays and can be displayed again.
  sprite_entry_remove(s, current_bgpic(), e, true);
  return 0;
}

int cmd_remove_sprites(VmState* s)
{
  arg_check_count(s, 0, 1, 0, 0);
  const int keep = arg_opt_int(s, 1, 0);
  if (ErrorCode code = sprite_output_refusal()) return code;
  BgPicRecord* p = current_bgpic();
  // Every lock first: a refusal removes nothing.
  for (const SpriteListEntry* e = p->sprites; e; e = e->next)
    if (e->sprite && e->sprite->lock_count) return ERR_LOCKEDOBJ;
  // The images must go into the base buffer before the loop below takes their entries away.
  if (keep) keep_images(s, p);
  // Kept images are on screen already: no redraw then.
  while (SpriteListEntry* e = first_sprite_entry(p)) sprite_entry_remove(s, p, e, !keep);
  return 0;
}

int cmd_scale_sprite(VmState* s)
{
  arg_check_count(s, 3, 4, 0, 0);
  const ObjectRef ref = arg_ref(s, 1);
  const int smooth = arg_opt_int(s, 4, 0);
  SpriteRecord* r = nullptr;
  if (ErrorCode code = find_changeable(s, ref, &r)) return code;
  // The current size is the base for percentages, so repeated scaling compounds: 50% of a width of
  // 200 gives 100, and 50% again gives 50.
  int width = number_to_i32(arg_number_or_percent(s, 2, r->width, 1, nullptr));
  int height = number_to_i32(arg_number_or_percent(s, 3, r->height, 1, nullptr));
  if (ErrorCode code = resolve_keep_aspect(r->width, r->height, &width, &height)) return code;
  // An unchanged size returns before any frame is touched, which spares the images a needless
  // resampling.
  if (width == r->width && height == r->height) return 0;
  const AnimFrameArrays f{r->bitmaps, r->masks, r->alphas, r->raw_frames};
  if (ErrorCode code = anim_frame_arrays_scale(f, r->frame_count, r->width, r->height, width, height, smooth))
    return code;
  // The record takes the new size only after the frames were scaled without error. Entries on
  // other pictures keep their old box until sprite_show updates them.
  r->width = width;
  r->height = height;
  return 0;
}

int cmd_copy_sprite(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  const ObjectRef source_ref = arg_ref(s, 1);
  ObjectRef ref = arg_new_ref(s, 2);
  SpriteRecord* source = nullptr;
  // The source is looked up before the target is freed, so a missing source leaves the target
  // sprite alone.
  if (ErrorCode code = sprite_find(s, source_ref, &source, 0)) return code;
  if (!is_automatic_request(ref)) {
    // Copying a sprite onto itself is refused because freeing the target would destroy the source
    // before it is copied.
    if (object_ref_equal(ref, source_ref)) return ERR_WRONGUSAGE;
    if (ErrorCode code = sprite_free_by_id(s, ref, 0)) return code;
  }
  const ObjectRef requested = ref;
  if (ErrorCode code = sprite_copy(s, source, &ref)) return code;
  return created(s, requested, ref);
}

int cmd_flip_sprite(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  const ObjectRef ref = arg_ref(s, 1);
  const int horizontal = arg_check_int(s, 2) ? 1 : 0;
  SpriteRecord* r = nullptr;
  if (ErrorCode code = find_changeable(s, ref, &r)) return code;
  for (int i = 0; i < r->frame_count; i++) {
    if (!r->bitmaps[i]) return ERR_LOADFRAME;
    // Mask and alpha plane take the same flip as the bitmap, so the coverage stays aligned with
    // the colours.
    if (ErrorCode code = bitmap_flip(r->bitmaps[i], r->masks[i], r->alphas[i], r->width, r->height, horizontal))
      return code;
  }
  return 0;
}

int cmd_set_sprite_zpos(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  const ObjectRef ref = arg_ref(s, 1);
  const int position = arg_check_int(s, 2);
  if (ErrorCode code = sprite_output_refusal()) return code;
  SpriteListEntry* e = nullptr;
  int place = 0;
  if (ErrorCode code = sprite_find_on_display(ref, &e, &place)) return code;
  // position counts from 1 while place counts from 0, so the entry's present place is place + 1;
  // asking for it again is a usage error.
  if (position < 0 || position == place + 1) return ERR_WRONGUSAGE;
  BgPicRecord* p = current_bgpic();
  const int n = list_length(p);
  // Position 0 and positions past the length both mean the end of the list, which is painted last
  // and so lies in front.
  const bool to_end = position == 0 || position > n;
  if (to_end && place == n - 1) return ERR_WRONGUSAGE;
  // Unlinking first makes the insertion index the final place. With four entries and this one at
  // place 1, position 3 inserts at index 2 among the remaining three, so it ends up third.
  sprite_list_unlink(p, e);
  insert_at(p, e, to_end ? -1 : position - 1);
  // Only the order changed, so redrawing the entry's own box is enough.
  sprite_redraw_picture_rect(s, p, e->x, e->y, e->width, e->height);
  return 0;
}
