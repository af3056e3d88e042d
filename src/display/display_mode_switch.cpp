/*
 * Opens a display's window in the mode asked for and switches it between windowed and full screen.
 * display_open_window is the common path: decide_mode settles mode, size and backfill, the
 * monitor's mode is set, a switch closes the old window, and open_windows makes the new ones.
 * cmd_change_display_mode and hook_open_window write their wishes into d->mode and then call it
 * with DOPEN_SWITCH. Once the monitor has been given a full-screen mode, a failure goes through
 * undo_mode, which gives the desktop mode back.
 */
#include "display/display_mode_switch.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/error_text.h"
#include "core/args/command_args.h"
#include "core/error/error.h"
#include "core/events/event_hooks.h"
#include "core/events/event_queue.h"
#include "display/display_adapter_ops.h"
#include "display/display_apply_size.h"
#include "display/display_backfill.h"
#include "display/display_client.h"
#include "display/display_dispatch.h"
#include "display/display_list.h"
#include "display/display_options.h"
#include "display/display_record.h"
#include "display/display_startup.h"
#include "display/display_window_life.h"
#include "display/monitor_rules.h"
#include "display/requester_dispatch.h"
#include "display/special_position.h"

namespace {

constexpr int MSG_SELECT_DISPLAY_MODE = 288;   // "Please select desired display mode!"
constexpr int MSG_DISPLAY_MODE_BUTTONS = 792;  // "Full screen (best fit)|Windowed|Full screen (manual select)|Cancel"

// DISPMODE_ASK: full screen, windowed, or the list of modes; Cancel ends the run.
ErrorCode ask_mode(DisplayRecord* d)
{
  int choice = 0;
  if (ErrorCode code = req_system(d, d->title, message_text(MSG_SELECT_DISPLAY_MODE),
                                  message_text(MSG_DISPLAY_MODE_BUTTONS), 0, 0, &choice))
    return code;
  // The choices count the buttons from the left, so Windowed, the second, is 2. Cancel and any
  // other answer fall to the default.
  switch (choice) {
    case 1: d->mode.mode = DISPMODE_FULLSCREEN; return ERR_NONE;
    case 2: d->mode.mode = DISPMODE_WINDOWED; return ERR_NONE;
    case 3: d->mode.mode = DISPMODE_MODEREQUESTER; return ERR_NONE;
    default: return ERR_USERABORT;
  }
}

// DISPMODE_MODEREQUESTER: the monitor's modes as "WxH", the first that holds
// the display chosen at first; the answer is the full-screen size.
ErrorCode pick_mode(DisplayRecord* d)
{
  std::vector<DisplayModeEntry> modes;
  if (ErrorCode code = display_mode_list(d, &modes)) return code;
  std::vector<std::string> items;
  int active = -1;
  for (const DisplayModeEntry& m : modes) {
    char text[32];
    std::snprintf(text, sizeof text, "%dx%d", m.width, m.height);
    // The size of items before the push is the index of this mode. For an 800x600 display and the
    // modes 640x480, 800x600 and 1024x768, active becomes 1.
    if (active < 0 && m.width >= d->ev.width && m.height >= d->ev.height) active = static_cast<int>(items.size());
    items.push_back(text);
  }
  int chosen = -1;
  // When no mode is large enough, the first entry is highlighted.
  if (ErrorCode code = req_list(d, d->title, message_text(MSG_SELECT_DISPLAY_MODE), items, active < 0 ? 0 : active,
                                0, &chosen))
    return code;
  // A cancelled list leaves chosen at -1 or out of range. The display's mode is changed after this
  // test, so cancelling leaves it alone.
  if (chosen < 0 || chosen >= static_cast<int>(modes.size())) return ERR_USERABORT;
  d->mode.scr_width = modes[static_cast<size_t>(chosen)].width;
  d->mode.scr_height = modes[static_cast<size_t>(chosen)].height;
  // The question is answered, and decide_mode goes on as for an ordinary full-screen request.
  d->mode.mode = DISPMODE_FULLSCREEN;
  return ERR_NONE;
}

// The other full-screen displays off the first monitor are kept in
// coordinates relative to their monitor while a video mode changes (it may
// move the monitors); on the way out, whichever it is, they take their
// monitor's origin again and are moved there. They are named by reference:
// the switch frees backfills.
class MonitorRelative {
 public:
  explicit MonitorRelative(DisplayRecord* switching)
  {
    for (DisplayRecord* o = display_first(); o; o = display_next(o)) {
      MonitorRect m{};
      // Left alone are the display being switched and its backfill, windowed displays, those on
      // the first monitor and those whose monitor cannot be found.
      if (o == switching || o->backfill_owner == switching || !o->full_screen || o->monitor <= 0 ||
          display_monitor_rect(o, &m))
        continue;
      // With the monitor's origin at 1920,0 a window at 1920,0 is kept as 0,0. If the origin is
      // 1280,0 at the end, the destructor puts the window at 1280,0.
      o->ev.window_x -= m.x;
      o->ev.window_y -= m.y;
      moved_.push_back(o->header.ref);
    }
  }
  ~MonitorRelative()
  {
    for (ObjectRef ref : moved_) {
      DisplayRecord* o = nullptr;
      // A display freed in the meantime is no longer found by its reference and is skipped.
      if (display_find(ref, &o) != ERR_NONE) continue;
      MonitorRect m{};
      display_monitor_rect(o, &m);
      o->ev.window_x += m.x;
      o->ev.window_y += m.y;
      if (o->ev.window_state != DISPSTATE_CLOSED) display_move_window(o);
    }
  }
  // A copy would run the destructor a second time and add the monitor's origin twice.
  MonitorRelative(const MonitorRelative&) = delete;
  MonitorRelative& operator=(const MonitorRelative&) = delete;

