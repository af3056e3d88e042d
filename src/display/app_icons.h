// The application icons an applet declares (@APPICON): twenty slots of
// square sizes 16 to 1024, each also in a selected variant, loaded once at
// start-up as ARGB pixels. Windows show one of them; plug-ins get the list.
#pragma once

#include <cstdint>

#include "base/error_codes.h"

struct AppIcon {
  AppIcon* next;
  uint32_t* pixels;  // width x height ARGB, top row first
  int32_t width, height;
  uint32_t flags;  // APPICON_*
};
enum : uint32_t { APPICON_DEFAULT = 0x1, APPICON_SELECTED = 0x2 };

constexpr int APP_ICON_SLOTS = 20;
// The slot names in table order: "ic16x16" .. "ic1024x1024", then the same
// with "s" for the selected variants.
const char* app_icon_slot_name(int slot);
int app_icon_slot_size(int slot);

// Loads the icons of the slots that name a file (file_of(slot), "" or NULL
// for none; default_of(slot) marks the default icon), in table order, into
// the kept list: "Loading icon %s" and "done" when verbose. A picture of
// another size gives ERR_ICONDIMS with the slot's "%dx%d"; a picture without
// alpha gets 0xFF alpha. A failure keeps nothing.
ErrorCode app_icons_load(const char* (*file_of)(int slot), int (*default_of)(int slot), int verbose);
// The kept list (NULL: none).
const AppIcon* app_icons();
// The icon a window shows: the default icon that is not a selected variant,
// else the largest such icon; NULL without icons.
const AppIcon* app_icon_for_window();
// A new list holding copies of the kept icons (plug-in API); NULL when there
// are none or memory runs out (nothing is left then).
AppIcon* app_icons_get();
void icon_list_free(AppIcon* list);
// Library close: the kept list goes.
void app_icons_free();
