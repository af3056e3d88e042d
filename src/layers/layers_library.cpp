/*
 * Registers the layer commands with the script VM and holds the state they share. Opening adds the
 * command table first, then the layer attribute row, the style setup and the move list head,
 * stopping early if the library registration fails. Shutdown frees the move lists and the style
 * scratch data.
 */
#include "layers/layers_library.h"

#include "core/auxlib/auxlib.h"
#include "core/objects/object_registry.h"
#include "core/runtime/library_registry.h"
#include "display/attribute_query.h"
#include "layers/layer_commands.h"
#include "layers/layer_seams.h"
#include "layers/layer_style.h"
#include "layers/move_list.h"

ObjectHeader* movelist_list = nullptr;

// The static inside the function is built on the first call, so the reference is valid however
// early a caller asks, and every caller shares the one value-initialized record.
LayerSeams& layer_seams()
{
  static LayerSeams seams{};
  return seams;
}

// The null pair ends the table and must stay last, since neither registration call is passed a
// length. SetLayerLight and SetLayerTint run the same handler.
const CommandTable kLayersCommands[] = {
    {"EnableLayers", cmd_enable_layers},
    {"DisableLayers", cmd_disable_layers},
    {"InsertLayer", cmd_insert_layer},
    {"ShowLayer", cmd_show_layer},
    {"HideLayer", cmd_hide_layer},
    {"RemoveLayer", cmd_remove_layer},
    {"SwapLayers", cmd_swap_layers},
    {"Undo", cmd_undo},
    {"FreeLayers", cmd_free_layers},
    {"SetLayerName", cmd_set_layer_name},
    {"Collision", cmd_collision},
    {"DumpLayers", cmd_dump_layers},
    {"AddMove", cmd_add_move},
    {"ClearMove", cmd_clear_move},
    {"SetLayerStyle", cmd_set_layer_style},
    {"GetLayerStyle", cmd_get_layer_style},
    {"TransformLayer", cmd_transform_layer},
    {"SetLayerAnchor", cmd_set_layer_anchor},
    {"SetLayerTransparency", cmd_set_layer_transparency},
    {"SetLayerLight", cmd_set_layer_tint},
    {"SetLayerTint", cmd_set_layer_tint},
    {"SetLayerFilter", cmd_set_layer_filter},
    {"ScaleLayer", cmd_scale_layer},
    {"RotateLayer", cmd_rotate_layer},
    {"NextFrame", cmd_next_frame},
    {"SetLayerZPos", cmd_set_layer_zpos},
    {"TranslateLayer", cmd_translate_layer},
    {"LayerToFront", cmd_layer_to_front},
    {"LayerToBack", cmd_layer_to_back},
    {"SetLayerShadow", cmd_set_layer_shadow},
    {"SetLayerBorder", cmd_set_layer_border},
    {"ModifyLayerFrames", cmd_modify_layer_frames},
    {"GetLayerAtPos", cmd_get_layer_at_pos},
    {"LayerExists", cmd_layer_exists},
    {"CreateLayer", cmd_create_layer},
    {"SelectLayer", cmd_select_layer},
    {"PlayLayer", cmd_play_layer},
    {"StopLayer", cmd_stop_layer},
    {"PauseLayer", cmd_pause_layer},
    {"ResumeLayer", cmd_resume_layer},
    {"SeekLayer", cmd_seek_layer},
    {"SetLayerVolume", cmd_set_layer_volume},
    {"DoMove", cmd_do_move},
    {nullptr, nullptr},
};

ErrorCode layers_library_open(VmState* vm)
{
  // Called with the globals table on the top.
  register_commands(vm, nullptr, kLayersCommands, 0);
  // An error here returns with the commands already registered but without the attribute row,
  // styles or object list.
  ErrorCode code = register_library(kLayersCommands, "layers");
  if (code) return code;
  attribute_row_add(OBJ_LAYER, layer_attribute_row);
  layer_style_install();
  // Passes the address of the head, so the registry can follow the list as the head changes.
  return register_object_list(&movelist_list);
}

void layers_shutdown(VmState*)
{
  move_lists_free_all();
  layer_style_release_scratch();
}
