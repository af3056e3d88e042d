// Drawing brushes and drawing into them: DisplayBrush(Part), the Select
// commands, the mask mode and alpha intensity, double buffering.
#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/vm/vm.h"
#include "display/display_list.h"
#include "layers/blit_object.h"
#include "layers/brush_commands.h"
#include "layers/double_buffer.h"
#include "layers/layer_commands.h"
#include "layers/output_select.h"
#include "pixel/bitmap/bitmap_state.h"

// Collects the arguments into a request and leaves the drawing to blit_object, which
// DisplayBrushPart uses in the same way with another kind.
int cmd_display_brush(VmState* s)
{
  arg_check_count(s, 3, 4, 0, 0);
  BlitRequest r;
  r.kind = OBJ_BRUSH;
  r.ref = arg_ref(s, 1);
  r.x = arg_check_int(s, 2);
  r.y = arg_check_int(s, 3);
  // This is the stack position of the optional fourth argument, not its value. The count check
  // lets it be absent.
  r.option_arg = 4;
  return blit_object(s, r);
}

int cmd_display_brush_part(VmState* s)
{
  arg_check_count(s, 7, 8, 0, 0);
  BlitRequest r;
  r.kind = OBJ_BRUSHPART;
  r.ref = arg_ref(s, 1);
  // The position inside the brush comes first in the argument list, then the target position, then
  // the size they share.
  r.src_x = arg_check_int(s, 2);
  r.src_y = arg_check_int(s, 3);
  r.x = arg_check_int(s, 4);
  r.y = arg_check_int(s, 5);
  r.width = arg_check_int(s, 6);
  r.height = arg_check_int(s, 7);
  r.option_arg = 8;
  return blit_object(s, r);
}

int cmd_select_brush(VmState* s)
{
  arg_check_count(s, 1, 3, 0, 0);
  const ObjectRef ref = arg_ref(s, 1);
  const int mode = arg_opt_int(s, 2, SELMODE_NORMAL);
  const int value = arg_opt_int(s, 3, 0);
  return select_output(s, OBJ_BRUSH, ref, OBJ_BRUSH, 0, mode, value);
}

namespace {

// SelectMask and SelectAlphaChannel: (id [, type [, frame]]).
int select_plane(VmState* s, int output_kind)
{
  arg_check_count(s, 1, 3, 0, 0);
  const int type = arg_opt_int(s, 2, OBJ_BRUSH);
  ObjectRef ref{0, nullptr};
  // A layer is not read as an object reference. Its own helper finds it and fills in just the id,
  // and it can fail with a code of its own.
  if (type != OBJ_LAYER)
    ref = arg_ref(s, 1);
  else if (ErrorCode code = layer_select_plane_arg(s, 1, &ref.id))
    return code;
  // An animation has a mask or alpha plane per frame, so the frame must be named. For the other
  // types it falls back to 0.
  if (type == OBJ_ANIM && arg_is_absent(s, 3)) return ERR_MISSINGPARAMTR;
  const int frame = arg_opt_int(s, 3, 0);
  return select_output(s, type, ref, output_kind, frame, SELMODE_NORMAL, 0);
}

}  // namespace

int cmd_select_mask(VmState* s) { return select_plane(s, OBJ_MASK); }
int cmd_select_alpha_channel(VmState* s) { return select_plane(s, OBJ_ALPHACHANNEL); }

int cmd_set_mask_mode(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  bitmap_set_mask_mode(arg_check_int(s, 1));
  return 0;
}

int cmd_set_alpha_intensity(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  const double level = arg_level(s, 1);
  // Written as a negated range so that a NaN is refused too, before it is converted to an integer.
  // The value -1 is allowed besides 0 to 255.
  if (!(level >= -1 && level <= 255)) return ERR_WRONGUSAGE;
  bitmap_set_alpha_intensity(number_to_i32(level));
  return 0;
}

int cmd_begin_double_buffer(VmState* s)
{
  arg_check_count(s, 0, 1, 0, 0);
  return begin_double_buffer(s, arg_opt_int(s, 1, 0));
}

int cmd_end_double_buffer(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  DisplayRecord* d = display_current();
  // Without a current display there can be no double buffer to end, so that case gives the same
  // kind of error.
  return d ? end_double_buffer(s, d) : ERR_NODOUBLEBUFFER;
}

int cmd_flip(VmState* s)
{
  arg_check_count(s, 0, 1, 0, 0);
  return double_buffer_flip(s, arg_opt_int(s, 1, 1));
}
