// The "display" script library: creating, freeing, opening, closing,
// selecting, activating, titling, moving, hiding and showing displays, and
// the monitors and their modes; the menu commands are menus.cpp's, the size,
// mode and attribute commands display_apply_size.cpp's,
// display_mode_switch.cpp's and display_set_attributes.cpp's. Then the
// command and constant tables, and the library's open and free functions.
#include "display/display_library.h"

#include <mutex>

#include "core/args/command_args.h"
#include "base/text_encoding.h"
#include "core/auxlib/auxlib.h"
#include "core/error/error.h"
#include "core/events/event_display.h"
#include "core/events/event_hooks.h"
#include "core/runtime/library_registry.h"
#include "display/app_icons.h"
#include "display/coordinates.h"
#include "display/display_apply_size.h"
#include "display/display_attributes.h"
#include "display/display_client.h"
#include "display/display_create.h"
#include "display/display_dispatch.h"
#include "display/display_frame_queue.h"
#include "display/display_list.h"
#include "display/display_mode_switch.h"
#include "display/display_options.h"
#include "display/display_placement.h"
#include "display/display_present.h"
#include "display/display_record.h"
#include "display/display_set_attributes.h"
#include "display/display_startup.h"
#include "display/display_title.h"
#include "display/display_window_life.h"
#include "display/menus.h"
#include "display/output_state.h"
#include "display/special_position.h"
#include "platform/window_sink.h"

