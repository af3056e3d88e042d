// The "graphics" script library: its command table (colours, frame timing,
// refresh brackets, pointers, clip regions, asynchronous drawing, attribute
// queries and snapshots, each built by the part that owns it), its constant
// table, its object lists, the pseudo display and the frame-rate limit.
#include "display/graphics_library.h"

#include "core/auxlib/auxlib.h"
#include "core/objects/object_registry.h"
#include "core/runtime/library_registry.h"
#include "core/runtime/runtime_tags.h"
#include "base/mem.h"
#include "display/async_draw.h"
#include "display/attribute_codes.h"
#include "display/attribute_query.h"
#include "display/attribute_rows.h"
#include "display/clip_regions.h"
#include "display/display_create.h"
#include "display/display_record.h"
#include "display/graphics_commands.h"
#include "display/output_state.h"
#include "display/pointers.h"
#include "display/safe_blit.h"
#include "display/snapshot.h"
#include "display/special_position.h"
#include "pixel/bitmap/bitmap_state.h"

namespace {

// Owned here: pseudo_new allocates it, pseudo_free releases it and puts null back, which
// graphics_pseudo_display then hands out.
DisplayRecord* g_pseudo = nullptr;
// Stays above zero: graphics_set_fps_limit turns zero and negative values into 60, so a frame time
// can be had by dividing by it.
int g_fps_limit = 60;

// Releases the record with what hangs off its output. The null check lets pseudo_new call it on
// the first open and graphics_free_all call it when no record was made.
void pseudo_free()
{
  if (!g_pseudo) return;
  // The proxies and the picture are reached through the record, so both go before the record
  // itself.
  output_state_free_proxies(&g_pseudo->output);
  // current_bgpic points to the same picture, so it is freed through bgpic alone; freeing both
  // would release one block twice.
  mem_free(g_pseudo->output.bgpic);
  mem_free(g_pseudo);
  g_pseudo = nullptr;
}

// A zeroed display record whose output draws into a brush-like target of
// no size: blits that give their own target bitmap use it.
ErrorCode pseudo_new()
{
  // A repeated open drops the previous record first; otherwise its memory would be lost when
  // g_pseudo is overwritten.
  pseudo_free();
  g_pseudo = static_cast<DisplayRecord*>(mem_alloc(sizeof(DisplayRecord), 1));
  auto* picture = static_cast<BgPicRecord*>(mem_alloc(sizeof(BgPicRecord), 1));
  // Both allocations are tested together: whichever one succeeded is given back and g_pseudo
  // returns to null, so pseudo_free never meets a record without its picture.
  if (!g_pseudo || !picture) {
    mem_free(g_pseudo);
    mem_free(picture);
    g_pseudo = nullptr;
    return ERR_MEM;
  }
  picture->header.type = OBJ_BGPIC;
  // The zeroed field would hold 0, a colour value in its own right (black), so the absence of a
  // transparent colour has to be stored explicitly.
  picture->transparent_color = NOTRANSPARENCY;
  list_init(&picture->layers);
  g_pseudo->header.type = OBJ_DISPLAY;
  // The record is a display by its header but a brush by its output device, so code that goes by
  // the device kind sees a brush and not a window.
  g_pseudo->output.device.kind = OBJ_BRUSH;
  g_pseudo->output.bgpic = g_pseudo->output.current_bgpic = picture;
  g_pseudo->output.margin_right = -1;
  // The zero left by the allocation would scale any coordinate to nothing; 1.0 leaves sizes as
  // they are.
  g_pseudo->ev.scale_x = g_pseudo->ev.scale_y = 1.0;
  return ERR_NONE;
}

// Builds a table row from a bare name: ATTR_CONSTANT(WIDTH) becomes "ATTRWIDTH" with the value
// ATTR_WIDTH. The # and ## operators take the argument unexpanded, so a name such as TEXT stays as
// written even where a header defines a macro TEXT.
#define ATTR_CONSTANT(name) {"ATTR" #name, nullptr, ATTR_##name}

}  // namespace