 private:
  std::vector<ObjectRef> moved_;
};

// Another display (no backfill) holds d's monitor full screen.
bool monitor_taken(const DisplayRecord* d, int monitor)
{
  for (DisplayRecord* o = display_first(); o; o = display_next(o))
    if (o != d && o->full_screen && !o->is_backfill && o->monitor == monitor) return true;
  return false;
}

// Steps before anything changes: the mode questions, fake and scaled full
// screen, the screen size and the backfill a full-screen display takes.
ErrorCode decide_mode(DisplayRecord* d, int flags)
{
  // Each step may rewrite mode.mode for the next: DISPMODE_ASK can become DISPMODE_MODEREQUESTER,
  // and that becomes DISPMODE_FULLSCREEN. The order of the steps therefore matters.
  DisplayModeOptions& mode = d->mode;
  if (mode.desktop) {
    if (display_adapter_active()) return ERR_DISPLAYADAPTERSUPPORT;
    if (d->autoscale || d->layerscale) return ERR_DDAUTOSCALE;
    mode.mode = DISPMODE_WINDOWED;
    // Of the style the display had, just these two flags survive on the desktop.
    d->style = DSTYLE_DESKTOP | (d->style & (DSTYLE_DISABLEBLANKER | DSTYLE_USEQUARTZ));
  }
  if (mode.mode == DISPMODE_ASK) {
    if (ErrorCode code = ask_mode(d)) return code;
  }
  if (mode.mode == DISPMODE_MODEREQUESTER) {
    if (ErrorCode code = pick_mode(d)) return code;
  }
  // Read after both questions, because their answers change the mode.
  const bool full = mode.mode == DISPMODE_FULLSCREEN;
  if (full && display_scaled(d) && (d->style & DSTYLE_FITSCALE) && (!mode.scr_width || !mode.scr_height)) {
    MonitorRect m{};
    if (ErrorCode code = display_monitor_rect(d, &m)) return code;
    if (!mode.scr_width) mode.scr_width = m.width;
    if (!mode.scr_height) mode.scr_height = m.height;
  }
  if (mode.mode == DISPMODE_FAKEFULLSCREEN) {
    d->style |= DSTYLE_BORDERLESS | DSTYLE_FIXED;
    d->fake_fullscreen = 1;
  } else {
    if (!(flags & DOPEN_SWITCH)) d->fake_fullscreen = 0;
    if (full) {
      // On a switch the style is left for switch_geometry, which saves the old one first. Setting
      // the flags here would put the borderless style into saved_style, and leaving full screen
      // would not bring the frame back.
      if (!(flags & DOPEN_SWITCH) && !(d->style & DSTYLE_FULLSCREEN_FRAME)) d->style |= DSTYLE_BORDERLESS | DSTYLE_FIXED;
      if (ErrorCode code = fullscreen_size_choose(d, 0, &mode.scr_width, &mode.scr_height)) return code;
    }
  }
  BackfillOptions& b = mode.backfill;
  if (display_adapter_active() || mode.desktop || (d->style & DSTYLE_NO_AUTO_BACKFILL)) {
    b.type = BACKFILL_NONE;
  } else if ((full || mode.mode == DISPMODE_FAKEFULLSCREEN) && b.type == BACKFILL_NONE) {
    b.type = BACKFILL_COLOR;
    b.color = 0;
    b.hide_title_bar = (d->style & DSTYLE_FULLSCREEN_FRAME) ? 0 : 1;
  }
  return ERR_NONE;
}

// Entering full screen keeps where the window was and centres it borderless;
// leaving it puts the window back (or centres it framed).
void switch_geometry(DisplayRecord* d, bool was_full)
{
  // d->full_screen already holds the new state here and was_full the old one, so this must run
  // after display_set_full_screen.
  if (d->full_screen && !was_full) {
    d->saved_x = d->ev.window_x;
    d->saved_y = d->ev.window_y;
    // Saved before the borderless flags go in below, so that the window can get its old frame
    // back.
    d->saved_style = d->style;
    d->saved_valid = 1;
    d->ev.window_x = d->ev.window_y = special_position::CENTER;
    d->x_relative = d->y_relative = 1;
    d->style = (d->style | DSTYLE_BORDERLESS | DSTYLE_FIXED) & ~DSTYLE_SIZEABLE;
  } else if (!d->full_screen && was_full) {
    if (d->saved_valid) {
      d->ev.window_x = d->saved_x;
      d->ev.window_y = d->saved_y;
      d->style = d->saved_style;
      d->saved_valid = 0;
      // The saved coordinates are not relative to a monitor, unlike the centred position used in
      // the other branches.
      d->x_relative = d->y_relative = 0;
    } else {
      // Nothing was saved when the display was opened straight into full screen, or when
      // MoveDisplay dropped the saved place. The borderless flags are taken off here, as there is
      // no older style to return to.
      d->ev.window_x = d->ev.window_y = special_position::CENTER;
      d->x_relative = d->y_relative = 1;
      d->style &= ~(DSTYLE_BORDERLESS | DSTYLE_FIXED);
    }
  }
  d->ev.active = 1;
}

// The windows: the backfill's first, a windowed display's remembered size,
// then the display's own.
ErrorCode open_windows(VmState* vm, DisplayRecord* d)
{
  // The backfill's window is made first because the display's own has to lie over it.
  if (DisplayRecord* b = display_backfill_of(d)) {
    if (ErrorCode code = display_create_window(vm, b, 0, 0)) return code;
  }
  // A remembered size of 0 means none. A 640x480 display with 1920x1080 remembered is resized
  // before its window exists, and the size event tells the program about it. Scaled and
  // full-screen displays keep their size.
  if (!d->full_screen && !display_scaled(d) && d->restore_width > 0 && d->restore_height > 0 &&
      (d->restore_width != d->ev.width || d->restore_height != d->ev.height)) {
    if (ErrorCode code = display_apply_size(vm, d, KEEPPOSITION, KEEPPOSITION, d->restore_width,
                                            d->restore_height, d->smooth_scale, 0))
      return code;
    event_post(&d->ev, RAW_SIZE, 0, 0, 0, nullptr);
  }
  return display_create_window(vm, d, d->ev.active, 0);
}

// A failure once the mode was chosen: the monitor gets its desktop mode
// back and the backfill goes.
ErrorCode undo_mode(VmState* vm, DisplayRecord* d, ErrorCode code)
{
  // The given code is passed back so that callers can return the call itself. After this the
  // display counts as windowed and carries no monitor mode.
  display_free_backfill_objects(vm, d);
  display_screen_mode_restore(d->monitor);
  display_set_full_screen(d, 0);
  d->carries_mode = 0;
  return code;
}

}  // namespace

