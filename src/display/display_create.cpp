/*
 * Builds display records and takes them apart. A record is allocated with defaults, filled from an
 * option table or from ready options, given its picture, buffers and window record, and linked
 * into the display list only when all of that worked. A failure before the link frees the record
 * through the same release code as a linked display. New records start closed; opening the window
 * is not part of creation. Freeing goes in a fixed order: close the window, leave the list,
 * release what the record holds, then free its memory.
 */
#include "display/display_create.h"

#include <cstring>
#include <new>

#include "core/args/command_args.h"
#include "core/auxlib/auxlib.h"
#include "core/events/buttons.h"
#include "core/events/event_display.h"
#include "core/events/window_state.h"
#include "core/objects/object_data.h"
#include "core/runtime/runtime_tags.h"
#include "base/mem.h"
#include "display/app_icons.h"
#include "display/async_draw.h"
#include "display/display_apply_size.h"
#include "display/display_client.h"
#include "display/display_dispatch.h"
#include "display/display_hooks.h"
#include "display/display_frame_queue.h"
#include "display/display_list.h"
#include "display/display_mode_switch.h"
#include "display/display_options.h"
#include "display/display_record.h"
#include "display/display_window_life.h"
#include "display/output_state.h"
#include "display/special_position.h"
#include "platform/display_window.h"
#include "platform/screen.h"

