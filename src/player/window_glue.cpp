#include "player/window_glue.h"

#include "core/error/error.h"
#include "core/events/event_display.h"
#include "core/events/event_hooks.h"
#include "core/events/event_queue.h"
#include "core/events/user_events.h"
#include "platform/joystick.h"
#include "platform/window.h"
#include "platform/window_sink.h"

namespace {

static_assert(WEV_LEFT_BUTTON == RAW_LEFT_BUTTON && WEV_RIGHT_BUTTON == RAW_RIGHT_BUTTON && WEV_KEY == RAW_KEY &&
                  WEV_INACTIVE == RAW_INACTIVE && WEV_CLOSE == RAW_CLOSE && WEV_ACTIVE == RAW_ACTIVE &&
                  WEV_HIDE == RAW_HIDE && WEV_SHOW == RAW_SHOW && WEV_WHEEL_UP == RAW_WHEEL_UP &&
                  WEV_WHEEL_DOWN == RAW_WHEEL_DOWN && WEV_MODE_SWITCH == RAW_MODE_SWITCH &&
                  WEV_DROP_FILE == RAW_DROP_FILE && WEV_CLIPBOARD == RAW_CLIPBOARD &&
                  WEV_MID_BUTTON == RAW_MID_BUTTON && WEV_VANILLA_KEY == RAW_VANILLA_KEY &&
                  WEV_RAW_KEY == RAW_RAW_KEY,
              "the window layer posts the event queue's types");

int post(void* display, uint32_t type, int32_t a, int32_t b, int32_t c, void* payload)
{
  return event_post(static_cast<EventDisplay*>(display), type, a, b, c, payload);
}

void menu_select(void* display, const char* id, int selected)
{
  post_menu_select(static_cast<EventDisplay*>(display), id, selected);
}

ErrorCode apply_size(VmState* vm, void* display, int width, int height)
{
  auto apply = event_hooks().display_apply_size;
  return apply ? apply(vm, static_cast<EventDisplay*>(display), width, height) : ERR_NONE;
}

const char* text(int id, const char*) { return message_text(id); }

ErrorCode drops(EventDisplay* d, int on)
{
  if (d->window) accept_dropped_files(d->window, on);
  return ERR_NONE;
}

ErrorCode clipboard_watch(EventDisplay* d, int on)
{
  if (d->window && d->window->spec) {
    d->window->spec->watch_clipboard = on != 0;
    set_clipboard_watch(d->window);
  }
  return ERR_NONE;
}

}  // namespace

void window_glue_install()
{
  WindowEventSink& sink = window_event_sink();
  sink.post = post;
  sink.menu_select = menu_select;
  sink.apply_size = apply_size;
  sink.text = text;
  sink.quit_option = quit_option;
  EventHooks& h = event_hooks();
  h.read_joystick = read_joystick;
  h.count_joysticks = joystick_count;
  h.accept_dropped_files = drops;
  h.set_clipboard_watch = clipboard_watch;
  window_layer_install();
}