// Keeps the record's flag and the mode the event system sees in step; setting one without the
// other would let them disagree.
void display_set_full_screen(DisplayRecord* d, int on)
{
  d->full_screen = on != 0;
  d->ev.mode = on ? DISPMODE_FULLSCREEN : DISPMODE_WINDOWED;
}

// Without DOPEN_SWITCH this opens a display that has no window yet; with it, the existing window
// is closed and made again in the other mode. Checks that can refuse come before the window
// closes, so that a refusal leaves it standing.
ErrorCode display_open_window(VmState* vm, DisplayRecord* d, int flags)
{
  if (ErrorCode code = decide_mode(d, flags)) return code;
  const bool full = d->mode.mode == DISPMODE_FULLSCREEN;
  // Remembered now because display_set_full_screen overwrites it below, and switch_geometry needs
  // both states.
  const bool was_full = d->full_screen;
  const bool adapter = display_adapter_active();
  // The switch ends here, with the window untouched, when full screen stays full screen and the
  // monitor already has the size asked for, or when windowed stays windowed.
  if (flags & DOPEN_SWITCH) {
    if (full && was_full) {
      MonitorRect m{};
      if (ErrorCode code = display_monitor_rect(d, &m)) return code;
      if (m.width == d->mode.scr_width && m.height == d->mode.scr_height) return ERR_NONE;
    }
    if (!full && !was_full) return ERR_NONE;
  }
  // A window may have been dragged to another monitor, so the monitor is worked out from where it
  // stands. A full-screen display keeps the one it is on.
  if ((flags & DOPEN_PICK_MONITOR) && !was_full) d->monitor = display_monitor_index(d);
  if (full && !adapter && monitor_taken(d, d->monitor)) {
    // The message counts monitors from 1, so index 0 is reported as 1.
    set_error_arg_index(d->monitor + 1);
    return ERR_MONITORFULLSCREEN;
  }
  if (d->mode.desktop && !(flags & DOPEN_REALIZE)) {
    // Start-up shows the desktop when it realizes; any later opening here.
    desktop_show(d);
    if (const DisplayClient& c = display_client(); c.buffers_alloc) {
      if (ErrorCode code = c.buffers_alloc(vm, d)) return code;
    }
  }
  // The mode first: one that cannot be had leaves an open display as it was.
  if (full) {
    if (ErrorCode code = display_screen_mode_set(d->monitor, d->mode.scr_width, d->mode.scr_height,
                                                 d->mode.scr_depth))
      return code;
  }
  // Lives until the function returns. Its destructor then moves the other displays back, and on a
  // failure that happens after undo_mode has restored the desktop mode.
  std::optional<MonitorRelative> relative;
  if (!adapter && (full || (flags & DOPEN_SWITCH))) relative.emplace(d);
  if (flags & DOPEN_SWITCH) {
    int close = DCLOSE_REOPENS;
    if (!(flags & DOPEN_MONITOR_CHANGED)) close |= DCLOSE_KEEP_MODE;
    if (!adapter && !full) close |= DCLOSE_UNUSED_10;
    ErrorCode code = display_close_window(vm, d, nullptr, close);
    if (!code) code = display_free_backfill_objects(vm, d);
    // When going to a window no new monitor mode was set above, so there is nothing to undo.
    if (code) return full ? undo_mode(vm, d, code) : code;
    // cmd_change_display_mode stored the old monitor here; it is cleared once the old window has
    // closed.
    if (flags & DOPEN_MONITOR_CHANGED) d->restore_monitor = 0;
  }
  d->carries_mode = 0;
  if (full) {
    display_set_full_screen(d, 1);
    // Without a backfill to carry the mode only a display of the mode's
    // size can carry it; a smaller one keeps the desktop's mode.
    MonitorRect m{};
    display_monitor_rect(d, &m);
    // The rectangle is read after the mode was set. Without a backfill, an 800x600 display in an
    // 800x600 mode carries it, while a 640x480 display there gives the mode back.
    const bool fits = m.width == d->ev.width && m.height == d->ev.height;
    if (d->mode.backfill.type == BACKFILL_NONE) {
      if (fits) d->carries_mode = 1;
      else display_screen_mode_restore(d->monitor);
    }
  } else {
    if (flags & DOPEN_SWITCH) display_screen_mode_restore(d->monitor);
    display_set_full_screen(d, 0);
  }
  // From here on a failure is kept in code and not returned at once. Later steps that can fail are
  // skipped, and the cleanup at the end serves them all.
  ErrorCode code = ERR_NONE;
  if (flags & DOPEN_REALIZE) code = startup_realize_objects(vm, d);
  if (!code && d->mode.backfill.type != BACKFILL_NONE && (d->full_screen || d->fake_fullscreen))
    code = backfill_display_create(vm, d, d->mode.backfill);
  // Comes before open_windows, which makes the window from the position, style and active flag set
  // here.
  if (flags & DOPEN_SWITCH) switch_geometry(d, was_full);
  if (!code) code = open_windows(vm, d);
  // undo_mode clears full_screen, so the flag is tested before the call. A windowed display has
  // just its backfill to give back.
  if (code && d->full_screen) return undo_mode(vm, d, code);
  if (code) display_free_backfill_objects(vm, d);
  return code;
}