namespace {

// The picture a display makes when none is given.
ErrorCode make_own_bgpic(VmState* vm, DisplayRecord* d)
{
  const DisplayClient& c = display_client();
  if (!c.bgpic_create) return ERR_BITMAP;
  // While preloading, display 1 gets picture 1 under the script's id. The handle must be NULL
  // because create puts one into the reference of a display with an automatic id.
  const bool preload_one = runtime_preloading() && !d->header.ref.handle && d->header.ref.id == 1;
  const ObjectRef ref = preload_one ? ObjectRef{1, nullptr} : ObjectRef{0, reinterpret_cast<void*>(1)};
  // A desktop display does not replace an existing picture 1; creation fails instead.
  if (preload_one && d->mode.desktop && c.bgpic_exists && c.bgpic_exists(ref)) return ERR_DISPLAYDESKTOP;
  BgPicRecord* p = nullptr;
  if (ErrorCode code = c.bgpic_create(vm, ref, d->ev.width, d->ev.height, &d->fill, d->mode.desktop, &p))
    return code;
  d->output.bgpic = p;
  // This flag is what makes display_release free the picture; one given by the caller stays the
  // caller's.
  d->owns_bgpic = 1;
  return ERR_NONE;
}

// The "__" options start-up hands to the displays it creates.
ErrorCode read_private_options(VmState* vm, int index, DisplayRecord* d)
{
  int v = 0, present = 0;
  opt_get_int(vm, index, "__backfill", &d->is_backfill, nullptr);
  opt_get_int(vm, index, "__resourcemonitor", &d->is_resource_monitor, nullptr);
  opt_get_int(vm, index, "__restorewidth", &v, &present);
  // A negative value is a percentage of the display's width: 800 with -50 gives 800 * 50 / 100 =
  // 400. The product is taken in 64 bits so that a large value cannot overflow it.
  if (present) d->restore_width = v < 0 ? static_cast<int>(int64_t{d->ev.width} * -v / 100) : v;
  // Cleared before the next read, so an option that is absent does not inherit the answer for the
  // one before.
  present = 0;
  opt_get_int(vm, index, "__restoreheight", &v, &present);
  if (present) d->restore_height = v < 0 ? static_cast<int>(int64_t{d->ev.height} * -v / 100) : v;
  char* blob = nullptr;
  size_t length = 0;
  present = 0;
  opt_get_string_dup(vm, index, "__placement", 0, nullptr, &blob, &length, &present);
  // The option was there but no copy came back, which is reported as lack of memory.
  if (present && !blob) return ERR_MEM;
  // The record owns its placement data, so an older block is freed before the new one takes its
  // place.
  mem_free(d->placement_data);
  d->placement_data = blob;
  d->placement_length = blob ? static_cast<int32_t>(length) : 0;
  return ERR_NONE;
}

// The options of CreateDisplay's table at index into the record.
ErrorCode read_table(VmState* vm, DisplayRecord* d, int index)
{
  DisplayOptions o;
  // The options start from the record's present values, so whatever the table does not mention
  // keeps its default.
  display_options_of(d, &o);
  ErrorCode code;
  if ((code = display_read_attributes(vm, index, d, 1, &o))) return code;
  display_options_apply(o, d);
  d->ev.width = o.width;
  d->ev.height = o.height;
  // Only a picture named in the table is stored; otherwise the field is left for fill_record to
  // fill.
  if (o.bgpic) d->output.bgpic = o.bgpic;
  int v = 0, present = 0;
  opt_get_int(vm, index, "hidden", &v, &present);
  // An absent option leaves the style bit as it was; a present one sets or clears it. "layers"
  // below works the same way.
  if (present) d->style = v ? d->style | DSTYLE_HIDDEN : d->style & ~DSTYLE_HIDDEN;
  present = 0;
  opt_get_int(vm, index, "layers", &v, &present);
  if (present) d->style = v ? d->style | DSTYLE_LAYERS : d->style & ~DSTYLE_LAYERS;
  if ((code = read_private_options(vm, index, d))) return code;
  if ((code = display_mode_options_read(vm, index, d))) return code;
  // A desktop display takes its monitor's size over any size in the table. This comes before the
  // picture is made, so the picture gets that size too.
  if (d->mode.desktop) {
    MonitorRect m{};
    if ((code = display_monitor_rect(d, &m))) return code;
    d->ev.width = m.width;
    d->ev.height = m.height;
  }
  return ERR_NONE;
}

// Steps 2 to 8 of CreateDisplay on a record that is not linked yet: the
// options from the table at index, or the given ones.
ErrorCode fill_record(VmState* vm, DisplayRecord* d, int index, const DisplayOptions* given)
{
  ErrorCode code;
  // Ready options take precedence over a table. With neither, index being 0, the record keeps the
  // defaults of display_record_new.
  if (given) {
    display_options_apply(*given, d);
    d->ev.width = given->width;
    d->ev.height = given->height;
    d->output.bgpic = given->bgpic;
  } else if (index && (code = read_table(vm, d, index))) {
    return code;
  }
  if (d->is_backfill || d->is_resource_monitor) d->style |= DSTYLE_HIDEFROMTASKBAR;
  if ((code = display_fullscreenscale_apply(d))) return code;
  if (d->layerscale || (d->style & DSTYLE_LAYERS)) d->output.layers_on = 1;
  // Without scaling, no scale size or bars may remain, since later code adds them up into a window
  // size.
  if (!d->autoscale && !d->layerscale) {
    d->scale_width = d->scale_height = 0;
    d->letterbox_left = d->letterbox_top = d->letterbox_right = d->letterbox_bottom = 0;
  }
  // The picture must be made before the window's size is replaced by the scale size below, because
  // it is created at d->ev.width x d->ev.height, the unscaled size.
  if (!d->output.bgpic && (code = make_own_bgpic(vm, d))) return code;
  OutputState& o = d->output;
  o.current_bgpic = o.bgpic;
  // The event side points into the picture's own button data, so this pointer has to be cleared or
  // changed whenever the picture goes.
  d->ev.bgpic = &o.bgpic->buttons;
  if (display_scaled(d)) {
    d->ev.width = d->scale_width;
    d->ev.height = d->scale_height;
    // The factor is window over picture: a scale width of 1280 for a picture 640 wide gives 2.0.
    // The cast keeps the division from being cut to a whole number.
    d->ev.scale_x = static_cast<double>(d->scale_width) / o.bgpic->width;
    d->ev.scale_y = static_cast<double>(d->scale_height) / o.bgpic->height;
  }
  o.cursor_x = o.cursor_y = 0;
  o.margin_left = 0;
  // The margins are inclusive columns: a picture 640 wide has 0 and 639.
  o.margin_right = o.bgpic->width - 1;
  // While preloading, no buffers are made at this point.
  if (!runtime_preloading() && (code = display_prepare_buffers(vm, d))) return code;
  if ((code = window_record_create(vm, &d->ev))) return code;
  // The window keeps a pointer into this record, so the record must outlive its window record.
  d->ev.window->spec = &d->spec;
  screen_dpi(&d->dpi_x, &d->dpi_y);
  // The nothrow form turns a failed allocation into ERR_SEMAPHORE instead of an exception.
  // display_release gives the lock back with delete.
  d->frame_queue_lock = new (std::nothrow) std::mutex;
  return d->frame_queue_lock ? ERR_NONE : ERR_SEMAPHORE;
}

void free_record(VmState* vm, DisplayRecord* d)
{
  // Passing 0 for at_exit means a picture the display made for itself is freed too.
  display_release(vm, d, 0);
  mem_free(d);
}

void unref(VmState* vm, RegistryRef* ref)
{
  // A negative reference means none. Without a VM the reference is only forgotten, and the -1 set
  // afterwards makes a second call harmless.
  if (vm && *ref >= 0) vm_unref(vm, AUX_REGISTRY, *ref);
  *ref = -1;
}

}  // namespace