namespace {

ObjectRef arg_ref(VmState* s, int index)
{
  ObjectRef ref;
  arg_check_object_ref(&ref, s, index);
  return ref;
}

// Looks the display up and leaves the result of display_find in *code. Callers test *code before
// they touch the returned pointer, which is NULL when nothing was found.
DisplayRecord* arg_display(VmState* s, int index, ErrorCode* code)
{
  DisplayRecord* d = nullptr;
  *code = display_find(arg_ref(s, index), &d);
  return d;
}

// The display the commands without an id work on; start-up always made one.
DisplayRecord* current_or(ErrorCode* code)
{
  DisplayRecord* d = display_current();
  *code = d ? ERR_NONE : ERR_FINDDISPLAY;
  // The caller named no display, so the number kept for the error message is set to 0 instead of
  // being left over from an earlier error.
  if (!d) set_error_arg_index(0);
  return d;
}

int cmd_create_display(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  IntOrNil id;
  arg_int_or_nil(&id, s, 1);
  // A nil id asks for an automatic reference. The handle 1 is just a non-null mark: display_link
  // tests it and puts the record's own address in its place. An id of 5 goes through as {5, NULL}
  // and is kept.
  const ObjectRef ref = id.was_nil ? ObjectRef{0, reinterpret_cast<void*>(1)} : ObjectRef{id.value, nullptr};
  int options = 0;
  // An explicit nil counts as no options. Otherwise options holds the stack index of the table, 2,
  // with 0 meaning that there is none.
  if (!arg_is_absent(s, 2) && vm_type(s, 2) != VMAPI_TNIL) {
    arg_check_table(s, 2);
    options = 2;
  }
  DisplayRecord* d = nullptr;
  if (ErrorCode code = display_create(s, ref, options, &d)) return code;
  // A script that chose its own id gets nothing back. With nil it gets the reference, read from
  // the record because the handle did not exist before the call.
  return ref.handle ? push_object_ref(s, d->header.ref) : 0;
}

int cmd_free_display(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  return display_free_when_idle(s, arg_ref(s, 1), 1);
}

// Opens a closed display. The second argument is either a table of options or a plain number that
// means noselect. Options go into the record before display_open_window runs, because that
// function takes the mode, monitor and position from there.
int cmd_open_display(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  ErrorCode code;
  DisplayRecord* d = arg_display(s, 1, &code);
  if (code) return code;
  if (d->ev.window_state != DISPSTATE_CLOSED) return ERR_WRONGUSAGE;
  int noselect = 0;
  if (!arg_is_absent(s, 2) && vm_type(s, 2) == VMAPI_TTABLE) {
    opt_get_int(s, 2, "noselect", &noselect, nullptr);
    int monitor = d->monitor, given = 0;
    if ((code = display_read_monitor(s, 2, &monitor, &given))) return code;
    // Checked as the display options check it: a missing monitor kept in
    // the record failed every later opening too.
    if (given && monitor >= monitor_count(d)) return ERR_MONITORRANGE;
    // The old position belonged to the old monitor, so a change of monitor centres the window
    // first. The x and y options are read after this and win: with another monitor and x = 10
    // alone, x becomes 10 and y stays centred.
    if (given && monitor != d->monitor) {
      d->monitor = monitor;
      d->ev.window_x = d->ev.window_y = special_position::CENTER;
      d->x_relative = d->y_relative = 1;
    }
    if ((code = display_mode_options_read(s, 2, d))) return code;
    int present = 0;
    opt_get_int(s, 2, "x", &d->ev.window_x, &present);
    if (present) d->x_relative = 1;
    present = 0;
    opt_get_int(s, 2, "y", &d->ev.window_y, &present);
    if (present) d->y_relative = 1;
  } else if (!arg_is_absent(s, 2)) {
    // Without a table, a number other than 0 opens the display but leaves the current one
    // selected.
    noselect = arg_opt_int(s, 2, 0);
  }
  // Set before the opening, since open_windows passes this flag on to display_create_window.
  d->ev.active = (d->style & DSTYLE_ACTIVE) != 0;
  // display_fullscreenscale_apply turns the mode into DISPMODE_WINDOWED, so display_open_window
  // does not meet this mode here. The buffers are prepared after it because it may have changed
  // the scale size.
  if (d->mode.mode == DISPMODE_FULLSCREENSCALE) {
    // The display becomes scaled: its window takes the monitor's size.
    if ((code = display_fullscreenscale_apply(d)) || (code = display_prepare_buffers(s, d))) return code;
  }
  if ((code = display_open_window(s, d, 0))) return code;
  // The 1 stops display_select from activating the window: whether it opened active was settled
  // from its style above.
  return noselect ? 0 : display_select(s, d, 1);
}

// Closes a display that is open or minimised. The refusals come before display_close_window, so a
// refused display keeps its window and its output untouched.
int cmd_close_display(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  ErrorCode code;
  DisplayRecord* d = arg_display(s, 1, &code);
  if (code) return code;
  if (d->ev.window_state == DISPSTATE_CLOSED) return ERR_WRONGUSAGE;
  // The video callback is optional; when none is installed, the display counts as having no video.
  if (display_client().video_attached && display_client().video_attached(d)) return ERR_VIDATTACHED;
  if (d->output.dbuf_hardware || d->output.dbuf_hardware_saved) return ERR_HWDBFREEDISP;
  return display_close_window(s, d, nullptr, DCLOSE_FREE_BACKFILL | DCLOSE_UNUSED_10);
}

// Makes a display current; a second argument other than 0 leaves its window inactive. Selecting
// the display that is current already does nothing in display_select, so it does not activate the
// window either.
int cmd_select_display(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  ErrorCode code;
  DisplayRecord* d = arg_display(s, 1, &code);
  if (code) return code;
  return display_select(s, d, arg_opt_int(s, 2, 0));
}

int cmd_activate_display(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  ErrorCode code;
  DisplayRecord* d = arg_display(s, 1, &code);
  if (code) return code;
  // A minimised display passes this test; a closed one has no window to activate.
  if (d->ev.window_state == DISPSTATE_CLOSED) return ERR_CLOSEDDISPLAY;
  display_activate(d, 1);
  return 0;
}

int cmd_set_title(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  size_t length = 0;
  // A title the window system cannot take is refused here: kept, it would
  // make every later opening of the display fail.
  const char* title = arg_check_string_chars(s, 1, nullptr, text_mode() == TEXTMODE_UTF8, &length);
  ErrorCode code;
  DisplayRecord* d = current_or(&code);
  if (code) return code;
  // The text is stored whatever the window state, so a closed display keeps it for its next
  // opening. An open or minimised one has its window's title changed at once as well.
  display_title_copy(d->title, title, length);
  if (d->ev.window_state != DISPSTATE_CLOSED) display_set_title(d);
  return 0;
}

// Moves the current display. A closed display just records the new place, and its window appears
// there when it opens.
int cmd_move_display(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  const int x = arg_check_int(s, 1), y = arg_check_int(s, 2);
  ErrorCode code;
  DisplayRecord* d = current_or(&code);
  if (code) return code;
  // Drops the place that switch_geometry saved on entering full screen. Leaving full screen
  // afterwards centres the window instead of taking it back to where it was before this move.
  d->saved_valid = 0;
  MonitorRect m{};
  // The rectangle itself is not used. The call turns away a display whose monitor cannot be had
  // before its position is overwritten.
  if ((code = display_monitor_rect(d, &m))) return code;
  d->ev.window_x = x;
  d->ev.window_y = y;
  if ((code = display_place_on_monitor(d, true, true))) return code;
  if (d->ev.window_state != DISPSTATE_CLOSED) display_move_window(d);
  return 0;
}

// HideDisplay and ShowDisplay: an open window is minimised (and inactive),
// a minimised one restored (and active); any other state is refused.
int show_current(VmState* s, int show)
{
  arg_check_count(s, 0, 0, 0, 0);
  ErrorCode code;
  DisplayRecord* d = current_or(&code);
  if (code) return code;
  if (d->ev.window_state != (show ? DISPSTATE_MINIMIZED : DISPSTATE_OPEN)) return ERR_WRONGUSAGE;
  display_show(d, show);
  // The state is recorded here right after the call, so a second HideDisplay in a row finds
  // DISPSTATE_MINIMIZED and returns ERR_WRONGUSAGE.
  d->ev.window_state = show ? DISPSTATE_OPEN : DISPSTATE_MINIMIZED;
  d->ev.shown = d->ev.active = show;
  return 0;
}

int cmd_hide_display(VmState* s) { return show_current(s, 0); }
int cmd_show_display(VmState* s) { return show_current(s, 1); }

int cmd_get_display_modes(VmState* s)
{
  arg_check_count(s, 0, 1, 0, 0);
  const int asked = arg_opt_int(s, 1, 1);
  ErrorCode code;
  DisplayRecord* d = current_or(&code);
  if (code) return code;
  // Scripts count monitors from 1, the record from 0. With two monitors, 2 asks for index 1, while
  // 0 and 3 are refused.
  if (asked <= 0 || asked > monitor_count(d)) return ERR_MONITORRANGE;
  // The query runs on the asked monitor; the display keeps its own.
  const int own = d->monitor;
  // display_mode_list takes the monitor from the record, so the asked one is put there for the
  // length of the call. It is taken out again before the result is tested; otherwise a failed
  // query would leave the display on the wrong monitor.
  d->monitor = asked - 1;
  std::vector<DisplayModeEntry> modes;
  code = display_mode_list(d, &modes);
  d->monitor = own;
  if (code) return code;
  vm_new_table(s);
  int i = 0;
  for (const DisplayModeEntry& m : modes) {
    vm_new_table(s);
    table_set_int(s, "width", m.width);
    table_set_int(s, "height", m.height);
    // The index -2 is the outer table, below the entry just built. Entries are numbered from 0, so
    // the first mode is at index 0 of the result.
    vm_raw_set_index(s, -2, i++);
  }
  return 1;
}

int cmd_get_monitors(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  // The current display may be NULL here, so this command has no ERR_FINDDISPLAY case. A list
  // without a monitor is reported as ERR_MEM.
  std::vector<MonitorRect> monitors = display_monitor_list(display_current());
  if (monitors.empty()) return ERR_MEM;
  vm_new_table(s);
  int i = 0;
  for (const MonitorRect& m : monitors) {
    vm_new_table(s);
    table_set_int(s, "x", m.x);
    table_set_int(s, "y", m.y);
    table_set_int(s, "width", m.width);
    table_set_int(s, "height", m.height);
    vm_raw_set_index(s, -2, i++);
  }
  return 1;
}

// ---- What the event system and the window layer ask of displays ----------------------

void hook_refresh(VmState* s, EventDisplay* ev)
{
  // An EventDisplay that belongs to no display gives NULL here and the request is dropped. The
  // other hooks below use the same test.
  if (DisplayRecord* d = display_of(ev)) display_refresh(s, d, 0);
}

void hook_reset_input(EventDisplay* ev)
{
  if (DisplayRecord* d = display_of(ev)) display_reset_input(d);
}

ErrorCode hook_apply_size(VmState* s, EventDisplay* ev, int width, int height)
{
  DisplayRecord* d = display_of(ev);
  // The position is kept and the display's own smooth_scale is passed on, so that the event
  // changes nothing but the size.
  return d ? display_apply_size(s, d, KEEPPOSITION, KEEPPOSITION, width, height, d->smooth_scale, 0) : ERR_NONE;
}

// Alt+Enter: not while a requester runs over the display, nor where the
// display may not take its monitor.
int mode_switch_allowed(void* display)
{
  // The window layer passes an untyped pointer, which must be an EventDisplay.
  // display_monitor_available also turns away backfills.
  DisplayRecord* d = display_of(static_cast<EventDisplay*>(display));
  return d && !d->requester_open && display_monitor_available(d);
}

// Where the window procedure saw the window is where the display is: the
// window layer reads the position while it drags.
ErrorCode follow_windows(VmState*)
{
  // Displays may be linked or unlinked by another thread during the walk, hence the lock. It is
  // not re-entrant, so nothing in this loop may call a function that takes it.
  std::lock_guard<std::mutex> hold(display_state_lock());
  for (DisplayRecord* d = display_first(); d; d = display_next(d)) {
    // A closed display has no window to follow, so its spec keeps the position it had.
    if (d->ev.window_state == DISPSTATE_CLOSED) continue;
    d->spec.x = d->ev.window_x;
    d->spec.y = d->ev.window_y;
  }
  return ERR_NONE;
}

// Connects the event system and the window layer to the functions above. The hooks are plain
// pointers, so a second opening of the library sets them again to the same values.
void install_hooks()
{
  EventHooks& h = event_hooks();
  h.display_refresh = hook_refresh;
  h.display_reset_input = hook_reset_input;
  h.display_apply_size = hook_apply_size;
  coordinates_install_event_hooks();
  display_dispatch_install();
  window_event_sink().mode_switch_allowed = mode_switch_allowed;
  display_mode_switch_install();
  static bool stepped = false;
  // Poll steps are added to a list, so the flag keeps a later opening from adding them twice. The
  // frame queue step is added once follow_windows was taken.
  if (!stepped) stepped = poll_step_add(follow_windows) != 0 && poll_step_add(displays_flush_frame_queues) != 0;
  display_placement_install();
}

}  // namespace

