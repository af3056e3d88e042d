#include "layers/layers_library.h"

#include "core/auxlib/auxlib.h"
#include "core/objects/object_registry.h"
#include "core/runtime/library_registry.h"
#include "display/attribute_query.h"
#include "layers/layer_commands.h"
#include "layers/layer_seams.h"

ObjectHeader* movelist_list = nullptr;

namespace {

// The move lists and the style commands are built with their own parts.
int cmd_not_built(VmState*) { return ERR_UNIMPLCMD; }

}  // namespace

LayerSeams& layer_seams()
{
  static LayerSeams seams{};
  return seams;
}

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
    {"AddMove", cmd_not_built},
    {"ClearMove", cmd_not_built},
    {"SetLayerStyle", cmd_not_built},
    {"GetLayerStyle", cmd_not_built},
    {"TransformLayer", cmd_not_built},
    {"SetLayerAnchor", cmd_not_built},
    {"SetLayerTransparency", cmd_not_built},
    {"SetLayerLight", cmd_not_built},
    {"SetLayerTint", cmd_not_built},
    {"SetLayerFilter", cmd_not_built},
    {"ScaleLayer", cmd_not_built},
    {"RotateLayer", cmd_not_built},
    {"NextFrame", cmd_not_built},
    {"SetLayerZPos", cmd_not_built},
    {"TranslateLayer", cmd_not_built},
    {"LayerToFront", cmd_not_built},
    {"LayerToBack", cmd_not_built},
    {"SetLayerShadow", cmd_not_built},
    {"SetLayerBorder", cmd_not_built},
    {"ModifyLayerFrames", cmd_not_built},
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
    {"DoMove", cmd_not_built},
    {nullptr, nullptr},
};

ErrorCode layers_library_open(VmState* vm)
{
  // Called with the globals table on the top.
  register_commands(vm, nullptr, kLayersCommands, 0);
  ErrorCode code = register_library(kLayersCommands, "layers");
  if (code) return code;
  attribute_row_add(OBJ_LAYER, layer_attribute_row);
  return register_object_list(&movelist_list);
}

// No MoveList is made until the move lists are built: the list stays empty.
void layers_shutdown(VmState*) { movelist_list = nullptr; }