// The names are the ones scripts use. graphics_library_open uses the table twice, once to put the
// commands into the globals and once to register the library "graphics", so a new row reaches
// both. The row of nulls marks the end and must stay last.
const CommandTable kGraphicsCommands[] = {
    {"Red", cmd_red},
    {"Green", cmd_green},
    {"Blue", cmd_blue},
    {"RGB", cmd_rgb},
    {"ARGB", cmd_argb},
    {"MovePointer", cmd_move_pointer},
    {"HidePointer", cmd_hide_pointer},
    {"SetPointer", cmd_set_pointer},
    {"ShowPointer", cmd_show_pointer},
    {"GetAttribute", cmd_get_attribute},
    {"GetPen", cmd_get_pen},
    {"VWait", cmd_vwait},
    {"SetFPSLimit", cmd_set_fps_limit},
    {"GetFPSLimit", cmd_get_fps_limit},
    {"IsPicture", cmd_is_picture},
    {"GetRealColor", cmd_get_real_color},
    {"SaveSnapshot", cmd_save_snapshot},
    {"MixRGB", cmd_mix_rgb},
    {"CreateClipRegion", cmd_create_clip_region},
    {"SetClipRegion", cmd_set_clip_region},
    {"FreeClipRegion", cmd_free_clip_region},
    {"CreatePointer", cmd_create_pointer},
    {"FreePointer", cmd_free_pointer},
    {"AsyncDrawFrame", cmd_async_draw_frame},
    {"CancelAsyncDraw", cmd_cancel_async_draw},
    {"FinishAsyncDraw", cmd_finish_async_draw},
    {"DumpVideoTime", cmd_dump_video_time},
    {"GetRandomColor", cmd_get_random_color},
    {"SetDrawTagsDefault", cmd_set_draw_tags_default},
    {"BeginRefresh", cmd_begin_refresh},
    {"EndRefresh", cmd_end_refresh},
    {"Intersection", cmd_intersection},
    {nullptr, nullptr},
};