// Script names and their functions. The table carries no count; the null pair marks its end and
// must stay last.
const CommandTable kDisplayCommands[] = {
    {"ChangeDisplaySize", cmd_change_display_size},
    {"SetTitle", cmd_set_title},
    {"MoveDisplay", cmd_move_display},
    {"HideDisplay", cmd_hide_display},
    {"ShowDisplay", cmd_show_display},
    {"SetDisplayAttributes", cmd_set_display_attributes},
    {"CreateDisplay", cmd_create_display},
    {"FreeDisplay", cmd_free_display},
    {"OpenDisplay", cmd_open_display},
    {"CloseDisplay", cmd_close_display},
    {"SelectDisplay", cmd_select_display},
    {"ActivateDisplay", cmd_activate_display},
    {"ChangeDisplayMode", cmd_change_display_mode},
    {"GetDisplayModes", cmd_get_display_modes},
    {"GetMonitors", cmd_get_monitors},
    {"CreateMenu", cmd_create_menu},
    {"FreeMenu", cmd_free_menu},
    {"SelectMenuItem", cmd_select_menu_item},
    {"DeselectMenuItem", cmd_deselect_menu_item},
    {"IsMenuItemSelected", cmd_is_menu_item_selected},
    {"DisableMenuItem", cmd_disable_menu_item},
    {"EnableMenuItem", cmd_enable_menu_item},
    {"IsMenuItemDisabled", cmd_is_menu_item_disabled},
    {nullptr, nullptr},
};