// Completes a full-screen size in place, where 0 stands for a side not given. For an 800x600
// display with a 16x39 border, 800x600 is too small for the frame, so the frame goes and 800x600
// stands. A request of 640x480 cannot hold the display at all and becomes 816x639, or the
// monitor's size with use_monitor.
ErrorCode fullscreen_size_choose(DisplayRecord* d, int use_monitor, int* w, int* h)
{
  display_border_sizes(d);
  MonitorRect m{};
  if (!*w || !*h || use_monitor) {
    if (ErrorCode code = display_monitor_rect(d, &m)) return code;
  }
  if (!*w) *w = m.width;
  if (!*h) *h = m.height;
  int outer_w = d->ev.width + d->border_width, outer_h = d->ev.height + d->border_height;
  if (*w < outer_w || *h < outer_h) {
    if ((d->style & DSTYLE_BORDERLESS) || *w < d->ev.width || *h < d->ev.height) {
      // Just the side that is too small is replaced. In the example above, 1024x400 becomes
      // 1024x639.
      if (*w < outer_w) *w = 0;
      if (*h < outer_h) *h = 0;
    } else {
      // Without its frame the display fits the size asked for.
      d->style |= DSTYLE_BORDERLESS;
      display_border_sizes(d);
      outer_w = d->ev.width;
      outer_h = d->ev.height;
    }
  }
  if (!*w) *w = use_monitor ? m.width : outer_w;
  if (!*h) *h = use_monitor ? m.height : outer_h;
  return ERR_NONE;
}