DisplayRecord* display_record_new()
{
  auto* d = static_cast<DisplayRecord*>(mem_alloc(sizeof(DisplayRecord), 1));
  if (!d) return nullptr;
  d->header.type = OBJ_DISPLAY;
  // The general initialisation comes first, as the lines below set several of its fields anew for
  // a display that is not open yet.
  event_display_init(&d->ev, 0);
  d->ev.window_open = d->ev.shown = d->ev.active = 0;
  d->ev.window_state = DISPSTATE_CLOSED;
  d->ev.owner = d;
  d->ev.window_x = d->ev.window_y = special_position::CENTER;
  d->x_relative = d->y_relative = 1;
  d->ev.width = 640;
  d->ev.height = 480;
  // Normal output goes to the display itself.
  d->output.device.kind = OBJ_DISPLAY;
  std::strcpy(d->title, "Pantomime");
  display_mode_defaults(&d->mode);
  d->fill.fill_type = FILLCOLOR;
  gradient_defaults(&d->fill.gradient, 0);
  return d;
}

namespace {

ErrorCode create(VmState* vm, ObjectRef ref, int index, const DisplayOptions* given, int is_backfill,
                 DisplayRecord** out)
{
  *out = nullptr;
  // A script's id may already be taken, so the older display is freed first. If it cannot be
  // freed, because it is current or busy, creation ends here with that error. A reference with a
  // handle asks for an automatic id and skips this.
  if (!ref.handle) {
    if (ErrorCode code = display_free_when_idle(vm, ref, 0)) return code;
  }
  DisplayRecord* d = display_record_new();
  if (!d) return ERR_MEM;
  // This is a provisional reference for the time the record is filled; display_link below gets the
  // original one.
  d->header.ref = ref.handle ? ObjectRef{0, d} : ref;  // read by the preloading rule of picture 1
  d->is_backfill = is_backfill;
  ErrorCode code = ERR_NONE;
  // Reading options can raise an exception, which would otherwise pass by the error code check and
  // leak the record.
  try {
    code = fill_record(vm, d, index, given);
  } catch (...) {
    // A bad option raised: the record is not linked yet and goes with it.
    free_record(vm, d);
    throw;
  }
  if (code) {
    free_record(vm, d);
    return code;
  }
  // Linking comes last, so a walk over the display list does not meet a half-filled record.
  display_link(d, ref);
  *out = d;
  return ERR_NONE;
}

}  // namespace

ErrorCode display_default_options(DisplayOptions* o)
{
  // A temporary record supplies the values, so the defaults are set in one place,
  // display_record_new.
  DisplayRecord* d = display_record_new();
  if (!d) return ERR_MEM;
  display_options_of(d, o);
  mem_free(d);
  return ERR_NONE;
}

