// The moveobject library: MoveBrush, MoveAnim, MoveTextObject, MoveLayer
// and MoveSprite, with their positional arguments or one option table, and
// the effect constants.
#include "base/mem.h"
#include "core/args/command_args.h"
#include "core/auxlib/auxlib.h"
#include "core/runtime/library_registry.h"
#include "core/vm/vm.h"
#include "layers/layer_list.h"
#include "layers/move_object.h"

namespace {

// Reads the common arguments and runs the move; with_anim_speed: the
// commands whose seventh positional argument is the animation speed.
int move_command(VmState* s, int kind, bool with_anim_speed)
{
  // The object and four coordinates are required; the upper limit is one higher for commands that
  // also take an animation speed.
  arg_check_count(s, 5, with_anim_speed ? 8 : 7, 0, 0);
  // Arguments are collected in a local record and copied to allocated memory at the end, so
  // leaving early over a bad layer argument has nothing to free. The braces zero every field,
  // which the engine relies on for its pointers and counters.
  MoveState m{};
  m.vm = s;
  m.kind = kind;
  // A layer is named by its position, so the reference holds that number and no pointer.
  if (kind == OBJ_LAYER) {
    int position = 0;
    if (ErrorCode code = layer_arg_index(s, 1, &position)) return code;
    m.object = ObjectRef{position, nullptr};
  } else {
    arg_check_object_ref(&m.object, s, 1);
  }
  m.x1 = arg_check_int(s, 2);
  m.y1 = arg_check_int(s, 3);
  m.x2 = arg_check_int(s, 4);
  m.y2 = arg_check_int(s, 5);
  // Presets, not pixel counts: -1 later resolves to 10 pixels per step, and for the animation to 3
  // * 20 = 60 milliseconds.
  m.speed = -1;
  m.anim_speed = -1;
  // Counts as the option table only when it is the sixth and last argument. This is the one form
  // that can ask for an asynchronous move.
  if (vm_get_top(s) == 6 && vm_type(s, 6) == VMAPI_TTABLE) {
    opt_get_int(s, 6, "fx", &m.fx, nullptr);
    opt_get_int(s, 6, "speed", &m.speed, nullptr);
    opt_get_int(s, 6, "animspeed", &m.anim_speed, nullptr);
    opt_get_int(s, 6, "async", &m.async, nullptr);
  } else {
    m.speed = arg_opt_int(s, 6, -1);
    if (with_anim_speed) {
      m.anim_speed = arg_opt_int(s, 7, -1);
      // The effect comes after the animation speed here, and one place earlier for commands
      // without it.
      m.fx = arg_opt_int(s, 8, 0);
    } else {
      m.fx = arg_opt_int(s, 7, 0);
    }
  }
  auto* state = static_cast<MoveState*>(mem_alloc(sizeof(MoveState), 0));
  if (!state) return ERR_MEM;
  *state = m;
  // Hands the record over: move_object_run frees it on failure, on arrival, or through the
  // asynchronous drawing, so it must not be touched afterwards.
  return move_object_run(state);
}

int cmd_move_brush(VmState* s) { return move_command(s, OBJ_BRUSH, false); }
int cmd_move_text_object(VmState* s) { return move_command(s, OBJ_TEXTOBJECT, false); }
int cmd_move_layer(VmState* s) { return move_command(s, OBJ_LAYER, false); }
int cmd_move_anim(VmState* s) { return move_command(s, OBJ_ANIM, true); }
int cmd_move_sprite(VmState* s) { return move_command(s, OBJ_SPRITE, true); }

const CommandTable kMoveObjectCommands[] = {
    {"MoveBrush", cmd_move_brush},
    {"MoveAnim", cmd_move_anim},
    {"MoveTextObject", cmd_move_text_object},
    {"MoveLayer", cmd_move_layer},
    {"MoveSprite", cmd_move_sprite},
    {nullptr, nullptr},
};

const ConstantTable kMoveObjectConstants[] = {
    {"BOUNCE", nullptr, MOVEFX_BOUNCE},         {"SMOOTHOUT", nullptr, MOVEFX_SMOOTHOUT},
    {"DAMPED", nullptr, MOVEFX_DAMPED},         {"SINE", nullptr, MOVEFX_SINE},
    {"BIGSINE", nullptr, MOVEFX_BIGSINE},       {"LOWERCURVE", nullptr, MOVEFX_LOWERCURVE},
    {"UPPERCURVE", nullptr, MOVEFX_UPPERCURVE}, {nullptr, nullptr, 0},
};

}  // namespace

ErrorCode moveobject_library_open(VmState* vm)
{
  register_commands(vm, nullptr, kMoveObjectCommands, 0);
  if (ErrorCode code = register_library(kMoveObjectCommands, "moveobject")) return code;
  register_constants(vm, kMoveObjectConstants, 0);
  return ERR_NONE;
}
