/*
 * Connects the drawing commands to the script runtime and keeps the switch that can send shapes to
 * another library's path drawer. Opening resets the draw style and the switch, installs the shape
 * layers, then registers commands, library and constants in that order. The switch and the drawer
 * pointer are set independently, and a shape command gets both through one query that answers null
 * unless both are set.
 */
#include "layers/draw_library.h"

#include "core/auxlib/auxlib.h"
#include "core/runtime/library_registry.h"
#include "display/records.h"
#include "layers/draw_commands.h"
#include "layers/draw_style.h"
#include "layers/shape_geometry.h"
#include "layers/shape_layers.h"

namespace {

// Reset at every open, unlike the drawer below, which stays installed until
// draw_set_vec_shape_drawer replaces it.
int g_force_path_use = 0;
VecShapeDrawer g_vec_shape_drawer = nullptr;

}  // namespace

// The null row ends the table, since neither registration call is given a length; new commands go
// above it.
const CommandTable kDrawCommands[] = {
    {"Box", cmd_box},
    {"Plot", cmd_plot},
    {"Ellipse", cmd_ellipse},
    {"Line", cmd_line},
    {"Circle", cmd_circle},
    {"Polygon", cmd_polygon},
    {"SetFillStyle", cmd_set_fill_style},
    {"ReadPixel", cmd_read_pixel},
    {"Cls", cmd_cls},
    {"Arc", cmd_arc},
    {"SetFormStyle", cmd_set_form_style},
    {"SetLineWidth", cmd_set_line_width},
    {"GetFillStyle", cmd_get_fill_style},
    {"GetFormStyle", cmd_get_form_style},
    {"GetLineWidth", cmd_get_line_width},
    {nullptr, nullptr},
};

// Colours are 0xRRGGBB with a zero top byte, which a colour argument reads as no transparency. The
// null row ends this table too.
const ConstantTable kDrawConstants[] = {
    {"BLACK", nullptr, 0x000000},
    {"MAROON", nullptr, 0x800000},
    {"GREEN", nullptr, 0x008000},
    {"OLIVE", nullptr, 0x808000},
    {"NAVY", nullptr, 0x000080},
    {"PURPLE", nullptr, 0x800080},
    {"TEAL", nullptr, 0x008080},
    {"GRAY", nullptr, 0x808080},
    {"SILVER", nullptr, 0xC0C0C0},
    {"RED", nullptr, 0xFF0000},
    {"LIME", nullptr, 0x00FF00},
    {"YELLOW", nullptr, 0xFFFF00},
    {"BLUE", nullptr, 0x0000FF},
    {"FUCHSIA", nullptr, 0xFF00FF},
    {"AQUA", nullptr, 0x00FFFF},
    {"WHITE", nullptr, 0xFFFFFF},
    {"FILLNONE", nullptr, FILLNONE},
    {"FILLCOLOR", nullptr, FILLCOLOR},
    {"FILLGRADIENT", nullptr, FILLGRADIENT},
    {"FILLTEXTURE", nullptr, FILLTEXTURE},
    {"BOX", nullptr, OBJ_BOX},
    {"LINE", nullptr, OBJ_LINE},
    {"CIRCLE", nullptr, OBJ_CIRCLE},
    {"PLOT", nullptr, OBJ_PLOT},
    {"ELLIPSE", nullptr, OBJ_ELLIPSE},
    {"POLYGON", nullptr, OBJ_POLYGON},
    {"ARC", nullptr, OBJ_ARC},
    {nullptr, nullptr, 0},
};

ErrorCode draw_library_open(VmState* vm)
{
  // Called with the globals table on the top. The point buffers come from
  // the scratch pool when a shape first needs them.
  draw_style_reset();
  g_force_path_use = 0;
  shape_layers_install();
  register_commands(vm, nullptr, kDrawCommands, 0);
  // A failure here returns before the constants are registered, while the commands registered just
  // above are not taken back by this function.
  const ErrorCode code = register_library(kDrawCommands, "draw");
  if (code) return code;
  register_constants(vm, kDrawConstants, 0);
  return ERR_NONE;
}

void draw_shutdown(VmState*) { shape_scratch_free_all(); }

void draw_set_force_path_use(int on) { g_force_path_use = on; }
int draw_force_path_use() { return g_force_path_use; }
void draw_set_vec_shape_drawer(VecShapeDrawer drawer) { g_vec_shape_drawer = drawer; }
// Callers need only test this result for null: it covers both the switch being off and no drawer
// being installed.
VecShapeDrawer draw_forced_path_drawer() { return g_force_path_use ? g_vec_shape_drawer : nullptr; }
