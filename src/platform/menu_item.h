// One item of a display's menu tree. The display floor builds and frees the
// trees; the window layer numbers the items, fills each radio item's group
// bounds and keeps the live check and enable state (platform/menu_strip.h).
#pragma once

#include <cstdint>

enum : uint32_t {
  MENUITEM_TOGGLE = 1,
  MENUITEM_SELECTED = 2,
  MENUITEM_DISABLED = 4,
  MENUITEM_RADIO = 8,
};

struct MenuItem {
  MenuItem* next;      // the following item on the same level
  char* label;         // NULL: a separator
  char* id;            // NULL: none
  char* hotkey;        // NULL: none
  uint32_t flags;      // MENUITEM_*: the initial state
  MenuItem* children;  // the submenu, NULL for a plain item
  // Command numbers of the first and last item of the item's radio group.
  int32_t radio_first, radio_last;
};
