/*
 * Turns script arguments into a TransitionState and has run_transition play it. A transition
 * command checks its argument count, takes a block of defaults from new_block, overwrites them
 * from positional arguments or an option table, and passes the block to run_until_settled, whose
 * result it returns. ClearScreen also makes a picture to change to and frees it afterwards, and
 * UndoFX first searches the shown picture for its layer. GetRandomFX runs nothing and only pushes
 * a number. Opening the library registers the commands and constants and gives the display client
 * its transition_running entry.
 */
#include "fx/transitionfx_library.h"

#include <cstring>

#include "core/args/command_args.h"
#include "core/auxlib/auxlib.h"
#include "core/runtime/library_registry.h"
#include "core/vm/vm.h"
#include "display/display_client.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "fx/effect_table.h"
#include "fx/transition_driver.h"
#include "layers/bgpic_store.h"
#include "layers/layer_list.h"

namespace {

// A fresh block for a command.
TransitionState new_block(VmState* vm, int mode)
{
  // The empty braces zero the whole block, so target starts as NULL, meaning the current display,
  // and flags such as async, as_layer and emulate_bgpic are off unless an option turns them on.
  TransitionState b{};
  b.vm = vm;
  b.mode = mode;
  b.type = FX_RANDOMEFFECT;
  b.speed = -1;
  b.parameter = FX_RANDOMPARAMETER;
  b.undo_level = 1;
  // A marker rather than 0, because 0 is a position a script may really ask for.
  b.bgpic_x = b.bgpic_y = FX_POSITION_UNSET;
  // Hiding and removing run the effect backwards. UndoFX builds its block with OBJ_REMOVELAYER and
  // so is reversed too.
  b.reverse = mode == OBJ_HIDELAYER || mode == OBJ_REMOVELAYER;
  return b;
}

// The optional arguments from first on: the option table when it is the
// last argument given and stands at first, else positional type, speed
// and parameter. 1 when a table was read.
int read_optional(VmState* vm, int first, TransitionState* b)
{
  // The table counts only as the very last argument. With first = 2, a call with two arguments
  // whose second is a table takes this branch; a third argument after the table sends the call to
  // the positional reads below.
  const int top = vm_get_top(vm);
  if (top == first && vm_type(vm, first) == VMAPI_TTABLE) {
    transition_read_options(vm, first, b);
    return 1;
  }
  // For first = 2 these are arguments 2, 3 and 4; for the object commands, with first = 4, they
  // are 4, 5 and 6.
  b->type = arg_opt_int(vm, first, FX_RANDOMEFFECT);
  b->speed = arg_opt_int(vm, first + 1, -1);
  b->parameter = arg_opt_int(vm, first + 2, FX_RANDOMPARAMETER);
  return 0;
}

// The "x", "y" of a picture's position in an option table.
void read_picture_position(VmState* vm, int index, TransitionState* b)
{
  opt_get_int(vm, index, "x", &b->bgpic_x, nullptr);
  opt_get_int(vm, index, "y", &b->bgpic_y, nullptr);
}

// Runs the block again while the driver asks for it (a resize).
int run_until_settled(TransitionState* b)
{
  // The flag is cleared before each pass, since one left over from the last pass would keep the
  // loop going. An error ends the loop even when a restart was asked for.
  int result;
  do {
    b->restart = 0;
    result = run_transition(b);
  } while (result == 0 && b->restart);
  return result;
}

// The "x" and "y" keys are looked for only when a table was read; the positional form leaves the
// picture's position unset.
int cmd_display_transition_fx(VmState* s)
{
  arg_check_count(s, 1, 4, 0, 0);
  TransitionState b = new_block(s, OBJ_BGPIC);
  arg_check_object_ref(&b.object, s, 1);
  if (read_optional(s, 2, &b)) read_picture_position(s, 2, &b);
  // Only the option table can set async, so the positional form never ends here.
  if (b.async) return ERR_WRONGUSAGE;
  return run_until_settled(&b);
}

// Changes to a plain picture made just for this call. The arguments are type, colour, speed and
// parameter, or type, colour and an option table; read_optional does not fit because the colour
// stands between the type and the rest.
int cmd_clear_screen(VmState* s)
{
  arg_check_count(s, 1, 4, 0, 0);
  TransitionState b = new_block(s, OBJ_BGPIC);
  uint32_t colour = 0;
  if (vm_get_top(s) == 3 && vm_type(s, 3) == VMAPI_TTABLE) {
    transition_read_options(s, 3, &b);
    read_picture_position(s, 3, &b);
    colour = static_cast<uint32_t>(arg_opt_number(s, 2, 0));
    // Must come after transition_read_options, which resets the type to random and then reads the
    // table's own "type". The first argument therefore wins over that key.
    b.type = arg_check_int(s, 1);
  } else {
    b.type = arg_check_int(s, 1);
    colour = static_cast<uint32_t>(arg_opt_number(s, 2, 0));
    b.speed = arg_opt_int(s, 3, -1);
    b.parameter = arg_opt_int(s, 4, FX_RANDOMPARAMETER);
  }
  // Tested before the picture is made, so this return has nothing to free.
  if (b.async) return ERR_WRONGUSAGE;
  DisplayRecord* d = display_current();
  // The plain picture takes the size of the one now shown, or 1 by 1 when there is no display or
  // no picture on it.
  const BgPicRecord* shown = d ? d->output.bgpic : nullptr;
  ObjectRef ref = automatic_ref();
  BgPicRecord* plain = nullptr;
  // The mask keeps the low 24 bits of the colour: 0xFF112233 becomes 0x112233.
  if (ErrorCode code = bgpic_create_plain(&ref, shown ? shown->width : 1, shown ? shown->height : 1,
                                          colour & 0xFFFFFF, &plain))
    return code;
  // The picture was requested with an automatic reference, so the one it really got is read back
  // from its record.
  b.object = plain->header.ref;
  const int result = run_until_settled(&b);
  // Kept (orphaned) while the display shows it, freed on every other path.
  bgpic_free(s, plain->header.ref, 0);
  return result;
}

// Shared body of the show, hide and remove commands, which differ in the mode: it sets the
// direction in new_block and decides whether the emulation options are read.
int layer_command(VmState* s, int mode)
{
  arg_check_count(s, 1, 4, 0, 0);
  TransitionState b = new_block(s, mode);
  int index = 0;
  if (ErrorCode code = layer_arg_index(s, 1, &index)) return code;
  b.object = ObjectRef{index, nullptr};
  // read_optional has to stay on the left of the &&: it must run for all three modes, while the
  // emulation keys are read only for ShowLayerFX with a table.
  if (read_optional(s, 2, &b) && mode == OBJ_LAYER) {
    opt_get_int(s, 2, "bgpicemu", &b.emulate_bgpic, nullptr);
    if (b.emulate_bgpic) {
      ObjectRef ref{};
      int present = 0;
      opt_get_object_ref(s, 2, "bgpic", &ref, &present);
      // Emulation has no default picture, so "bgpicemu" without "bgpic" is an error and not a
      // plain layer transition.
      if (!present) return ERR_MISSINGPARAMTR;
      if (ErrorCode code = bgpic_find(s, ref, &b.emulation_bgpic, 0)) return code;
      b.emulation_bgpic->layers_changed = 0;
    }
  }
  return run_until_settled(&b);
}

int cmd_show_layer_fx(VmState* s) { return layer_command(s, OBJ_LAYER); }
int cmd_hide_layer_fx(VmState* s) { return layer_command(s, OBJ_HIDELAYER); }
int cmd_remove_layer_fx(VmState* s) { return layer_command(s, OBJ_REMOVELAYER); }

// Shared body for brushes and text objects. The position is read before the options because a
// table's "dx" and "dy" are stored in the same x and y and must come last to take effect.
int object_command(VmState* s, int mode)
{
  arg_check_count(s, 3, 6, 0, 0);
  TransitionState b = new_block(s, mode);
  arg_check_object_ref(&b.object, s, 1);
  b.x = arg_check_int(s, 2);
  b.y = arg_check_int(s, 3);
  read_optional(s, 4, &b);
  return run_until_settled(&b);
}

int cmd_display_brush_fx(VmState* s) { return object_command(s, OBJ_BRUSH); }
int cmd_display_text_object_fx(VmState* s) { return object_command(s, OBJ_TEXTOBJECT); }

int cmd_display_bgpic_part_fx(VmState* s)
{
  arg_check_count(s, 5, 11, 0, 0);
  TransitionState b = new_block(s, OBJ_BGPICPART);
  arg_check_object_ref(&b.object, s, 1);
  // The destination starts out as the source corner, so a part taken from 10,20 appears at 10,20
  // unless another place is given.
  b.part_x = b.x = arg_check_int(s, 2);
  b.part_y = b.y = arg_check_int(s, 3);
  b.width = arg_check_int(s, 4);
  b.height = arg_check_int(s, 5);
  // Arguments 9 to 11 belong to the positional form only. In the table form "dx", "dy" and
  // "layers" have already filled the same three fields.
  if (!read_optional(s, 6, &b)) {
    b.x = arg_opt_int(s, 9, b.x);
    b.y = arg_opt_int(s, 10, b.y);
    b.as_layer = arg_opt_int(s, 11, 0);
  }
  const DisplayRecord* d = display_current();
  // Showing the part as a layer needs a current display that has layers switched on; without
  // as_layer neither is demanded here.
  if (b.as_layer && !(d && d->output.layers_on)) return ERR_WRONGUSAGE;
  return run_until_settled(&b);
}

// Takes back an earlier drawing by finding the layer it left and running a remove transition on
// it. The layer is named by its kind and object, not by its index.
int cmd_undo_fx(VmState* s)
{
  arg_check_count(s, 2, 6, 0, 0);
  const DisplayRecord* d = display_current();
  if (!d || !d->output.layers_on) return ERR_NOLAYERS;
  TransitionState b = new_block(s, OBJ_REMOVELAYER);
  b.undo_kind = arg_check_int(s, 1);
  ObjectRef wanted{};
  arg_check_object_ref(&wanted, s, 2);
  // The level comes from "undolevel" in a table, or else from the sixth argument, after type,
  // speed and parameter at 3 to 5.
  if (!read_optional(s, 3, &b)) b.undo_level = arg_opt_int(s, 6, 1);
  // The undo_level-th layer of that kind showing the object, from the front.
  const BgPicRecord* p = d->output.bgpic;
  int matches = 0;
  // Indexes are 1-based with the front layer last, so counting down meets the newest position in
  // the stack first.
  for (int i = layer_count(p); i >= 1; i--) {
    const pmLayer* l = layer_by_index(p, i);
    if (static_cast<int>(l->kind) != b.undo_kind || l->undo_object.id != wanted.id ||
        l->undo_object.handle != wanted.handle)
      continue;
    // With undo_level 2 the first match makes matches 1 and is passed over, and the second makes
    // it 2 and is taken. A level of 1 or less takes the frontmost match.
    if (++matches < b.undo_level) continue;
    b.object = ObjectRef{i, nullptr};
    // Returning from inside the loop matters: the run may change the layer list, and i and l
    // describe it only as it was before.
    return run_until_settled(&b);
  }
  // Reached when fewer than undo_level layers match, including when none does.
  return ERR_FINDARRAY;
}

int cmd_get_random_fx(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  vm_push_number(s, transition_random_type(arg_check_int(s, 1)));
  return 1;
}

const CommandTable kTransitionFxCommands[] = {
    {"DisplayBrushFX", cmd_display_brush_fx},
    {"DisplayTextObjectFX", cmd_display_text_object_fx},
    {"DisplayTransitionFX", cmd_display_transition_fx},
    {"DisplayBGPicPartFX", cmd_display_bgpic_part_fx},
    {"UndoFX", cmd_undo_fx},
    {"ShowLayerFX", cmd_show_layer_fx},
    {"HideLayerFX", cmd_hide_layer_fx},
    {"RemoveLayerFX", cmd_remove_layer_fx},
    {"GetRandomFX", cmd_get_random_fx},
    {"ClearScreen", cmd_clear_screen},
    {nullptr, nullptr},
};

// Effect names stand for the type numbers of TransitionState, and some share one: SCROLLLEFT and
// SCROLLWEST are both 47. RANDOMEFFECT and RANDOMPARAMETER repeat the values of FX_RANDOMEFFECT
// and FX_RANDOMPARAMETER as literals, so a change to either constant has to be made here too.
const ConstantTable kTransitionFxConstants[] = {
    {"HSTRIPES2", nullptr, 1},
    {"HSTRIPES4", nullptr, 2},
    {"HSTRIPES8", nullptr, 3},
    {"HSTRIPES16", nullptr, 4},
    {"HSTRIPES32", nullptr, 5},
    {"HSTRIPES64", nullptr, 6},
    {"VSTRIPES2", nullptr, 8},
    {"VSTRIPES4", nullptr, 9},
    {"VSTRIPES8", nullptr, 10},
    {"VSTRIPES16", nullptr, 11},
    {"VSTRIPES32", nullptr, 12},
    {"VSTRIPES64", nullptr, 13},
    {"HBLINDS8", nullptr, 14},
    {"HBLINDS16", nullptr, 15},
    {"HBLINDS32", nullptr, 16},
    {"HBLINDS64", nullptr, 17},
    {"HBLINDS128", nullptr, 18},
    {"VBLINDS8", nullptr, 19},
    {"VBLINDS16", nullptr, 20},
    {"VBLINDS32", nullptr, 21},
    {"VBLINDS64", nullptr, 22},
    {"VBLINDS128", nullptr, 23},
    {"HOPENCURTAIN", nullptr, 26},
    {"VOPENCURTAIN", nullptr, 24},
    {"HCLOSECURTAIN", nullptr, 27},
    {"VCLOSECURTAIN", nullptr, 25},
    {"REVEALLEFT", nullptr, 30},
    {"REVEALRIGHT", nullptr, 31},
    {"REVEALTOP", nullptr, 32},
    {"REVEALBOTTOM", nullptr, 33},
    {"BARS", nullptr, 28},
    {"QUARTERS", nullptr, 29},
    {"HLINES2", nullptr, 35},
    {"VLINES2", nullptr, 34},
    {"HLINES", nullptr, 36},
    {"VLINES", nullptr, 37},
    {"CROSSFADE", nullptr, 115},
    {"RANDOMEFFECT", nullptr, 140},
    {"FADE", nullptr, 116},
    {"BLEND", nullptr, 117},
    {"RECTCENTER", nullptr, 38},
    {"RECTNORTH", nullptr, 39},
    {"RECTNORTHEAST", nullptr, 40},
    {"RECTEAST", nullptr, 41},
    {"RECTSOUTHEAST", nullptr, 42},
    {"RECTSOUTH", nullptr, 43},
    {"RECTSOUTHWEST", nullptr, 44},
    {"RECTWEST", nullptr, 45},
    {"RECTNORTHWEST", nullptr, 46},
    {"SCROLLLEFT", nullptr, 47},
    {"SCROLLRIGHT", nullptr, 48},
    {"SCROLLTOP", nullptr, 49},
    {"SCROLLBOTTOM", nullptr, 50},
    {"SCROLLWEST", nullptr, 47},
    {"SCROLLEAST", nullptr, 48},
    {"SCROLLNORTH", nullptr, 49},
    {"SCROLLSOUTH", nullptr, 50},
    {"SCROLLSOUTHWEST", nullptr, 53},
    {"SCROLLSOUTHEAST", nullptr, 52},
    {"SCROLLNORTHWEST", nullptr, 54},
    {"SCROLLNORTHEAST", nullptr, 51},
    {"STRETCHLEFT", nullptr, 55},
    {"STRETCHRIGHT", nullptr, 56},
    {"STRETCHTOP", nullptr, 57},
    {"STRETCHBOTTOM", nullptr, 58},
    {"HSTRETCHCENTER", nullptr, 59},
    {"VSTRETCHCENTER", nullptr, 60},
    {"ZOOMCENTER", nullptr, 61},
    {"ZOOMNORTH", nullptr, 62},
    {"ZOOMNORTHEAST", nullptr, 63},
    {"ZOOMEAST", nullptr, 64},
    {"ZOOMSOUTHEAST", nullptr, 65},
    {"ZOOMSOUTH", nullptr, 66},
    {"ZOOMSOUTHWEST", nullptr, 67},
    {"ZOOMWEST", nullptr, 68},
    {"ZOOMNORTHWEST", nullptr, 69},
    {"HFLOWTOP", nullptr, 70},
    {"HFLOWBOTTOM", nullptr, 71},
    {"VFLOWLEFT", nullptr, 72},
    {"VFLOWRIGHT", nullptr, 73},
    {"HOPENGATE", nullptr, 74},
    {"HCLOSEGATE", nullptr, 75},
    {"VOPENGATE", nullptr, 76},
    {"VCLOSEGATE", nullptr, 77},
    {"PUSHLEFT", nullptr, 78},
    {"PUSHRIGHT", nullptr, 79},
    {"PUSHTOP", nullptr, 80},
    {"PUSHBOTTOM", nullptr, 81},
    {"PUZZLE", nullptr, 82},
    {"DIAGONAL", nullptr, 83},
    {"RANDOMPARAMETER", nullptr, -1},
    {"ROLLTOP", nullptr, 84},
    {"WALLPAPERTOP", nullptr, 86},
    {"RECTBACKCENTER", nullptr, 88},
    {"RECTBACKNORTH", nullptr, 89},
    {"RECTBACKNORTHEAST", nullptr, 90},
    {"RECTBACKEAST", nullptr, 91},
    {"RECTBACKSOUTHEAST", nullptr, 92},
    {"RECTBACKSOUTH", nullptr, 93},
    {"RECTBACKSOUTHWEST", nullptr, 94},
    {"RECTBACKWEST", nullptr, 95},
    {"RECTBACKNORTHWEST", nullptr, 96},
    {"HSTRIPES", nullptr, 0},
    {"VSTRIPES", nullptr, 7},
    {"WALLPAPERLEFT", nullptr, 87},
    {"ROLLLEFT", nullptr, 85},
    {"WATER1", nullptr, 134},
    {"WATER2", nullptr, 135},
    {"WATER3", nullptr, 136},
    {"WATER4", nullptr, 137},
    {"STRUDEL", nullptr, 138},
    {"DISSOLVE", nullptr, 139},
    {"CLOCKWIPE", nullptr, 97},
    {"STAR", nullptr, 98},
    {"HSTRANGEPUSH", nullptr, 99},
    {"VSTRANGEPUSH", nullptr, 100},
    {"PIXELZOOM1", nullptr, 132},
    {"PIXELZOOM2", nullptr, 133},
    {"ZOOMIN", nullptr, 118},
    {"ZOOMOUT", nullptr, 119},
    {"CRUSHLEFT", nullptr, 120},
    {"CRUSHRIGHT", nullptr, 121},
    {"CRUSHTOP", nullptr, 122},
    {"CRUSHBOTTOM", nullptr, 123},
    {"VFLIPCOIN", nullptr, 124},
    {"VLOWFLIPCOIN", nullptr, 125},
    {"HFLIPCOIN", nullptr, 126},
    {"HLOWFLIPCOIN", nullptr, 127},
    {"SLIDELEFT", nullptr, 101},
    {"SLIDERIGHT", nullptr, 102},
    {"SLIDETOP", nullptr, 103},
    {"SLIDEBOTTOM", nullptr, 104},
    {"SPIRAL", nullptr, 105},
    {"SWISS", nullptr, 106},
    {"QUADRECT", nullptr, 107},
    {"HSPLIT", nullptr, 108},
    {"VSPLIT", nullptr, 109},
    {"UPNDOWN", nullptr, 110},
    {"CARDTOP", nullptr, 111},
    {"CARDBOTTOM", nullptr, 112},
    {"TURNDOWNTOP", nullptr, 128},
    {"TURNDOWNBOTTOM", nullptr, 129},
    {"TURNDOWNLEFT", nullptr, 130},
    {"TURNDOWNRIGHT", nullptr, 131},
    {"SUN", nullptr, 114},
    {nullptr, nullptr, 0},
};

}  // namespace

