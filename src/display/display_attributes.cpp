// The DISPLAY row of GetAttribute: what a display tells of itself, its
// window, its menu, its monitor and the desktop. The font, layer and sprite
// attributes are answered by the systems that own them (the display client).
#include "display/display_attributes.h"

#include <vector>

#include "core/args/command_args.h"
#include "core/auxlib/auxlib.h"
#include "base/error_codes.h"
#include "core/vm/vm.h"
#include "display/attribute_codes.h"
#include "display/attribute_query.h"
#include "display/display_adapter_ops.h"
#include "display/display_client.h"
#include "display/display_dispatch.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/menus.h"
#include "display/monitor_rules.h"
#include "display/pointers.h"
#include "pixel/bitmap/bitmap_state.h"
#include "platform/screen.h"

namespace {

// Returning 1, the count of results, lets a case of display_row end with a single return. The same
// int carries an ErrorCode when a query fails.
int push(VmState* s, double v)
{
  vm_push_number(s, v);
  return 1;
}

// Argument 2: 0 or nil is the current display.
ErrorCode find_display(VmState* s, DisplayRecord** out)
{
  *out = nullptr;
  // Nil is answered here, before arg_check_object_ref looks at the argument. With no current
  // display the query fails with ERR_FINDDISPLAY.
  if (vm_type(s, 2) == VMAPI_TNIL) {
    *out = display_current();
    return *out ? ERR_NONE : ERR_FINDDISPLAY;
  }
  ObjectRef ref;
  arg_check_object_ref(&ref, s, 2);
  // Id 0 means the current display only without a handle. A reference that carries a handle is
  // looked up by display_find whatever its id.
  if (!ref.handle && ref.id == 0) {
    *out = display_current();
    return *out ? ERR_NONE : ERR_FINDDISPLAY;
  }
  return display_find(ref, out);
}

int push_style(VmState* s, const DisplayRecord* d, uint32_t bit) { return push(s, (d->style & bit) ? 1 : 0); }

// The selected output: its kind, the ref of its target and the device kind.
int push_output_device(VmState* s, const DisplayRecord* d)
{
  // The order of the tests matters: a double buffer is reported first, even a suspended one,
  // whatever the current output picture is. Each path pushes exactly three results.
  const OutputState& o = d->output;
  if (o.dbuf_active || o.dbuf_suspended) {
    push(s, OBJ_DOUBLEBUFFER);
    push(s, 0);
    // push gives 1, and the 2 counts the two values pushed before it, so the caller is told of
    // three results.
    return push(s, 0) + 2;
  }
  const BgPicRecord* p = o.current_bgpic;
  // The current output picture here only stands in for another object, so the kind and reference
  // reported are those of proxy_target, not of the picture.
  if (p && p->proxy_kind && p->proxy_target) {
    push(s, p->proxy_kind);
    push_object_ref(s, static_cast<const ObjectHeader*>(p->proxy_target)->ref);
    const int device = o.device.kind;
    // The third value is nonzero only for a device other than a display or a picture; those two
    // are reported as 0.
    return push(s, device == OBJ_DISPLAY || device == OBJ_BGPIC ? 0 : device) + 2;
  }
  if (o.device.kind == OBJ_BGPIC && p) {
    push(s, OBJ_BGPIC);
    push_object_ref(s, p->header.ref);
    return push(s, 0) + 2;
  }
  push(s, OBJ_DISPLAY);
  push_object_ref(s, d->header.ref);
  return push(s, 0) + 2;
}

// Answers of the display client, or what an empty client leaves.
int client_attribute(VmState* s, DisplayRecord* d, int attr)
{
  const DisplayClient& c = display_client();
  if (c.display_attribute) {
    // Zero or more is final, be it a count of results or an error code. A negative answer means
    // the entry does not handle this attribute, and the defaults below apply.
    const int n = c.display_attribute(s, d, attr);
    if (n >= 0) return n;
  }
  switch (attr) {
    case ATTR_LAYERS:
    case ATTR_SPRITES:
      return push(s, 0);
    default:
      return ERR_UNIMPLCMD;  // the font system answers these
  }
}

int monitor_attribute(VmState* s, DisplayRecord* d, int attr)
{
  MonitorRect m{};
  // The four attributes handled here all need the monitor's rectangle, so a failed lookup ends the
  // query before anything is pushed.
  if (ErrorCode code = display_monitor_rect(d, &m)) return code;
  switch (attr) {
    // The largest client width that fits with the frame around it: a monitor 1920 wide and a
    // border_width of 16 give 1904.
    case ATTR_MAXWIDTH: return push(s, m.width - d->border_width);
    case ATTR_MAXHEIGHT: return push(s, m.height - d->border_height);
    case ATTR_HOSTWIDTH: return push(s, m.width);
    default: return push(s, m.height);
  }
}

// Answers one attribute with the number of results pushed or an error code. The display is looked
// up first, so even questions about the desktop, such as ATTR_HOSTMONITORS, fail when there is no
// such display.
int display_row(VmState* s, int attr)
{
  DisplayRecord* d = nullptr;
  if (ErrorCode code = find_display(s, &d)) return code;
  // This is the display's own picture, not current_bgpic, so the size and ATTR_BGPIC stay the same
  // while output is directed at another picture.
  const BgPicRecord* p = d->output.bgpic;
  switch (attr) {
    // The picture's size, which on a scaled display differs from the window's: a picture 640 wide
    // in a window 1280 wide answers 640 here and 1280 for ATTR_RAWWIDTH.
    case ATTR_WIDTH: return push(s, p ? p->width : d->ev.width);
    case ATTR_HEIGHT: return push(s, p ? p->height : d->ev.height);
    case ATTR_RAWWIDTH: return push(s, d->ev.width);
    case ATTR_RAWHEIGHT: return push(s, d->ev.height);
    case ATTR_MAXWIDTH:
    case ATTR_MAXHEIGHT:
    case ATTR_HOSTWIDTH:
    case ATTR_HOSTHEIGHT:
      return monitor_attribute(s, d, attr);
    case ATTR_BGPIC: return p ? push_object_ref(s, p->header.ref) : push(s, -1);
    case ATTR_LAYERSON: return push(s, d->output.layers_on ? 1 : 0);
    // The client area: inside the frame and below the menu strip.
    case ATTR_XPOS: return push(s, d->ev.window_x + d->border_left);
    // The menu strip counts only while there is a window record to ask; without one the frame's
    // top alone is added.
    case ATTR_YPOS: return push(s, d->ev.window_y + d->border_top + (d->ev.window ? d->ev.window->menu_height : 0));
    case ATTR_BORDERLEFT: return push(s, d->border_left);
    case ATTR_BORDERTOP: return push(s, d->border_top);
    // border_width is the left and right edges together, so the right edge is what remains: 16 in
    // all with 8 on the left leaves 8.
    case ATTR_BORDERRIGHT: return push(s, d->border_width - d->border_left);
    case ATTR_BORDERBOTTOM: return push(s, d->border_height - d->border_top);
    case ATTR_CURSORX: return push(s, d->output.cursor_x);
    case ATTR_CURSORY: return push(s, d->output.cursor_y);
    case ATTR_MARGINLEFT: return push(s, d->output.margin_left);
    case ATTR_MARGINRIGHT: return push(s, d->output.margin_right);
    case ATTR_FONTASCENDER:
    case ATTR_FONTDESCENDER:
    case ATTR_FONTNAME:
    case ATTR_FONTSIZE:
    case ATTR_FONTSCALABLE:
    case ATTR_FONTAA:
    case ATTR_LAYERS:
    case ATTR_SPRITES:
      return client_attribute(s, d, attr);
    case ATTR_POINTER: return d->pointer ? push_object_ref(s, d->pointer->header.ref) : push(s, -1);
    case ATTR_MENU: return d->menu ? push_object_ref(s, d->menu->header.ref) : push(s, -1);
    case ATTR_STATE: return push(s, d->ev.window_state);
    case ATTR_ACTIVE: return push(s, d->ev.active ? 1 : 0);
    // Any mode other than full screen is reported as windowed, so a script sees just these two
    // values.
    case ATTR_MODE: return push(s, d->ev.mode == DISPMODE_FULLSCREEN ? DISPMODE_FULLSCREEN : DISPMODE_WINDOWED);
    // autoscale is tested first and wins if both are set: 1 for it, 2 for layer scaling, 0 for
    // neither.
    case ATTR_SCALEMODE: return push(s, d->autoscale ? 1 : d->layerscale ? 2 : 0);
    // An unscaled display has no scale size of its own (creation sets it to 0), so the window's
    // size is answered instead.
    case ATTR_SCALEWIDTH: return push(s, display_scaled(d) ? d->scale_width : d->ev.width);
    case ATTR_SCALEHEIGHT: return push(s, display_scaled(d) ? d->scale_height : d->ev.height);
    case ATTR_BORDERLESS: return push_style(s, d, DSTYLE_BORDERLESS);
    case ATTR_SIZEABLE: return push_style(s, d, DSTYLE_SIZEABLE);
    case ATTR_FIXED: return push_style(s, d, DSTYLE_FIXED);
    case ATTR_NOHIDE: return push_style(s, d, DSTYLE_NOHIDE);
    case ATTR_NOMODESWITCH: return push_style(s, d, DSTYLE_NOMODESWITCH);
    case ATTR_NOCLOSE: return push_style(s, d, DSTYLE_NOCLOSE);
    case ATTR_TITLE:
      vm_push_string(s, d->title);
      return 1;
    case ATTR_OUTPUTDEVICE: return push_output_device(s, d);
    case ATTR_DOUBLEBUFFER: return push(s, d->output.dbuf_active || d->output.dbuf_suspended ? 1 : 0);
    case ATTR_HOSTDEPTH: return push(s, screen_depth());
    case ATTR_HOSTTITLEBARHEIGHT: return push(s, d->border_top);
    case ATTR_HOSTMONITORS: return push(s, monitor_count(d));
    case ATTR_MONITOR: {
      std::vector<MonitorRect> monitors = display_monitor_list(d);
      // The monitor number is worked out from the window's current rectangle and is not read from
      // d->monitor.
      const MonitorRect window{d->ev.window_x, d->ev.window_y, d->ev.width, d->ev.height};
      return push(s, monitor_attribute_number(monitors.data(), monitors.size(), window));
    }
    case ATTR_HOSTTASKBAR: {
      // The band of the display's monitor that the desktop keeps; it never hides itself.
      MonitorArea band{};
      // Under a display adapter the host's taskbar is not asked for, and the band keeps its
      // initial value.
      if (!display_adapter_active()) screen_taskbar(d->monitor, &band);
      push(s, band.x);
      push(s, band.y);
      push(s, band.width);
      push(s, band.height);
      // Five results in all: the four of the band, then 0 for the hiding flag.
      return push(s, 0) + 4;
    }
    case ATTR_MAXIMIZED:
      // The host window is asked only when no adapter is active and a window record exists;
      // otherwise the answer is 0.
      return push(s, !display_adapter_active() && d->ev.window && window_is_maximized(d->ev.window) ? 1 : 0);
    case ATTR_MASKMODE: return push(s, bitmap_mask_mode());
    case ATTR_ALPHAINTENSITY: return push(s, bitmap_alpha_intensity());
    case ATTR_ORIENTATION: return push(s, d->ev.orientation);
    case ATTR_KEYBOARD: return push(s, 0);
    case ATTR_DENSITY: return push(s, d->dpi_x);
    case ATTR_XDPI: return push(s, d->dpi_x);
    case ATTR_YDPI: return push(s, d->dpi_y);
    case ATTR_HOSTSCALEX:
    case ATTR_HOSTSCALEY: {
      double x = 1.0, y = 1.0;
      screen_dpi_scale(&x, &y);
      return push(s, attr == ATTR_HOSTSCALEX ? x : y);
    }
    case ATTR_ADAPTER:
      vm_push_string(s, display_adapter_name());
      return 1;
    default: return ERR_UNKNOWNATTR;
  }
}

}  // namespace

// GetAttribute reaches display_row for OBJ_DISPLAY through this registration.
void display_attributes_install() { attribute_row_add(OBJ_DISPLAY, display_row); }