// Turns the scaled full-screen mode into a borderless window of the monitor's size. The mode ends
// as DISPMODE_WINDOWED, so a second call returns at once.
ErrorCode display_fullscreenscale_apply(DisplayRecord* d)
{
  if (d->mode.mode != DISPMODE_FULLSCREENSCALE) return ERR_NONE;
  MonitorRect m{};
  if (ErrorCode code = display_monitor_rect(d, &m)) return code;
  // Taken before autoscale is set below. A display that was scaled already keeps its kind of
  // scaling and gets a new scale size.
  const bool unscaled = !d->autoscale && !d->layerscale;
  d->scale_width = m.width;
  d->scale_height = m.height;
  if (unscaled && (d->style & DSTYLE_NOSCALEENGINE)) {
    // The display itself takes the monitor's size when it opens.
    d->restore_width = m.width;
    d->restore_height = m.height;
    d->scale_width = d->scale_height = 0;
  } else if (unscaled) {
    d->style |= DSTYLE_AUTOSCALE;
    d->autoscale = 1;
  }
  d->style |= DSTYLE_BORDERLESS | DSTYLE_FIXED;
  d->fullscreen_scaled = 1;
  d->mode.backfill.hide_title_bar = 1;
  d->mode.mode = DISPMODE_WINDOWED;
  return ERR_NONE;
}

// Gives the monitor, counted from 0 as in d->monitor, that the window's present rectangle lies on;
// the monitor stored in the record is not consulted.
int display_monitor_index(DisplayRecord* d)
{
  std::vector<MonitorRect> monitors = display_monitor_list(d);
  const MonitorRect window{d->ev.window_x, d->ev.window_y, d->ev.width, d->ev.height};
  return monitor_last_intersecting(monitors.data(), monitors.size(), window);
}

bool display_monitor_available(DisplayRecord* d)
{
  if (d->is_backfill || d->is_resource_monitor) return false;
  // A full-screen display may go back to a window at any time. A windowed one needs the monitor
  // under its window, the same one DOPEN_PICK_MONITOR would choose, to be free of other
  // full-screen displays.
  return d->full_screen || !monitor_taken(d, display_monitor_index(d));
}