ErrorCode display_create(VmState* vm, ObjectRef ref, int options, DisplayRecord** out)
{
  return create(vm, ref, options, nullptr, 0, out);
}

ErrorCode display_create_with(VmState* vm, ObjectRef ref, const DisplayOptions& options, int is_backfill,
                              DisplayRecord** out)
{
  return create(vm, ref, 0, &options, is_backfill, out);
}

ErrorCode display_free_when_idle(VmState* vm, ObjectRef ref, int report)
{
  DisplayRecord* d = nullptr;
  // A missing display is an error only when the caller asks for a report; for the callers in
  // creation and backfill it means there is nothing to free.
  if (ErrorCode code = display_find(ref, &d)) return report ? code : ERR_NONE;
  // All refusals come before anything changes: the current display, one with an asynchronous
  // drawing, one with hooks and one with a video attached stay as they are.
  if (d == display_current()) return ERR_FREEADISPLAY;
  if (display_has_async_draw(d)) return ERR_ADFFREEDISP;
  if (d->hooks) return ERR_SATFREEDISP;
  if (display_client().video_attached && display_client().video_attached(d)) return ERR_VIDATTACHED;
  display_free(vm, d);
  return ERR_NONE;
}

void display_free(VmState* vm, DisplayRecord* d)
{
  // The window is closed while the display is still linked and its record complete; only then is
  // it taken off the list and released.
  if (d->ev.window_state != DISPSTATE_CLOSED)
    display_close_window(vm, d, nullptr, DCLOSE_FREE_BACKFILL | DCLOSE_UNUSED_10);
  display_unlink(d);
  free_record(vm, d);
}

// Frees what the record holds but not the record itself, which the caller frees. It must cope with
// a partly filled record, since create also comes here after a failure.
void display_release(VmState* vm, DisplayRecord* d, int at_exit)
{
  const DisplayClient& c = display_client();
  // At exit the picture is left alone, because display_free_all frees all remaining pictures
  // afterwards through bgpics_free_all.
  if (!at_exit && d->owns_bgpic && d->output.bgpic && c.bgpic_free) c.bgpic_free(vm, d->output.bgpic);
  d->output.bgpic = d->output.current_bgpic = nullptr;
  // It pointed into the picture's button data, which may just have been freed.
  d->ev.bgpic = nullptr;
  d->owns_bgpic = 0;
  for (BitmapHandle** b : {&d->base_buffer, &d->work_buffer, &d->output.dbuf_front, &d->output.dbuf_back}) {
    bitmap_free(*b);
    *b = nullptr;
  }
  plane_free(d->mask_scaled);
  plane_free(d->alpha_scaled);
  d->mask_scaled = d->alpha_scaled = nullptr;
  mem_free(d->placement_data);
  d->placement_data = nullptr;
  d->placement_length = 0;
  if (d->ev.window) window_record_free(&d->ev);
  display_hooks_free(d);
  for (HandlerSlot& h : d->ev.handlers) {
    unref(vm, &h.function);
    unref(vm, &h.userdata);
  }
  output_state_free_proxies(&d->output);
  dirty_rect_list_free(d->output.dbuf_dirty);
  d->output.dbuf_dirty = nullptr;
  // The queued frames go before the lock that belongs to the queue.
  display_frame_queue_free(d);
  delete d->frame_queue_lock;
  d->frame_queue_lock = nullptr;
  objdata_free_all(vm, &d->header.data);
}

void display_reset_input(DisplayRecord* d)
{
  {
    // The key and mouse state is cleared under the display state lock, in one step for other
    // threads that take it. The picture's buttons are reset after the lock is let go.
    std::lock_guard<std::mutex> hold(display_state_lock());
    std::memset(d->ev.key_states, 0, sizeof d->ev.key_states);
    std::memset(d->ev.raw_key_states, 0, sizeof d->ev.raw_key_states);
    d->ev.mouse_left = d->ev.mouse_right = d->ev.mouse_middle = 0;
    if (d->ev.window) display_window_clear_keys(d->ev.window);
  }
  if (d->ev.bgpic) bgpic_buttons_reset(d->ev.bgpic);
}

