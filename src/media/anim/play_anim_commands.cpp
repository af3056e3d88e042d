// PlayAnim and PlayAnimDisk: their arguments, the output they need, and the
// state of the run they hand to the engine.
#include <string>

#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/auxlib/auxlib.h"
#include "core/vm/vm.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "layers/brush_commands.h"
#include "layers/output_select.h"
#include "media/anim/anim_load.h"
#include "media/anim/anim_record.h"
#include "media/anim/play_anim.h"

namespace {

// What the arguments ask of a run.
struct RunArgs {
  int x = 0, y = 0, speed = 0, times = 1, async = 0;
  int option_arg = 0;  // the argument holding the drawing options
};

// The argument at index is the last one and an option table.
bool options_at(VmState* s, int index) { return vm_get_top(s) == index && vm_type(s, index) == VM_TTABLE; }

// A run draws on the display's normal output, outside BeginRefresh.
ErrorCode output_refusal() { return output_normal_refusal(output_current(), display_current()); }

// The state of a run of the anim. The anim is locked from here on, so an
// option that fails to read unlocks it on the way out.
int start_run(VmState* s, AnimRecord* a, const RunArgs& r)
{
  PlayAnimStatePtr st(play_anim_state_new(s, a));
  if (!st) return ERR_MEM;
  // Frames are drawn at their decoded size: a disk anim that ScaleAnim
  // sized differently is scaled by the transform.
  if (ErrorCode code = read_object_attrs(s, 4, a->source_width, a->source_height, a->width, a->height, 0,
                                         &st->transform, nullptr, ATTR_INIT))
    return code;
  st->x = r.x, st->y = r.y;
  st->speed = r.speed, st->times = r.times, st->async = r.async;
  st->option_arg = r.option_arg;
  return play_anim(s, st.release());
}

// PlayAnimDisk's anim lives for one run, whatever its end.
struct TemporaryAnim {
  VmState* s;
  ObjectRef ref;
  ~TemporaryAnim() { anim_free(s, ref, 0); }
};

}  // namespace

int cmd_play_anim(VmState* s)
{
  arg_check_count(s, 1, 5, 0, 0);
  const ObjectRef ref = arg_ref(s, 1);
  if (anim_is_drawing_target(ref))
    if (ErrorCode code = end_select(s, output_current(), 0)) return code;
  RunArgs r;
  r.x = arg_opt_int(s, 2, 0);
  r.y = arg_opt_int(s, 3, 0);
  if (options_at(s, 4)) {
    r.option_arg = 4;
    opt_get_int(s, 4, "speed", &r.speed, nullptr);
    opt_get_int(s, 4, "times", &r.times, nullptr);
    opt_get_int(s, 4, "async", &r.async, nullptr);
  } else {
    r.speed = arg_opt_int(s, 4, 0);
    r.times = arg_opt_int(s, 5, 1);
  }
  if (ErrorCode code = output_refusal()) return code;
  AnimRecord* a = nullptr;
  if (ErrorCode code = find_anim(s, ref, &a, 0)) return code;
  return start_run(s, a, r);
}

int cmd_play_anim_disk(VmState* s)
{
  arg_check_count(s, 1, 7, 0, 0);
  const std::string file = arg_check_file_name(s, 1, 0, nullptr);
  RunArgs r;
  r.x = arg_opt_int(s, 2, 0);
  r.y = arg_opt_int(s, 3, 0);
  // Argument 4 only ever holds drawing options, read when it is the last.
  r.option_arg = options_at(s, 4) ? 4 : 0;
  r.speed = arg_opt_int(s, 5, 0);
  AnimLoadOptions o;
  o.transparency = number_to_u32(arg_opt_number(s, 6, ANIM_NOCOLOR));
  r.times = arg_opt_int(s, 7, 1);
  if (ErrorCode code = output_refusal()) return code;
  ObjectRef ref = automatic_ref();
  AnimRecord* a = nullptr;
  if (ErrorCode code = load_anim_file(s, OBJ_ANIMDISK, &ref, file.c_str(), o, &a)) return code;
  const TemporaryAnim temporary{s, ref};
  return start_run(s, a, r);
}
