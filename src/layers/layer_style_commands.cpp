// The style commands: SetLayerStyle, the wrappers that build a style table
// for it (TransformLayer .. NextFrame), and those that act on the layer
// directly (SetLayerZPos, TranslateLayer, LayerToFront, LayerToBack,
// SetLayerShadow, SetLayerBorder, ModifyLayerFrames).
#include <cmath>
#include <initializer_list>

#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/auxlib/auxlib.h"
#include "core/vm/vm.h"
#include "display/display_list.h"
#include "display/output_state.h"
#include "layers/anim_layers.h"
#include "layers/compositor.h"
#include "layers/dirty_rects.h"
#include "layers/layer_commands.h"
#include "layers/layer_list.h"
#include "layers/layer_render.h"
#include "layers/layer_style.h"
#include "layers/layer_transform.h"
#include "layers/layer_use.h"
#include "media/anim/anim_frames.h"
#include "media/anim/anim_record.h"

namespace {

// The common guard, then the layer of argument 1 of the current picture.
ErrorCode guarded_layer(VmState* s, pmLayer** out)
{
  // A nonzero code is an error and goes straight up, so out counts just when the result is zero.
  // Success also means the current picture exists, which is why callers use current_bgpic()
  // afterwards without testing it again.
  if (ErrorCode code = layer_guard(output_current())) return code;
  DisplayRecord* d = nullptr;
  if (ErrorCode code = display_current_required(&d)) return code;
  BgPicRecord* p = current_bgpic();
  if (!p) return ERR_NOLAYERS;
  int running = 0, is_group = 0;
  return layer_arg_lookup(s, 1, p, out, &running, &is_group);
}

// A copy of argument from as field key of the table on the top.
void copy_field(VmState* s, const char* key, int from)
{
  // from has to be a positive index, because the key pushed first shifts everything counted from
  // the top. After both pushes the table lies at -3.
  vm_push_string(s, key);
  vm_push_value(s, from);
  vm_set_table(s, -3);
}

// The table on the top goes in as argument 2 for the worker, and out again.
int run_with_table(VmState* s)
{
  // RotateLayer(1, 45) has the stack 1, 45, table here, and the insert makes it 1, table, 45. The
  // worker is told of 2 arguments, the layer and the table; the originals lie behind them until
  // the remove puts them back in place.
  vm_insert(s, 2);
  const ErrorCode code = set_layer_style_args(s, 2, 0);
  vm_remove(s, 2);
  return code;
}

// The arguments from 2 on as the fields keys of the worker's table (an
// optional argument not given left out).
int run_fields(VmState* s, std::initializer_list<const char*> keys)
{
  // Counted before the new table goes on the stack, or the table would pass for an argument.
  // ScaleLayer with 3 arguments takes width from 2 and height from 3, and skips smoothscale, which
  // would be 4.
  const int top = vm_get_top(s);
  vm_new_table(s);
  int arg = 2;
  for (const char* key : keys)
    if (arg <= top) copy_field(s, key, arg++);
  return run_with_table(s);
}

void redraw_layer_area(VmState* s, pmLayer* l)
{
  const LayerRect r = layer_bounds(s, l, l->current);
  refresh_rect(s, r.x, r.y, r.width, r.height);
}

}  // namespace

int cmd_set_layer_style(VmState* s)
{
  arg_check_count(s, 2, -1, 0, 0);
  return set_layer_style_args(s, vm_get_top(s), 0);
}

int cmd_transform_layer(VmState* s)
{
  arg_check_count(s, 5, 6, 0, 0);
  for (int i = 2; i <= 5; i++) arg_check_number(s, i);
  // Asked before any table is pushed: with five arguments the first new table takes index 6 and
  // would look like a given smoothscale.
  const bool smooth = !arg_is_absent(s, 6);
  vm_new_table(s);
  vm_push_string(s, "transform");
  vm_new_table(s);
  for (int i = 0; i < 4; i++) {
    vm_push_value(s, 2 + i);
    vm_raw_set_index(s, -2, i);
  }
  vm_set_table(s, -3);
  if (smooth) copy_field(s, "smoothscale", 6);
  return run_with_table(s);
}

int cmd_set_layer_anchor(VmState* s)
{
  arg_check_count(s, 3, 3, 0, 0);
  arg_check_number(s, 2);
  arg_check_number(s, 3);
  return run_fields(s, {"anchorx", "anchory"});
}

int cmd_set_layer_transparency(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  return run_fields(s, {"transparency"});
}

int cmd_set_layer_tint(VmState* s)
{
  arg_check_count(s, 3, 3, 0, 0);
  arg_check_number(s, 2);
  return run_fields(s, {"tintcolor", "tint"});
}

