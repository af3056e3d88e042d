/*
 * Maps each library's position to its open function and lists the shutdown steps. Start-up asks
 * library_open_function for one index after another; a replacement set through
 * library_table_override wins over the table's own entry. Most open functions only forward to the
 * library's module, so that the table can hold them under uniform names. Opening and shutdown have
 * separate orders: a library's place in one list says nothing about its place in the other.
 */
#include "player/library_table.h"

#include <cstring>

#include "core/applet/declared_objects.h"
#include "core/auxlib/auxlib.h"
#include "core/events/event_library.h"
#include "core/runtime/library_registry.h"
#include "player/first_commands.h"
#include "display/display_library.h"
#include "display/graphics_library.h"
#include "fx/transitionfx_library.h"
#include "layers/bgpic_library.h"
#include "layers/brush_library.h"
#include "layers/layers_library.h"
#include "layers/move_object.h"
#include "layers/sprite_library.h"
#include "layers/sprite_record.h"
#include "media/anim/anim_library.h"
#include "media/anim/anim_record.h"
#include "media/sound/sound_library.h"
#include "media/video/video_library.h"
#include "media/video/video_record.h"
#include "layers/draw_library.h"
#include "stdlib/dos/dos_library.h"
#include "stdlib/math/math_library.h"
#include "stdlib/string/string_library.h"
#include "stdlib/net/network_library.h"
#include "stdlib/memblock/memblock.h"
#include "stdlib/system/system_library.h"
#include "text/text_library.h"

namespace {

// Holds just the end mark, so a library opened with it is recorded by name but registers no
// commands.
const CommandTable kEmpty[] = {{nullptr, nullptr}};

// Registers a table as global functions (the globals table lies on the top)
// and records it under the library's name.
ErrorCode open_with(VmState* vm, const CommandTable* table, const char* name)
{
  register_commands(vm, nullptr, table, 0);
  return register_library(table, name);
}

// A library not built yet opens with what it has of its commands.
#define PLACEHOLDER(lib, table) \
  ErrorCode open_##lib(VmState* vm) { return open_with(vm, table, #lib); }
// These forwarders return the module's error code unchanged, and a non-zero one stops start-up.
ErrorCode open_string(VmState* vm) { return string_library_open(vm); }
ErrorCode open_math(VmState* vm) { return math_library_open(vm); }
ErrorCode open_graphics(VmState* vm) { return graphics_library_open(vm); }
ErrorCode open_draw(VmState* vm) { return draw_library_open(vm); }
ErrorCode open_moveobject(VmState* vm) { return moveobject_library_open(vm); }
ErrorCode open_layers(VmState* vm) { return layers_library_open(vm); }
// Its defaults are taken when the applet's objects are prepared.
ErrorCode open_text(VmState* vm)
{
  // The hook is set before the library opens. An override of "text" replaces this whole function,
  // so the hook is then not set from here.
  preload_set_text_init(text_init_defaults);
  return text_library_open(vm);
}
ErrorCode open_anim(VmState* vm) { return anim_library_open(vm); }
ErrorCode open_display(VmState* vm) { return display_library_open(vm); }
ErrorCode open_sound(VmState* vm) { return sound_library_open(vm); }
ErrorCode open_brush(VmState* vm) { return brush_library_open(vm); }
ErrorCode open_bgpic(VmState* vm) { return bgpic_library_open(vm); }
ErrorCode open_sprite(VmState* vm) { return sprite_library_open(vm); }
ErrorCode open_transitionfx(VmState* vm) { return transitionfx_library_open(vm); }
// Expands to open_vectorgraphics, which registers the empty table under the name "vectorgraphics",
// taken from the macro argument.
PLACEHOLDER(vectorgraphics, kEmpty)
ErrorCode open_network(VmState* vm) { return network_library_open(vm); }
ErrorCode open_video(VmState* vm) { return video_library_open(vm); }
#undef PLACEHOLDER
ErrorCode open_event(VmState* vm) { return event_library_open(vm); }
ErrorCode open_dos(VmState* vm) { return dos_library_open(vm); }
ErrorCode open_system(VmState* vm) { return system_library_open(vm); }
ErrorCode open_memblock(VmState* vm) { return memblock_library_open(vm); }

// Must equal the number of named rows in kLibraryTable. The loops run to this count and do not
// look for the end mark: set too high, strcmp would get the null name; set too low, the last
// libraries could be neither opened nor overridden.
constexpr int kLibraryCount = 21;
// Runs parallel to kLibraryTable, and null means that the table's own function applies.
ErrorCode (*g_override[kLibraryCount])(VmState*) = {};

}  // namespace

// The row order is the opening order, and the row number is the index that library_open_function
// takes: 0 is "string", 20 is "video". Moving a row changes both.
const LibraryEntry kLibraryTable[] = {
    {"string", open_string},
    {"math", open_math},
    {"graphics", open_graphics},
    {"draw", open_draw},
    {"moveobject", open_moveobject},
    {"dos", open_dos},
    {"event", open_event},
    {"system", open_system},
    {"layers", open_layers},
    {"text", open_text},
    {"anim", open_anim},
    {"display", open_display},
    {"sound", open_sound},
    {"brush", open_brush},
    {"bgpic", open_bgpic},
    {"transitionfx", open_transitionfx},
    {"sprite", open_sprite},
    {"memblock", open_memblock},
    {"vectorgraphics", open_vectorgraphics},
    {"network", open_network},
    {"video", open_video},
    {nullptr, nullptr},
};

void library_table_override(const char* name, ErrorCode (*open)(VmState*))
{
  // A name that matches no row changes nothing, and passing a null function brings the table's own
  // one back.
  for (int i = 0; i < kLibraryCount; i++)
    if (std::strcmp(kLibraryTable[i].name, name) == 0) g_override[i] = open;
}

ErrorCode (*library_open_function(int index))(VmState*)
{
  // Index 21 is already out of range and gives null, so a caller can count upwards until null
  // comes back.
  if (index < 0 || index >= kLibraryCount) return nullptr;
  return g_override[index] ? g_override[index] : kLibraryTable[index].open;
}

// The shutdown steps, one slot each in this fixed order.
const LibraryFree kLibraryShutdown[] = {
    videos_stop_all,          // stop videos
    sound_stop_all_at_exit,   // stop audio
    display_library_free,     // displays
    network_free_all,         // network
    graphics_free_all,        // graphics
    draw_shutdown,            // draw buffers
    brush_library_free,       // brushes
    nullptr,                  // background pictures
    video_library_free,       // video records
    nullptr,                  // vector paths
    sprite_free_all,          // sprites
    system_free_all,          // system objects
    text_close,               // text
    anim_shutdown,            // animations
    layers_shutdown,          // layer buffers
    dos_free_all,             // dos objects
    memblock_free_all,        // memory blocks
    event_close,              // event library
    sound_free_all,           // samples and music
};
// The count comes from the array itself because null slots stand in the middle and cannot serve as
// an end mark; whoever walks the list has to skip them. Sound and video appear twice on purpose of
// order: playback stops in the first two steps, while the video records and samples are freed much
// later.
const int kLibraryShutdownCount = sizeof kLibraryShutdown / sizeof kLibraryShutdown[0];
