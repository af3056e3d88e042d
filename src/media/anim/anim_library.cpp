// The "anim" library's command and constant tables, its GetAttribute row
// and its open function.
#include "media/anim/anim_library.h"

#include "core/args/command_args.h"
#include "core/auxlib/auxlib.h"
#include "core/files/loader_list.h"
#include "core/runtime/library_registry.h"
#include "core/vm/vm.h"
#include "display/attribute_codes.h"
#include "display/attribute_query.h"
#include "layers/brush_commands.h"
#include "media/anim/anim_commands.h"
#include "media/anim/anim_frames.h"
#include "media/anim/anim_reader.h"
#include "media/anim/anim_save.h"
#include "media/anim/anim_record.h"
#include "media/anim/play_anim.h"

namespace {

// GetAttribute(#ANIM, id, attr [, frame]). A disk anim holds no frames: its
// frames get a mask from the transparent colour and an alpha plane when
// they are loaded with alpha or transparency.
int anim_row(VmState* s, int attr)
{
  // Argument 2 is the anim's id and argument 4 the optional frame. Lookup flags of 0 are used
  // here, unlike the layer code, which passes LOOKUP_ORPHANS to reach anims freed while shown.
  AnimRecord* a = nullptr;
  if (ErrorCode code = find_anim(s, arg_ref(s, 2), &a, 0)) return code;
  switch (attr) {
    case ATTR_WIDTH: return attribute_number(s, a->width);
    case ATTR_HEIGHT: return attribute_number(s, a->height);
    case ATTR_TRANSPARENTCOLOR: return attribute_number(s, a->transparent_color);
    case ATTR_NUMFRAMES: return attribute_number(s, a->frame_count);
    case ATTR_HASMASK:
      // For a memory anim, frame 1 answers for all frames. Frames inserted by anim_modify_frames
      // get a mask or alpha plane by the same test, so the answer holds after an insert.
      return attribute_number(s, a->from_disk ? a->transparent_color != ANIM_NOCOLOR : a->masks[0] != nullptr);
    case ATTR_HASALPHA:
      return attribute_number(s, a->from_disk ? (a->load_alpha || a->load_transparency) : a->alphas[0] != nullptr);
    case ATTR_FRAMEDELAY: {
      // A missing frame argument becomes 0, which the range check refuses, so this attribute needs
      // a frame. Scripts count from 1 and anim_frame_delay from 0: in an anim of 5 frames, frame 5
      // reads index 4.
      const int frame = arg_opt_int(s, 4, 0);
      if (frame < 1 || frame > a->frame_count) return ERR_ANIMFRAME;
      return attribute_number(s, anim_frame_delay(a, frame - 1));
    }
    case ATTR_LOADER: vm_push_string(s, loader_name(a->loader)); return 1;
    default: return ERR_UNKNOWNATTR;
  }
}

}  // namespace

// The pair of null pointers ends the table, so new commands go above it.
const CommandTable kAnimCommands[] = {
    {"LoadAnim", cmd_load_anim},
    {"CreateAnim", cmd_create_anim},
    {"CopyAnim", cmd_copy_anim},
    {"FreeAnim", cmd_free_anim},
    {"ScaleAnim", cmd_scale_anim},
    {"ModifyAnimFrames", cmd_modify_anim_frames},
    {"SetAnimFrameDelay", cmd_set_anim_frame_delay},
    {"GetAnimFrame", cmd_get_anim_frame},
    {"LoadAnimFrame", cmd_load_anim_frame},
    {"DisplayAnimFrame", cmd_display_anim_frame},
    {"SelectAnim", cmd_select_anim},
    {"IsAnim", cmd_is_anim},
    {"PlayAnim", cmd_play_anim},
    {"PlayAnimDisk", cmd_play_anim_disk},
    {"SaveAnim", cmd_save_anim},
    {"BeginAnimStream", cmd_begin_anim_stream},
    {"WriteAnimFrame", cmd_write_anim_frame},
    {"FinishAnimStream", cmd_finish_anim_stream},
    {nullptr, nullptr},
};

// Ends with a null name as well.
const ConstantTable kAnimConstants[] = {
    {"DEINTERLACE_DEFAULT", nullptr, DEINTERLACE_DEFAULT},
    {"DEINTERLACE_DOUBLE", nullptr, DEINTERLACE_DOUBLE},
    {nullptr, nullptr, 0},
};

// Registers the commands, the constants, the attribute row and the two object lists, in that
// order. The first error ends the opening and is returned, and the steps after it are not run.
ErrorCode anim_library_open(VmState* vm)
{
  // Called with the globals table on the top.
  register_commands(vm, nullptr, kAnimCommands, 0);
  ErrorCode code = register_library(kAnimCommands, "anim");
  if (code) return code;
  register_constants(vm, kAnimConstants, 0);
  // Routes attribute queries for objects of type OBJ_ANIM to anim_row.
  attribute_row_add(OBJ_ANIM, anim_row);
  // Anims and anim streams live in separate object lists, and each has to be registered on its
  // own.
  if ((code = register_object_list(&anim_list)) != ERR_NONE) return code;
  return register_object_list(&anim_stream_list);
}