// Numbers are not unique: SHAPE and MASK are both OBJ_MASK, and 0 recurs in unrelated groups, so a
// value has meaning only for the argument it is passed to. NOCOLOR and NOTRANSPARENCY are 2^32 -
// 1, all 32 bits set, written as a floating-point number; as a script number that differs from
// NONE, which is -1. New rows go before the closing null row.
const ConstantTable kGraphicsConstants[] = {
    {"CENTER", nullptr, special_position::CENTER},
    {"LEFT", nullptr, special_position::LEFT},
    {"RIGHT", nullptr, special_position::RIGHT},
    {"TOP", nullptr, special_position::TOP},
    {"BOTTOM", nullptr, special_position::BOTTOM},
    {"LEFTOUT", nullptr, special_position::LEFTOUT},
    {"RIGHTOUT", nullptr, special_position::RIGHTOUT},
    {"TOPOUT", nullptr, special_position::TOPOUT},
    {"BOTTOMOUT", nullptr, special_position::BOTTOMOUT},
    {"NATIVE", nullptr, special_position::NATIVE},
    {"JUSTIFIED", nullptr, special_position::JUSTIFIED},
    {"KEEPASPRAT", nullptr, 100000},
    {"USELAYERPOSITION", nullptr, 100000},
    {"BGPIC", nullptr, OBJ_BGPIC},
    {"BRUSH", nullptr, OBJ_BRUSH},
    {"ANIM", nullptr, OBJ_ANIM},
    {"TEXTOBJECT", nullptr, OBJ_TEXTOBJECT},
    {"TEXTOUT", nullptr, OBJ_TEXTOUT},
    {"UNDO", nullptr, OBJ_UNDO},
    {"PRINT", nullptr, OBJ_PRINT},
    {"BRUSHPART", nullptr, OBJ_BRUSHPART},
    {"BGPICPART", nullptr, OBJ_BGPICPART},
    {"DISPLAY", nullptr, OBJ_DISPLAY},
    {"LAYER", nullptr, OBJ_LAYER},
    {"HIDEBRUSH", nullptr, OBJ_HIDEBRUSH},
    {"INSERTBRUSH", nullptr, OBJ_INSERTBRUSH},
    {"HIDELAYER", nullptr, OBJ_HIDELAYER},
    {"REMOVELAYER", nullptr, OBJ_REMOVELAYER},
    {"SHAPE", nullptr, OBJ_MASK},
    {"MASK", nullptr, OBJ_MASK},
    {"NEXTFRAME", nullptr, OBJ_NEXTFRAME},
    {"ALPHACHANNEL", nullptr, OBJ_ALPHACHANNEL},
    {"SPRITE", nullptr, OBJ_SPRITE},
    {"NEXTFRAME2", nullptr, OBJ_NEXTFRAME2},
    {"CLIPREGION", nullptr, OBJ_CLIPREGION},
    {"POINTER", nullptr, OBJ_POINTER},
    {"ASYNCDRAW", nullptr, OBJ_ASYNCDRAW},
    {"DOUBLEBUFFER", nullptr, OBJ_DOUBLEBUFFER},
    {"MEMORY", nullptr, OBJ_MEMORY},
    {"EVENTHANDLER", nullptr, OBJ_EVENTHANDLER},
    {"INTERVAL", nullptr, OBJ_INTERVAL},
    {"TIMEOUT", nullptr, OBJ_TIMEOUT},
    {"FONT", nullptr, OBJ_FONT},
    {"FILE", nullptr, OBJ_FILE},
    {"DIRECTORY", nullptr, OBJ_DIRECTORY},
    {"BRUSH_VS_BOX", nullptr, 46},
    {"LAYER_VS_BOX", nullptr, 47},
    {"SPRITE_VS_BOX", nullptr, 48},
    {"VECTORPATH", nullptr, OBJ_VECTORPATH},
    {"VIDEO", nullptr, OBJ_VIDEO},
    {"MOVELIST", nullptr, OBJ_MOVELIST},
    {"ANIMSTREAM", nullptr, OBJ_ANIMSTREAM},
    {"TIMER", nullptr, OBJ_TIMER},
    {"CLIENT", nullptr, OBJ_CLIENT},
    {"SERVER", nullptr, OBJ_SERVER},
    {"UDPOBJECT", nullptr, OBJ_UDPOBJECT},
    {"MENU", nullptr, OBJ_MENU},
    {"SPRITE_VS_BRUSH", nullptr, 58},
    ATTR_CONSTANT(WIDTH), ATTR_CONSTANT(HEIGHT), ATTR_CONSTANT(TRANSPARENTCOLOR), ATTR_CONSTANT(LAYERS),
    ATTR_CONSTANT(TYPE), ATTR_CONSTANT(HASMASK), ATTR_CONSTANT(HASALPHA), ATTR_CONSTANT(NUMFRAMES),
    ATTR_CONSTANT(DURATION), ATTR_CONSTANT(PITCH), ATTR_CONSTANT(POSITION), ATTR_CONSTANT(PLAYING),
    ATTR_CONSTANT(PAUSED), ATTR_CONSTANT(FRAMEDELAY), ATTR_CONSTANT(FONTASCENDER), ATTR_CONSTANT(FONTDESCENDER),
    ATTR_CONSTANT(FONTNAME), ATTR_CONSTANT(FONTSIZE), ATTR_CONSTANT(FONTSCALABLE), ATTR_CONSTANT(FONTAA),
    ATTR_CONSTANT(TEXT), ATTR_CONSTANT(XPOS), ATTR_CONSTANT(YPOS), ATTR_CONSTANT(CURFRAME), ATTR_CONSTANT(ZPOS),
    ATTR_CONSTANT(ONSCREEN), ATTR_CONSTANT(FORMAT), ATTR_CONSTANT(BITRATE), ATTR_CONSTANT(CANSEEK),
    ATTR_CONSTANT(NUMSUBSONGS), ATTR_CONSTANT(CURSUBSONG), ATTR_CONSTANT(SIZE), ATTR_CONSTANT(FUNCTION),
    ATTR_CONSTANT(USERDATA), ATTR_CONSTANT(MODE), ATTR_CONSTANT(RAWWIDTH), ATTR_CONSTANT(RAWHEIGHT),
    ATTR_CONSTANT(MAXWIDTH), ATTR_CONSTANT(MAXHEIGHT), ATTR_CONSTANT(BGPIC), ATTR_CONSTANT(LAYERSON),
    ATTR_CONSTANT(BORDERLEFT), ATTR_CONSTANT(BORDERTOP), ATTR_CONSTANT(BORDERRIGHT), ATTR_CONSTANT(BORDERBOTTOM),
    ATTR_CONSTANT(CURSORX), ATTR_CONSTANT(CURSORY), ATTR_CONSTANT(MARGINLEFT), ATTR_CONSTANT(MARGINRIGHT),
    ATTR_CONSTANT(POINTER), ATTR_CONSTANT(STATE), ATTR_CONSTANT(ACTIVE), ATTR_CONSTANT(SCALEMODE),
    ATTR_CONSTANT(SCALEWIDTH), ATTR_CONSTANT(SCALEHEIGHT), ATTR_CONSTANT(RAWXPOS), ATTR_CONSTANT(RAWYPOS),
    ATTR_CONSTANT(LAYERID), ATTR_CONSTANT(VISIBLE), ATTR_CONSTANT(ID), ATTR_CONSTANT(COUNT), ATTR_CONSTANT(GROUP),
    ATTR_CONSTANT(HARDWARE), ATTR_CONSTANT(DISPLAY), ATTR_CONSTANT(LOADER), ATTR_CONSTANT(CLIPREGION),
    ATTR_CONSTANT(SPRITES), ATTR_CONSTANT(DRIVER), ATTR_CONSTANT(ADAPTER), ATTR_CONSTANT(MENU),
    ATTR_CONSTANT(BORDERLESS), ATTR_CONSTANT(SIZEABLE), ATTR_CONSTANT(FIXED), ATTR_CONSTANT(NOHIDE),
    ATTR_CONSTANT(NOMODESWITCH), ATTR_CONSTANT(NOCLOSE), ATTR_CONSTANT(TITLE), ATTR_CONSTANT(OUTPUTDEVICE),
    ATTR_CONSTANT(DOUBLEBUFFER), ATTR_CONSTANT(MASKMODE), ATTR_CONSTANT(ALPHAINTENSITY), ATTR_CONSTANT(ORIENTATION),
    ATTR_CONSTANT(KEYBOARD), ATTR_CONSTANT(DENSITY), ATTR_CONSTANT(XDPI), ATTR_CONSTANT(YDPI),
    ATTR_CONSTANT(MONITOR), ATTR_CONSTANT(MAXIMIZED), ATTR_CONSTANT(HOSTWIDTH), ATTR_CONSTANT(HOSTHEIGHT),
    ATTR_CONSTANT(HOSTDEPTH), ATTR_CONSTANT(HOSTTITLEBARHEIGHT), ATTR_CONSTANT(HOSTMONITORS),
    ATTR_CONSTANT(HOSTTASKBAR), ATTR_CONSTANT(HOSTSCALEX), ATTR_CONSTANT(HOSTSCALEY),
    {"SNAPWINDOW", nullptr, 0},
    {"SNAPDISPLAY", nullptr, 1},
    {"SNAPDESKTOP", nullptr, 2},
    {"IMGFMT_BMP", nullptr, 0},
    {"IMGFMT_PNG", nullptr, 1},
    {"IMGFMT_JPEG", nullptr, 2},
    {"IMGFMT_GIF", nullptr, 3},
    {"IMGFMT_ILBM", nullptr, 4},
    {"ANMFMT_GIF", nullptr, 0},
    {"ANMFMT_MJPEG", nullptr, 1},
    {"STDPTR_SYSTEM", nullptr, 0},
    {"STDPTR_BUSY", nullptr, 1},
    {"STDPTR_CUSTOM", nullptr, 2},
    {"ADF_FX", nullptr, 0},
    {"ADF_MOVEOBJECT", nullptr, 1},
    {"ADF_ANIM", nullptr, 2},
    {"NORMALSPEED", nullptr, -1},
    {"FASTSPEED", nullptr, -2},
    {"SLOWSPEED", nullptr, -3},
    {"DEFAULTSPEED", nullptr, -4},
    {"LINEAR", nullptr, 2},
    {"RADIAL", nullptr, 3},
    {"CONICAL", nullptr, 4},
    {"IMAGETYPE_RASTER", nullptr, 0},
    {"IMAGETYPE_VECTOR", nullptr, 1},
    {"VIDDRV_OS", nullptr, 0},
    {"VIDDRV_PANTOMIME", nullptr, 1},
    {"NONE", nullptr, -1},
    {"NOCOLOR", nullptr, 4294967295.0},
    {"NOTRANSPARENCY", nullptr, 4294967295.0},
    {nullptr, nullptr, 0},
};