int cmd_set_layer_filter(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  vm_new_table(s);
  if (vm_type(s, 2) == VMAPI_TTABLE) {
    copy_field(s, "filters", 2);
  } else {
    // Anything but a table has to be the number 0, which becomes a request to clear; other numbers
    // are refused.
    if (arg_check_number(s, 2) != 0) return ERR_WRONGUSAGE;
    table_set_int(s, "clearfilters", 1);
  }
  return run_with_table(s);
}

int cmd_scale_layer(VmState* s)
{
  arg_check_count(s, 3, 4, 0, 0);
  return run_fields(s, {"width", "height", "smoothscale"});
}

int cmd_rotate_layer(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  arg_check_number(s, 2);
  return run_fields(s, {"rotate", "smoothscale"});
}

int cmd_next_frame(VmState* s)
{
  arg_check_count(s, 1, 4, 0, 0);
  // No style table is built here: position and frame go directly to set_layer_pos_frame. A
  // coordinate left out is passed as USELAYERPOSITION, a frame left out as 0.
  const int x = arg_opt_int(s, 2, USELAYERPOSITION), y = arg_opt_int(s, 3, USELAYERPOSITION);
  const int frame = arg_opt_int(s, 4, 0);
  pmLayer* l = nullptr;
  if (ErrorCode code = guarded_layer(s, &l)) return code;
  if (l->kind != OBJ_ANIM) return ERR_NOANMLAYER;
  return set_layer_pos_frame(s, l, x, y, frame, 0);
}

int cmd_set_layer_zpos(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  pmLayer* l = nullptr;
  if (ErrorCode code = guarded_layer(s, &l)) return code;
  BgPicRecord* p = current_bgpic();
  int z = 0;
  if (ErrorCode code = layer_arg_index_of(s, 2, p, &z)) return code;
  const int n = layer_count(p);
  // Places count from 1, and 0 or a value past the end means the last one. With 5 layers and this
  // one at 5, both 0 and 9 come out as 5, and asking for the place already held is a usage error.
  if (z < 0 || (z == 0 ? n : std::min(z, n)) == layer_position(l)) return ERR_WRONGUSAGE;
  if (!layer_set_z(l, z)) return ERR_NONE;
  p->layers_changed = 1;
  redraw_layer_area(s, l);
  return ERR_NONE;
}

int cmd_translate_layer(VmState* s)
{
  arg_check_count(s, 3, 3, 0, 0);
  const int dx = arg_check_int(s, 2), dy = arg_check_int(s, 3);
  pmLayer* l = nullptr;
  if (ErrorCode code = guarded_layer(s, &l)) return code;
  current_bgpic()->layers_changed = 1;
  move_layer(s, l, -1, -1, dx, dy, 0, MOVE_RELATIVE_X | MOVE_RELATIVE_Y, nullptr);
  return ERR_NONE;
}

namespace {

// LayerToFront (front) and LayerToBack: swapped with the end layer, or moved there.
int to_end(VmState* s, bool front)
{
  arg_check_count(s, 1, 2, 0, 0);
  const int swap = arg_opt_int(s, 2, 1);
  pmLayer* l = nullptr;
  if (ErrorCode code = guarded_layer(s, &l)) return code;
  BgPicRecord* p = current_bgpic();
  const int end = front ? layer_count(p) : 1;
  // Being at the end already counts as success, where SetLayerZPos reports an error.
  if (layer_position(l) == end) return ERR_NONE;
  // With layers A B C D and B sent to the front, swapping, the default, gives A D C B; moving
  // gives A C D B.
  if (swap) {
    swap_layers(s, p, l, layer_by_index(p, end));
    return ERR_NONE;
  }
  if (!layer_set_z(l, front ? 0 : 1)) return ERR_NONE;
  p->layers_changed = 1;
  redraw_layer_area(s, l);
  return ERR_NONE;
}

}  // namespace

int cmd_layer_to_front(VmState* s) { return to_end(s, true); }
int cmd_layer_to_back(VmState* s) { return to_end(s, false); }

namespace {

// The shadow or border settings changed by set: the union of the old and
// the new bounds is drawn again.
template <typename Set>
ErrorCode restyle(VmState* s, pmLayer* l, Set set)
{
  current_bgpic()->layers_changed = 1;
  // Measured before set() runs, since a shadow or border that shrinks or goes leaves pixels
  // outside the new bounds.
  const LayerRect old = layer_bounds(s, l, l->current);
  set();
  const LayerRect area = rect_union(old, layer_bounds(s, l, l->current));
  refresh_rect(s, area.x, area.y, area.width, area.height);
  return ERR_NONE;
}

}  // namespace