// Script constants, ended by the null row. The orientation values do not follow the row order:
// PORTRAITREV is 2 and LANDSCAPE 3. The MENUITEM values are bits to be combined, so a toggle that
// starts selected is 1 + 2 = 3.
const ConstantTable kDisplayConstants[] = {
    {"DISPSTATE_OPEN", nullptr, DISPSTATE_OPEN},
    {"DISPSTATE_CLOSED", nullptr, DISPSTATE_CLOSED},
    {"DISPSTATE_MINIMIZED", nullptr, DISPSTATE_MINIMIZED},
    {"DISPMODE_FULLSCREEN", nullptr, DISPMODE_FULLSCREEN},
    {"DISPMODE_FULLSCREENSCALE", nullptr, DISPMODE_FULLSCREENSCALE},
    {"DISPMODE_WINDOWED", nullptr, DISPMODE_WINDOWED},
    {"DISPMODE_ASK", nullptr, DISPMODE_ASK},
    {"DISPMODE_MODEREQUESTER", nullptr, DISPMODE_MODEREQUESTER},
    {"DISPMODE_FAKEFULLSCREEN", nullptr, DISPMODE_FAKEFULLSCREEN},
    {"SCALEMODE_NONE", nullptr, 0},
    {"SCALEMODE_AUTO", nullptr, 1},
    {"SCALEMODE_LAYER", nullptr, 2},
    {"KEEPPOSITION", nullptr, KEEPPOSITION},
    {"ORIENTATION_NONE", nullptr, 0},
    {"ORIENTATION_PORTRAIT", nullptr, 1},
    {"ORIENTATION_LANDSCAPE", nullptr, 3},
    {"ORIENTATION_PORTRAITREV", nullptr, 2},
    {"ORIENTATION_LANDSCAPEREV", nullptr, 4},
    {"DENSITY_NONE", nullptr, 0},
    {"DENSITY_LOW", nullptr, 1},
    {"DENSITY_MEDIUM", nullptr, 2},
    {"DENSITY_HIGH", nullptr, 3},
    {"MENUITEM_TOGGLE", nullptr, 1},
    {"MENUITEM_SELECTED", nullptr, 2},
    {"MENUITEM_DISABLED", nullptr, 4},
    {"MENUITEM_RADIO", nullptr, 8},
    {nullptr, nullptr, 0},
};

ErrorCode display_library_open(VmState* vm)
{
  // Called with the globals table on the top.
  register_commands(vm, nullptr, kDisplayCommands, 0);
  ErrorCode code = register_library(kDisplayCommands, "display");
  if (code) return code;
  register_constants(vm, kDisplayConstants, 0);
  if ((code = register_object_list(&display_list))) return code;
  if ((code = menus_register())) return code;
  // The hooks come after the object lists are registered. A failure above returns before any event
  // can reach a display through them.
  install_hooks();
  display_attributes_install();
  return ERR_NONE;
}

void display_library_free(VmState* vm)
{
  // Displays go first, while the menus, the desktop bitmap and the blit scratch memory they may
  // use still exist.
  display_free_all(vm);
  menus_free_all();
  desktop_bitmap_free();
  display_blit_scratch_free();
}
