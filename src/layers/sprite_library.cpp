// The "sprite" library's command table, its GetAttribute row, its open
// function and the start-up install of what sprites lend the player.
#include "layers/sprite_library.h"

#include "core/args/command_args.h"
#include "core/auxlib/auxlib.h"
#include "core/runtime/library_registry.h"
#include "core/vm/vm.h"
#include "display/attribute_codes.h"
#include "display/attribute_query.h"
#include "display/display_client.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "layers/brush_commands.h"
#include "layers/compositor.h"
#include "layers/sprite_commands.h"
#include "layers/sprite_list.h"
#include "layers/sprite_record.h"

namespace {

// Connects sprites to the script side and to the display client. Opening the library registers the
// commands, the attribute row and the object list, while the client install points the display
// hooks at the sprite list functions. Display attributes form a chain: the handler found at
// install time is kept in g_next_attribute, and display_attribute answers ATTR_SPRITES itself and
// passes the others on. Attribute queries and frame requests both start from sprite_find and
// return its error unchanged.
int (*g_next_attribute)(VmState*, DisplayRecord*, int) = nullptr;

// GetAttribute(#SPRITE, id, attr): the on-screen answers are of the
// current picture's entry.
int sprite_row(VmState* s, int attr)
{
  const ObjectRef ref = arg_ref(s, 2);
  SpriteRecord* r = nullptr;
  if (ErrorCode code = sprite_find(s, ref, &r, 0)) return code;
  const BitmapHandle *bitmap = nullptr, *mask = nullptr, *alpha = nullptr;
  // A first frame that cannot be fetched is no error here: the mask and alpha questions then
  // answer 0, and size and frame count still work.
  const bool first = sprite_get_frame(r, 0, &bitmap, &mask, &alpha) == ERR_NONE;
  switch (attr) {
    case ATTR_WIDTH: return attribute_number(s, r->width);
    case ATTR_HEIGHT: return attribute_number(s, r->height);
    case ATTR_TRANSPARENTCOLOR: return attribute_number(s, r->transparent_color);
    case ATTR_NUMFRAMES: return attribute_number(s, r->frame_count);
    case ATTR_HASMASK: return attribute_number(s, first && mask);
    case ATTR_HASALPHA: return attribute_number(s, first && alpha);
    case ATTR_ONSCREEN: return attribute_number(s, sprite_entry_on(current_bgpic(), r) != nullptr);
    case ATTR_XPOS:
    case ATTR_YPOS:
    case ATTR_CURFRAME:
    case ATTR_ZPOS: {
      SpriteListEntry* e = nullptr;
      int place = 0;
      // These four need an entry on the current picture and return the lookup's error without one,
      // whereas ATTR_ONSCREEN just answers 0.
      if (ErrorCode code = sprite_find_on_display(ref, &e, &place)) return code;
      // The z position is reported from 1, so place 0 gives 1, the numbering that
      // cmd_set_sprite_zpos accepts.
      const int v = attr == ATTR_XPOS ? e->x : attr == ATTR_YPOS ? e->y : attr == ATTR_CURFRAME ? e->frame : place + 1;
      return attribute_number(s, v);
    }
    default: return ERR_UNKNOWNATTR;
  }
}

int display_attribute(VmState* s, DisplayRecord* d, int attr)
{
  if (attr == ATTR_SPRITES) {
    vm_push_number(s, sprite_list_count(d->output.bgpic));
    return 1;
  }
  // The result is -1 when there is no earlier handler, as opposed to the 1 returned above after
  // pushing a value.
  return g_next_attribute ? g_next_attribute(s, d, attr) : -1;
}

void clear(VmState*, BgPicRecord* p) { sprite_list_clear(p); }

ErrorCode frame_planes(VmState* s, ObjectRef ref, int frame, ObjectPlanes* out)
{
  SpriteRecord* r = nullptr;
  if (ErrorCode code = sprite_find(s, ref, &r, 0)) return code;
  // Frames count from 1 here and from 0 in sprite_get_frame, so a sprite of 4 frames accepts 1..4
  // and asks for 0..3.
  if (frame < 1 || frame > r->frame_count) return ERR_ANIMFRAME;
  const BitmapHandle *bitmap = nullptr, *mask = nullptr, *alpha = nullptr;
  if (ErrorCode code = sprite_get_frame(r, frame - 1, &bitmap, &mask, &alpha)) return code;
  *out = ObjectPlanes{bitmap, mask, alpha, r->width, r->height};
  return ERR_NONE;
}

}  // namespace

const CommandTable kSpriteCommands[] = {
    {"CreateSprite", cmd_create_sprite},
    {"LoadSprite", cmd_load_sprite},
    {"FreeSprite", cmd_free_sprite},
    {"DisplaySprite", cmd_display_sprite},
    {"RemoveSprite", cmd_remove_sprite},
    {"RemoveSprites", cmd_remove_sprites},
    {"ScaleSprite", cmd_scale_sprite},
    {"CopySprite", cmd_copy_sprite},
    {"FlipSprite", cmd_flip_sprite},
    {"SetSpriteZPos", cmd_set_sprite_zpos},
    {nullptr, nullptr},
};

ErrorCode sprite_library_open(VmState* vm)
{
  // Called with the globals table on the top.
  register_commands(vm, nullptr, kSpriteCommands, 0);
  if (ErrorCode code = register_library(kSpriteCommands, "sprite")) return code;
  attribute_row_add(OBJ_SPRITE, sprite_row);
  return register_object_list(&sprite_list);
}

void sprite_client_install(DisplayClient* c)
{
  c->sprite_overlaps = sprite_list_overlaps;
  c->sprite_covers_point = sprite_covers_point;
  c->sprites_clear = clear;
  c->sprite_frame_planes = frame_planes;
  c->sprites_forget_clip_region = sprites_forget_clip_region;
  // A repeated install must not save display_attribute as its own successor, or an attribute it
  // does not know would recurse without end.
  if (c->display_attribute != display_attribute) {
    g_next_attribute = c->display_attribute;
    c->display_attribute = display_attribute;
  }
  compositor_set_sprite_painter(sprites_paint);
  sprite_seam_install();
}
