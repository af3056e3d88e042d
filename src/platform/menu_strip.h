// The window layer's own menu table: every item of a display's menu tree
// numbered (the command number the strip and its shortcuts use), the live
// check and enable state, the radio groups and the Ctrl shortcuts of
// one-character hotkeys. Pure: no window is needed.
//
// Numbering counts from 0; on each level the items go in list order, an item
// with a submenu after all the items of its submenu. For File {Open, Save},
// Edit {Copy}: Open 0, Save 1, File 2, Copy 3, Edit 4.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/error_codes.h"
#include "platform/menu_item.h"

struct MenuStripEntry {
  MenuItem* item;
  uint32_t state;  // live MENUITEM_SELECTED (the check or radio mark) and MENUITEM_DISABLED
};

struct MenuAccelerator {
  uint32_t key;     // the hotkey character in upper case (a virtual key for letters and digits)
  int32_t command;  // the item's number
};

struct MenuStrip {
  std::vector<MenuStripEntry> entries;  // indexed by command number
  std::vector<MenuAccelerator> accelerators;
};

// Numbers the tree into strip (emptied first), closes its radio groups (the
// first selected item of a group keeps the mark and later ones lose
// MENUITEM_SELECTED in the tree; every group item gets the group's bounds;
// without a selected item the first one shows the mark) and collects the
// shortcuts. ERR_MEM without memory.
ErrorCode menu_strip_build(MenuItem* first, MenuStrip* strip);

// The item's number, -1 when it is not in the strip.
int menu_item_number(const MenuStrip& strip, const MenuItem* item);
// The item numbered n in a tree, NULL when none.
MenuItem* menu_item_by_number(MenuItem* first, int n);

// A menu command (the user chose the item numbered n): a radio item takes the
// mark within its group and counts as selected; a toggle item flips its mark
// and counts as selected when it now carries it; any other counts as not
// selected. NULL when no item has the number.
MenuItem* menu_strip_command(MenuStrip& strip, int n, int* selected);
// The live state change of the menu commands: MENUITEM_SELECTED in set marks
// the item (a radio item within its group), in clear removes the mark;
// MENUITEM_DISABLED in set greys it, in clear enables it. 0 when the item is
// not in the strip.
int menu_strip_change(MenuStrip& strip, const MenuItem* item, uint32_t set, uint32_t clear);
// The live MENUITEM_SELECTED and MENUITEM_DISABLED bits; 0 when not found.
int menu_strip_state(const MenuStrip& strip, const MenuItem* item, uint32_t* flags);
// The command of a Ctrl shortcut for key (upper case), -1 when none.
int menu_strip_accelerator(const MenuStrip& strip, uint32_t key);

// The text an item shows: "label\tCtrl+q" for a one-character hotkey (ctrl
// is the catalog's word), "label\thotkey" for a longer one, the label alone
// otherwise, "" for a separator; cut to size - 1 bytes.
void menu_item_text(const MenuItem* item, const char* ctrl, char* out, size_t size);