void transition_read_options(VmState* vm, int index, TransitionState* b)
{
  // These four are reset whatever the caller put there, and serve as defaults for keys the table
  // leaves out. A caller that has its own value for one of them must store it after this call.
  b->type = FX_RANDOMEFFECT;
  b->speed = -1;
  b->parameter = FX_RANDOMPARAMETER;
  b->undo_level = 1;
  opt_get_int(vm, index, "type", &b->type, nullptr);
  opt_get_int(vm, index, "speed", &b->speed, nullptr);
  opt_get_int(vm, index, "parameter", &b->parameter, nullptr);
  opt_get_int(vm, index, "undolevel", &b->undo_level, nullptr);
  // No default is set for the position here, so coordinates the caller read from positional
  // arguments stand when the table has no "dx" or "dy".
  opt_get_int(vm, index, "dx", &b->x, nullptr);
  opt_get_int(vm, index, "dy", &b->y, nullptr);
  opt_get_int(vm, index, "layers", &b->as_layer, nullptr);
  opt_get_int(vm, index, "forcerealtimelayers", &b->force_realtime, nullptr);
  opt_get_int(vm, index, "async", &b->async, nullptr);
  opt_get_int(vm, index, "noborderfade", &b->no_border_fade, nullptr);
}

ErrorCode transitionfx_library_open(VmState* vm)
{
  register_commands(vm, nullptr, kTransitionFxCommands, 0);
  // A failure returns before the constants are registered and the display client is touched, but
  // after the commands were registered.
  if (ErrorCode code = register_library(kTransitionFxCommands, "transitionfx")) return code;
  register_constants(vm, kTransitionFxConstants, 0);
  display_client().transition_running = transition_running_flag;
  return ERR_NONE;
}
