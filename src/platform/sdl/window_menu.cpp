// The menu strip of a display window: its own table of items, shortcuts and
// live state (platform/menu_strip.h). No strip is drawn yet, so it takes no
// rows of the window (menu_height 0); its shortcuts and state work.
#include "platform/sdl/window_native.h"
#include "platform/window_sink.h"

namespace {

int32_t op_menu_strip(void* target, intptr_t, intptr_t, intptr_t)
{
  auto* w = static_cast<DisplayWindow*>(target);
  DisplayWindowNative* n = w->native;
  if (!n || !n->open || !w->spec) return 0;
  MenuStrip strip;
  bool built = w->spec->menu && menu_strip_build(w->spec->menu, &strip) == ERR_NONE;
  n->strip = built ? std::move(strip) : MenuStrip{};
  n->has_strip = built;  // a failed build leaves the window without a strip, unreported
  return 0;
}

}  // namespace

void window_menu_install() { gui_request_register(GUI_MENU_STRIP, op_menu_strip); }

ErrorCode set_menu_strip(DisplayWindow* w) { return gui_request_run(GUI_MENU_STRIP, w, 0, 0, 0); }

int menu_item_command(DisplayWindow* w, int number)
{
  DisplayWindowNative* n = w->native;
  if (!n || !n->has_strip) return 0;
  int selected = 0;
  MenuItem* item = menu_strip_command(n->strip, number, &selected);
  if (!item) return 0;
  if (auto select = window_event_sink().menu_select) select(w->display, item->id, selected);
  return 1;
}

int menu_item_number(DisplayWindow* w, const MenuItem* item)
{
  return on_main([&]() -> int32_t {
    return w->native && w->native->has_strip ? menu_item_number(w->native->strip, item) : -1;
  });
}

ErrorCode menu_item_change(DisplayWindow* w, const MenuItem* item, uint32_t set, uint32_t clear)
{
  return on_main([&]() -> int32_t {
    DisplayWindowNative* n = w->native;
    if (!n || !n->open) return ERR_CLOSEDDISPLAY;
    if (n->has_strip) menu_strip_change(n->strip, item, set, clear);
    return ERR_NONE;
  });
}

ErrorCode menu_item_state(DisplayWindow* w, const MenuItem* item, uint32_t* flags)
{
  uint32_t state = 0;
  int32_t code = on_main([&]() -> int32_t {
    DisplayWindowNative* n = w->native;
    if (!n || !n->open) return ERR_CLOSEDDISPLAY;
    if (n->has_strip) menu_strip_state(n->strip, item, &state);
    return ERR_NONE;
  });
  *flags = state;
  return code;
}