int cmd_set_layer_shadow(VmState* s)
{
  arg_check_count(s, 2, 7, 0, 0);
  const int on = arg_check_int(s, 2) != 0;
  const uint32_t colour = arg_is_absent(s, 3) ? 0x80000000u : number_to_u32(arg_check_number(s, 3));
  const double radius = arg_opt_number(s, 4, 5);
  const int size = arg_opt_int(s, 5, 4);
  const int direction = arg_opt_int(s, 6, 3);
  const double sigma = arg_opt_number(s, 7, radius / 3);
  pmLayer* l = nullptr;
  if (ErrorCode code = guarded_layer(s, &l)) return code;
  // The negated comparisons make NaN fail too, and isfinite catches infinity. The test applies
  // even when the shadow is being turned off.
  if (!(radius >= 1) || size < 0 || !(sigma > 0) || !std::isfinite(radius) || !std::isfinite(sigma))
    return ERR_WRONGUSAGE;
  if (!l->shadow_on && !on) return ERR_NONE;
  return restyle(s, l, [&] {
    layer_free_shadows(l);
    l->shadow_on = on;
    if (!on) return;
    l->shadow_color = colour, l->shadow_size = size, l->shadow_direction = direction;
    l->shadow_radius = radius, l->shadow_sigma = sigma;
  });
}

int cmd_set_layer_border(VmState* s)
{
  arg_check_count(s, 2, 4, 0, 0);
  const int on = arg_check_int(s, 2) != 0;
  const uint32_t colour = arg_is_absent(s, 3) ? 0 : number_to_u32(arg_check_number(s, 3));
  const int size = arg_opt_int(s, 4, 2);
  pmLayer* l = nullptr;
  if (ErrorCode code = guarded_layer(s, &l)) return code;
  if (size < 1) return ERR_WRONGUSAGE;
  if (!l->border_on && !on) return ERR_NONE;
  return restyle(s, l, [&] {
    layer_free_style(l);
    l->border_on = on;
    // Turning the border off leaves its colour and size in the layer, and GetLayerStyle goes on
    // reporting them.
    if (!on) return;
    l->border_color = colour, l->border_size = size;
  });
}

int cmd_modify_layer_frames(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  const int count = arg_check_int(s, 2), position = arg_opt_int(s, 3, 0);
  pmLayer* l = nullptr;
  if (ErrorCode code = guarded_layer(s, &l)) return code;
  if (l->kind != OBJ_ANIM) return ERR_NOANMLAYER;
  AnimRecord* a = nullptr;
  if (ErrorCode code = find_anim(s, l->object, &a, LOOKUP_ORPHANS)) return code;
  if (a->from_disk) return ERR_ANIMDISK;
  BgPicRecord* other_picture = nullptr;
  void* other = nullptr;
  // Frames are changed in place just when the animation is already marked freed and no other layer
  // uses it.
  if (!a->freed || find_layer_using(OBJ_ANIM, l->object, l, &other_picture, &other)) {
    // The layer changes frames of its own copy, not of what others show.
    void* made = nullptr;
    if (ErrorCode code = anim_copy_for_layers(s, a, &made)) return code;
    a = static_cast<AnimRecord*>(made);
    // The layer has to refer to the copy before the purge, so that it no longer counts as a user
    // of the original.
    layer_set_object(l, a->header.ref);
    purge_freed_objects(s, PURGE_ANIMS);
  }
  // With the copy marked, a second call edits it directly, provided no other layer has come to use
  // it.
  a->freed = 1;
  auto* base = reinterpret_cast<AnimLayerState*>(l->base);
  const int shown = base->frame.frame;
  // The bitmap, not the number, identifies what is on show, as frames can shift. If frame 2 is
  // showing and two frames are inserted before it, the search below finds the same bitmap at 4.
  // The handle is merely compared afterwards, never followed, as its frame may have been removed.
  const BitmapHandle* shown_bitmap = shown >= 0 && shown < a->frame_count ? a->bitmaps[shown] : nullptr;
  if (ErrorCode code = anim_modify_frames(s, l->object, count, position, 1)) return code;
  int frame = 0;
  for (int i = 0; i < a->frame_count; i++)
    if (a->bitmaps[i] == shown_bitmap) frame = i;
  // If the bitmap was not found, frame is still 0, so the layer falls back to its first frame and
  // is drawn again. Otherwise the picture looks the same and no redraw is needed.
  const bool gone = !shown_bitmap || a->bitmaps[frame] != shown_bitmap;
  // The three states have to agree on frame and count. Some may be the same object, and writing it
  // twice does no harm.
  for (LayerState* st : {l->base, l->transformed, l->current}) {
    auto* as = reinterpret_cast<AnimLayerState*>(st);
    as->frame.frame = frame;
    as->frame.frame_count = a->frame_count;
  }
  if (gone) {
    current_bgpic()->layers_changed = 1;
    if (l->transformed != l->base) {
      if (ErrorCode code = build_layer_transform(s, l, LAYER_PASS_FOLLOW)) return code;
    }
    redraw_layer_area(s, l);
  }
  return ERR_NONE;
}