ErrorCode display_prepare_buffers(VmState* vm, DisplayRecord* d)
{
  const DisplayClient& c = display_client();
  // Without the service no buffers are made, and the scaling below still takes place.
  if (c.buffers_alloc) {
    if (ErrorCode code = c.buffers_alloc(vm, d)) return code;
  }
  if (!display_scaled(d)) return ERR_NONE;
  if (d->style & DSTYLE_FITSCALE) {
    // The window covers its monitor; the picture is scaled into what the
    // frame leaves of it.
    MonitorRect m{};
    if (ErrorCode code = display_monitor_rect(d, &m)) return code;
    // The frame's size must be known before it is subtracted from the monitor's.
    if (!d->borders_known) display_border_sizes(d);
    d->ev.window_x = m.x;
    d->ev.window_y = m.y;
    // The position is now the monitor's own corner, so it no longer counts as relative.
    d->x_relative = d->y_relative = 0;
    const int w = m.width - d->border_width, h = m.height - d->border_height;
    // A monitor of 1920 x 1080 with a frame of 16 x 39 gives a scale size of 1904 x 1041 and no
    // bars. If the frame leaves no room, the former scale size stays.
    if (w > 0 && h > 0) {
      d->letterbox_left = d->letterbox_top = d->letterbox_right = d->letterbox_bottom = 0;
      d->scale_width = w;
      d->scale_height = h;
    }
  }
  // The window is the scale size with the bars around it (none yet at creation).
  const int w = d->scale_width + d->letterbox_left + d->letterbox_right;
  // A scale height of 600 with bars of 60 above and below gives a window height of 720.
  const int h = d->scale_height + d->letterbox_top + d->letterbox_bottom;
  // Without DAPPLY_PICTURE_SIZE the size is the window's, so the picture keeps its own and only
  // the scaling is worked out. DAPPLY_KEEP_WINDOW leaves the window itself unmoved.
  return display_apply_size(vm, d, KEEPPOSITION, KEEPPOSITION, w, h, d->smooth_scale,
                            DAPPLY_KEEP_WINDOW | DAPPLY_RESCALE);
}

void display_free_all(VmState* vm)
{
  // Asynchronous drawings draw on displays and their pictures: they end first.
  async_draw_free_all(vm);
  // Video threads queue frames into the displays: they end first.
  if (const DisplayClient& c = display_client(); c.videos_stop)
    for (DisplayRecord* d = display_first(); d; d = display_next(d)) c.videos_stop(vm, d);
  // display_free_when_idle refuses the current display, so none may be current while the displays
  // go.
  display_set_current(nullptr);
  // Backfill displays go with the displays they serve: close the others
  // first (freeing a backfill changes the list, so the walk starts again).
  for (bool again = true; again;) {
    again = false;
    for (DisplayRecord* d = display_first(); d; d = display_next(d)) {
      // A closed display is passed over, so each round closes one more window and the loop ends
      // when only backfills and closed displays are left.
      if (d->is_backfill || d->ev.window_state == DISPSTATE_CLOSED) continue;
      display_close_window(vm, d, nullptr, DCLOSE_FREE_BACKFILL | DCLOSE_UNUSED_8 | DCLOSE_UNUSED_10);
      again = true;
      break;
    }
  }
  while (DisplayRecord* d = display_first()) {
    // Whatever is still open here, such as a backfill that did not go with its display, is closed
    // before it is unlinked.
    if (d->ev.window_state != DISPSTATE_CLOSED) display_window_close(d);
    display_unlink(d);
    // With at_exit set, pictures survive the displays that show them and are freed together below,
    // once no display refers to them.
    display_release(vm, d, 1);
    mem_free(d);
  }
  display_set_current(nullptr);
  if (display_client().bgpics_free_all) display_client().bgpics_free_all(vm);
  app_icons_free();
}
