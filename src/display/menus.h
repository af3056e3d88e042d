// Menus: objects of kind MENU (57) holding a tree of MenuItems built from a
// nested script table, at most three levels deep (the strip's titles, their
// menus and one level of submenus). A display shows one through its "menu"
// option; the window layer numbers the tree and keeps the live check and
// enable state (platform/window.h), so the tree's flags are only the state
// a strip starts with. Declared menus are built by the same commands while
// the applet preloads, so every tree comes from mem_alloc.
#pragma once

#include "base/error_codes.h"
#include "core/objects/object_registry.h"
#include "platform/menu_item.h"

struct VmState;

struct MenuRecord {
  ObjectHeader header;  // OBJ_MENU; header.next links the menu list
  MenuItem* first;      // the top level
};

// The level at stack index `table` (a list of item tables): each item is
// {label, content, flags = ..., id = ..., hotkey = ...}; the content is a
// table of the submenu or nil (a plain item, whose options count). At depth
// 0 a label must be a non-empty string; deeper, nil or "" is a separator.
// Each node and its label are one allocation. Any failure frees all it
// built (also when an argument check unwinds the machine).
// ERR_TABLEORNIL, ERR_STRINGEXPECTED, ERR_WRONGUSAGE, ERR_MENUCOMPLEXITY,
// ERR_RADIOTOGGLEMENU, ERR_EMPTYMENUTREE (an empty top level), ERR_MEM.
ErrorCode menu_tree_build(VmState* vm, int table, int depth, MenuItem** first);
void menu_tree_free(MenuItem* first);

// The item of that id, depth first (an item, its submenu, its next
// sibling), ids compared without regard to case; items without an id are
// passed over. *radio_first: the first item of the run of radio items that
// holds it (NULL for an item that is no radio item). NULL when none.
MenuItem* menu_item_find(MenuItem* first, const char* id, MenuItem** radio_first);

// ERR_FINDARRAY for an automatic handle, ERR_FINDMENU with the id.
ErrorCode menu_find(ObjectRef ref, MenuRecord** out);
// 1 when some display has the menu attached.
int menu_attached(const MenuRecord* menu);
// Unlinks and frees the menu with its tree: ERR_MENUATTACHED while a
// display has it, and menu_find's errors.
ErrorCode menu_free(ObjectRef ref);

// The object list of menus (display_library_open), and the shutdown free.
ErrorCode menus_register();
void menus_free_all();

// The commands: CreateMenu, FreeMenu, SelectMenuItem, DeselectMenuItem,
// IsMenuItemSelected, DisableMenuItem, EnableMenuItem, IsMenuItemDisabled.
int cmd_create_menu(VmState* s);
int cmd_free_menu(VmState* s);
int cmd_select_menu_item(VmState* s);
int cmd_deselect_menu_item(VmState* s);
int cmd_is_menu_item_selected(VmState* s);
int cmd_disable_menu_item(VmState* s);
int cmd_enable_menu_item(VmState* s);
int cmd_is_menu_item_disabled(VmState* s);