// Runs the set-up steps in order and returns the first error unchanged; what earlier steps did
// stays in place. The plain tests of the code rely on ERR_NONE being zero.
ErrorCode graphics_library_open(VmState* vm)
{
  // Comes before the commands are registered, so that no script can reach them while the pseudo
  // display is still missing.
  ErrorCode code = pseudo_new();
  if (code) return code;
  // Repeated here although the variable starts at 60, since a script may have changed the limit
  // during an earlier open.
  g_fps_limit = 60;
  // Called with the globals table on the top.
  register_commands(vm, nullptr, kGraphicsCommands, 0);
  if ((code = register_library(kGraphicsCommands, "graphics"))) return code;
  register_constants(vm, kGraphicsConstants, 0);
  if ((code = runtime_set_handler_add(graphics_attr_set))) return code;
  if ((code = runtime_get_handler_add(graphics_attr_get))) return code;
  output_state_install();
  if ((code = clip_regions_open())) return code;
  if ((code = async_draw_open())) return code;
  pointer_attributes_install();
  attribute_rows_install();
  // Passes the address of the list head and not its present value, so the list can grow and shrink
  // after registration.
  return register_object_list(&pointer_list);
}

// The counterpart of graphics_library_open. Clip regions and pointers are freed with the help of
// the machine, so vm must still be alive here. A failed open is covered for the pseudo display,
// because pseudo_free accepts a missing record.
void graphics_free_all(VmState* vm)
{
  clip_regions_free_all(vm);
  pointers_free_all(vm);
  pixel_free_all();
  safe_blit_free_scratch();
  pseudo_free();
  g_fps_limit = 60;
}

// The caller only borrows the record: another open or graphics_free_all frees it, so fetch the
// pointer when it is needed and do not keep it.
DisplayRecord* graphics_pseudo_display() { return g_pseudo; }
int graphics_fps_limit() { return g_fps_limit; }
// A limit of 25 is kept as 25, while 0 and -1 both become 60, so this call cannot switch the limit
// off.
void graphics_set_fps_limit(int limit) { g_fps_limit = limit <= 0 ? 60 : limit; }