int cmd_change_display_mode(VmState* s)
{
  arg_check_count(s, 1, 4, 0, 0);
  const int mode = arg_check_int(s, 1);
  DisplayRecord* d = nullptr;
  if (ErrorCode code = display_current_required(&d)) return code;
  // The options may follow the mode directly or come after a width and height. table holds their
  // stack index, 2 or 4, or 0 when there are none. A size not given is the display's own.
  int table = 0, w = d->ev.width, h = d->ev.height;
  if (!arg_is_absent(s, 2) && vm_type(s, 2) == VMAPI_TTABLE) {
    table = 2;
  } else {
    w = arg_opt_int(s, 2, w);
    h = arg_opt_int(s, 3, h);
    if (!arg_is_absent(s, 4)) {
      arg_check_table(s, 4);
      table = 4;
    }
  }
  if (d->ev.window_state == DISPSTATE_CLOSED) return ERR_CLOSEDDISPLAY;
  if (mode != DISPMODE_WINDOWED && mode != DISPMODE_FULLSCREEN) return ERR_WRONGUSAGE;
  // A windowed display asked to be windowed succeeds here, before its options are looked at.
  if (mode == DISPMODE_WINDOWED && !d->full_screen) return 0;
  // Everything is read and checked before the display changes.
  DisplayModeOptions asked = d->mode;
  int monitor = d->monitor, monitor_given = 0;
  if (table) {
    if (ErrorCode code = display_read_monitor(s, table, &monitor, &monitor_given)) return code;
    if (monitor_given && monitor >= monitor_count(d)) return ERR_MONITORRANGE;
    if (ErrorCode code = display_backfill_options_read(s, table, &asked.backfill)) return code;
  }
  if (mode == DISPMODE_FULLSCREEN) {
    // The native size is that of the monitor asked for, which may not be the one the display is
    // on. It is put in before the size check, since the constant is not itself a size.
    if (w == special_position::NATIVE || h == special_position::NATIVE) {
      MonitorRect m{};
      if (ErrorCode code = display_monitor_rect_at(monitor, &m)) return code;
      if (w == special_position::NATIVE) w = m.width;
      if (h == special_position::NATIVE) h = m.height;
    }
    // Full screen must hold the whole display: for one of 800x600, a request of 1024x500 is
    // refused.
    if (w <= 0 || h <= 0 || w < d->ev.width || h < d->ev.height) return ERR_WRONGUSAGE;
    asked.scr_width = w;
    asked.scr_height = h;
  }
  asked.mode = mode;
  // Copies of what is about to be overwritten. The initialiser goes by position, so its values
  // must stay in the order of the members.
  struct Kept {
    DisplayModeOptions mode;
    int monitor, restore_monitor, x, y, x_relative, y_relative;
  } const kept{d->mode, d->monitor, d->restore_monitor, d->ev.window_x, d->ev.window_y, d->x_relative, d->y_relative};
  // display_open_window takes its wishes from the record, so they are written there before the
  // call.
  d->mode = asked;
  int flags = DOPEN_SWITCH;
  if (monitor != d->monitor) {
    d->ev.window_x = d->ev.window_y = special_position::CENTER;
    d->x_relative = d->y_relative = 1;
    if (d->full_screen) {
      // Stored plus one so that 0 can mean none: leaving monitor 0 stores 1.
      d->restore_monitor = d->monitor + 1;
      flags |= DOPEN_MONITOR_CHANGED;
    }
    d->monitor = monitor;
  }
  ErrorCode code = display_open_window(s, d, flags);
  if (code && d->ev.window_state != DISPSTATE_CLOSED) {
    // Refused before the window closed: the display stays as it was.
    d->mode = kept.mode;
    d->monitor = kept.monitor;
    d->restore_monitor = kept.restore_monitor;
    d->ev.window_x = kept.x;
    d->ev.window_y = kept.y;
    d->x_relative = kept.x_relative;
    d->y_relative = kept.y_relative;
  }
  return code;
}

namespace {

// Alt+Enter: the display reopens in the mode the window asked for, at its size.
ErrorCode hook_open_window(VmState* s, EventDisplay* ev)
{
  DisplayRecord* d = display_of(ev);
  if (!d) return ERR_NONE;
  d->mode.mode = ev->requested_mode;
  // The screen size asked for is the display's own, so the program's picture is not resized by the
  // switch.
  d->mode.scr_width = d->ev.width;
  d->mode.scr_height = d->ev.height;
  return display_open_window(s, d, DOPEN_PICK_MONITOR | DOPEN_SWITCH);
}

}  // namespace

void display_mode_switch_install() { event_hooks().display_open_window = hook_open_window; }
