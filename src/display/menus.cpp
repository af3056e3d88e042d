/*
 * Turns nested script tables into menu trees, keeps them in one object list and carries out the
 * script commands on them. menu_tree_build and build_item call each other, one round per menu
 * level, and a Level owns each unfinished chain until it is released to its parent.
 * cmd_create_menu hangs the finished tree on a record in the list; displays point to such records,
 * so the commands refuse to free one that is attached. The item commands go from a display to its
 * menu, find the item by id and then let the window layer read or change its state.
 */
#include "display/menus.h"

#include <cstring>

#include "base/error_text.h"
#include "base/mem.h"
#include "base/text_encoding.h"
#include "core/args/command_args.h"
#include "core/runtime/run_records.h"
#include "core/runtime/runtime_tags.h"
#include "core/vm/vm.h"
#include "display/display_adapter_ops.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "platform/window.h"

namespace {

// Holds the records by their headers; the casts back to MenuRecord work because header is its
// first member.
ObjectHeader* g_menu_list = nullptr;

constexpr int kDeepest = 2;  // depth of the sub-submenus

// The label is not freed here because it lies in the same block as the item. Children and siblings
// are left to menu_tree_free.
void item_free(MenuItem* item)
{
  mem_free(item->id);
  mem_free(item->hotkey);
  mem_free(item);
}

// A level under construction: what is linked so far goes when it fails,
// also when an argument check unwinds the machine through it.
struct Level {
  MenuItem* first = nullptr;
  // Points to the slot that takes the next item: first while the level is empty, then the next
  // field of the last item. A copied Level would point into the original and free the same items
  // twice, so pass it by reference only.
  MenuItem** tail = &first;
  ~Level() { menu_tree_free(first); }
  void append(MenuItem* item)
  {
    *tail = item;
    tail = &item->next;
  }
  // Hands the chain to the caller and leaves the destructor nothing to free. tail is not reset, so
  // nothing may be appended afterwards.
  MenuItem* release()
  {
    MenuItem* f = first;
    first = nullptr;
    return f;
  }
};

// Pushes t[key] of the table at the absolute index.
int push_key(VmState* vm, int table, const char* key)
{
  // The value stays on the stack even when it is nil, so each caller has to pop it.
  vm_push_string(vm, key);
  vm_get_table(vm, table);
  return vm_type(vm, -1);
}

// A copy of the string field (mem_alloc); none when it is absent or empty.
ErrorCode string_field(VmState* vm, int table, const char* key, char** out)
{
  *out = nullptr;
  ErrorCode code = ERR_NONE;
  if (push_key(vm, table, key) != VMAPI_TNIL) {
    size_t length = 0;
    const char* text = arg_check_string_field(vm, -1, &length, key);
    if (length) {
      *out = static_cast<char*>(mem_alloc(length + 1, 0));
      if (*out) {
        // Copied while the value is still on the stack, since the machine may collect the string
        // once it is popped.
        std::memcpy(*out, text, length);
        (*out)[length] = 0;
      } else {
        code = ERR_MEM;
      }
    }
  }
  vm_set_top(vm, -2);
  return code;
}

// The options of a plain item: "flags", "id", "hotkey".
ErrorCode read_item_options(VmState* vm, int entry, MenuItem* item)
{
  // Without the field, flags keeps the zero from the item's allocation.
  if (push_key(vm, entry, "flags") != VMAPI_TNIL) item->flags = arg_check_uint_field(vm, -1, "flags");
  vm_set_top(vm, -2);
  if ((item->flags & MENUITEM_RADIO) && (item->flags & MENUITEM_TOGGLE)) return ERR_RADIOTOGGLEMENU;
  if (ErrorCode code = string_field(vm, entry, "id", &item->id)) return code;
  // If this fails, the id already copied belongs to the item and goes with it when build_item's
  // holder is destroyed.
  return string_field(vm, entry, "hotkey", &item->hotkey);
}

// The label of item entry t[n][0]: its text and length, NULL for a separator.
ErrorCode read_label(VmState* vm, int entry, int depth, const char** text, size_t* length)
{
  // The label is left on the stack on purpose: text points into the machine's string until
  // build_item has copied it.
  vm_raw_get_index(vm, entry, 0);
  int type = vm_type(vm, -1);
  *text = nullptr;
  *length = 0;
  if (type == VMAPI_TSTRING) {
    *length = vm_strlen(vm, -1);
    if (*length) *text = vm_to_string(vm, -1);
  } else if (depth == 0 || type != VMAPI_TNIL) {
    // A number is refused at any depth. At the top level nil ends here too, while "" passes this
    // test and gets ERR_WRONGUSAGE below.
    return ERR_STRINGEXPECTED;
  }
  if (!*text && depth == 0) return ERR_WRONGUSAGE;
  return ERR_NONE;
}

// One item of the level: t[n] is the table at stack index entry.
ErrorCode build_item(VmState* vm, int entry, int depth, MenuItem** out)
{
  const char* label = nullptr;
  size_t length = 0;
  ErrorCode code = read_label(vm, entry, depth, &label, &length);
  if (code) return code;
  // One zeroed block for the item and its text: "Open" adds 4 + 1 bytes, and the zeroing supplies
  // the terminator as well as the null links.
  auto* item = static_cast<MenuItem*>(mem_alloc(sizeof(MenuItem) + length + 1, 1));
  if (!item) return ERR_MEM;
  item->radio_first = item->radio_last = -1;
  if (label) {
    item->label = reinterpret_cast<char*>(item + 1);
    std::memcpy(item->label, label, length);
  }
  vm_set_top(vm, -2);  // the label
  Level holder;        // the item goes with a failure below
  holder.append(item);
  vm_raw_get_index(vm, entry, 1);
  int content = vm_type(vm, -1);
  if (content == VMAPI_TTABLE) {
    // An item at depth 0 builds its submenu at depth 1 and that one at depth 2, where a further
    // table is refused. Options beside a submenu table are not read.
    code = depth >= kDeepest ? ERR_MENUCOMPLEXITY : menu_tree_build(vm, vm_get_top(vm), depth + 1, &item->children);
  } else if (content != VMAPI_TNIL) {
    code = ERR_TABLEORNIL;
  } else {
    code = read_item_options(vm, entry, item);
  }
  vm_set_top(vm, -2);  // the content
  if (!code) *out = holder.release();
  return code;
}

ErrorCode item_flags_of_display(VmState* s, DisplayRecord** display, MenuItem** item)
{
  arg_check_count(s, 2, 2, 0, 0);
  ObjectRef ref;
  arg_check_object_ref(&ref, s, 1);
  const char* id = arg_check_string(s, 2, nullptr);
  if (display_adapter_active()) return ERR_DISPLAYADAPTERSUPPORT;
  // An empty reference, id 0 without a handle, is turned away before any display is looked up.
  if (!ref.handle && ref.id == 0) return ERR_NOCONTEXTMENU;
  DisplayRecord* d = nullptr;
  if (ErrorCode code = display_find(ref, &d)) return code;
  if (!d->menu) return ERR_NOMENU;
  if (d->ev.window_state == DISPSTATE_CLOSED) return ERR_CLOSEDDISPLAY;
  if (d->full_screen) return ERR_FULLSCREEN;
  MenuItem* radio_first = nullptr;
  *item = menu_item_find(d->menu->first, id, &radio_first);
  if (!*item) {
    set_error_arg_string(id);
    return ERR_FINDMENUITEM;
  }
  *display = d;
  return ERR_NONE;
}

bool selectable(const MenuItem* item) { return item->flags & (MENUITEM_TOGGLE | MENUITEM_RADIO); }

// Select, Deselect, Disable and Enable: a mask to set and one to clear.
int change_item(VmState* s, uint32_t set, uint32_t clear)
{
  DisplayRecord* d = nullptr;
  MenuItem* item = nullptr;
  if (ErrorCode code = item_flags_of_display(s, &d, &item)) return code;
  if ((set | clear) & MENUITEM_SELECTED) {
    if (!selectable(item)) return ERR_WRONGUSAGE;
    // A radio item cannot be deselected by itself; a toggle item can.
    if ((clear & MENUITEM_SELECTED) && (item->flags & MENUITEM_RADIO)) return ERR_WRONGUSAGE;
  }
  return menu_item_change(d->ev.window, item, set, clear);
}

int query_item(VmState* s, uint32_t bit)
{
  DisplayRecord* d = nullptr;
  MenuItem* item = nullptr;
  if (ErrorCode code = item_flags_of_display(s, &d, &item)) return code;
  if (bit == MENUITEM_SELECTED && !selectable(item)) return ERR_WRONGUSAGE;
  // The current state is asked of the window, as the tree's own flags hold only the starting
  // state. The item's kind, tested above, does come from the tree.
  uint32_t flags = 0;
  if (ErrorCode code = menu_item_state(d->ev.window, item, &flags)) return code;
  vm_push_number(s, (flags & bit) ? 1 : 0);
  return 1;
}

void menu_record_free(MenuRecord* m)
{
  // Unlinked first, because the link to the next record is inside the block about to be freed.
  object_list_unlink(&g_menu_list, &m->header);
  menu_tree_free(m->first);
  mem_free(m);
}

}  // namespace

ErrorCode menu_tree_build(VmState* vm, int table, int depth, MenuItem** first)
{
  *first = nullptr;
  Level level;
  // Entries count from 0 and the first nil ends the level: with t[0], t[1] and t[3] set, t[3] is
  // never read.
  for (int n = 0;; n++) {
    vm_raw_get_index(vm, table, n);
    int type = vm_type(vm, -1);
    if (type == VMAPI_TNIL) {
      vm_set_top(vm, -2);
      break;
    }
    if (type != VMAPI_TTABLE) {
      vm_set_top(vm, -2);
      return ERR_TABLEORNIL;
    }
    MenuItem* item = nullptr;
    ErrorCode code = build_item(vm, vm_get_top(vm), depth, &item);
    vm_set_top(vm, -2);
    if (code) return code;
    level.append(item);
  }
  // Below the top level an empty table is accepted and gives an item without children.
  if (depth == 0 && !level.first) return ERR_EMPTYMENUTREE;
  *first = level.release();
  return ERR_NONE;
}

// Siblings are walked in a loop and only children recurse, so the call depth follows the menu
// levels and not the number of items.
void menu_tree_free(MenuItem* first)
{
  while (first) {
    MenuItem* next = first->next;
    menu_tree_free(first->children);
    item_free(first);
    first = next;
  }
}

MenuItem* menu_item_find(MenuItem* first, const char* id, MenuItem** radio_first)
{
  // Start of the current run of radio items on this level. For radio A, radio B, plain C, radio D,
  // finding B reports A, finding D reports D and finding C reports null.
  MenuItem* run = nullptr;
  for (MenuItem* item = first; item; item = item->next) {
    if (item->flags & MENUITEM_RADIO) {
      if (!run) run = item;
    } else {
      run = nullptr;
    }
    if (item->id && text_compare_nocase(item->id, id) == 0) {
      *radio_first = run;
      return item;
    }
    if (MenuItem* found = menu_item_find(item->children, id, radio_first)) return found;
  }
  *radio_first = nullptr;
  return nullptr;
}

ErrorCode menu_find(ObjectRef ref, MenuRecord** out)
{
  *out = reinterpret_cast<MenuRecord*>(object_list_find(g_menu_list, ref));
  return *out ? ERR_NONE : object_not_found(ref, ERR_FINDMENU);
}

int menu_attached(const MenuRecord* menu)
{
  for (DisplayRecord* d = display_first(); d; d = display_next(d))
    if (d->menu == menu) return 1;
  return 0;
}

ErrorCode menus_register() { return register_object_list(&g_menu_list); }

// Does not ask whether a menu is attached, so no display may use its menu after this call.
void menus_free_all()
{
  while (g_menu_list) menu_record_free(reinterpret_cast<MenuRecord*>(g_menu_list));
}

int cmd_create_menu(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  // Declared menus are made while the applet preloads, whatever its version.
  if (!runtime_preloading() && !runtime_require_version(s, 6, 0)) return ERR_OLDAPPLET;
  IntOrNil id;
  arg_int_or_nil(&id, s, 1);
  arg_check_table(s, 2);
  if (!id.was_nil) {
    MenuRecord* old = nullptr;
    // An id in use is replaced. The old menu is freed before the new table is read, so if the
    // build fails no menu has that id.
    if (menu_find(ObjectRef{id.value, nullptr}, &old) == ERR_NONE) {
      if (menu_attached(old)) return ERR_MENUATTACHED;
      menu_record_free(old);
    }
  }
  MenuItem* first = nullptr;
  if (ErrorCode code = menu_tree_build(s, 2, 0, &first)) return code;
  auto* m = static_cast<MenuRecord*>(mem_alloc(sizeof(MenuRecord), 1));
  if (!m) {
    // menu_tree_build has released the tree by now, so no Level would free it on this path.
    menu_tree_free(first);
    return ERR_MEM;
  }
  m->header.type = OBJ_MENU;
  // Without an id the record's own address becomes the handle, and only then is a reference
  // returned to the script.
  m->header.ref = id.was_nil ? ObjectRef{0, m} : ObjectRef{id.value, nullptr};
  m->first = first;
  object_list_append(&g_menu_list, &m->header);
  return id.was_nil ? push_object_ref(s, m->header.ref) : 0;
}

ErrorCode menu_free(ObjectRef ref)
{
  MenuRecord* m = nullptr;
  if (ErrorCode code = menu_find(ref, &m)) return code;
  if (menu_attached(m)) return ERR_MENUATTACHED;
  menu_record_free(m);
  return ERR_NONE;
}

int cmd_free_menu(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  ObjectRef ref;
  arg_check_object_ref(&ref, s, 1);
  return menu_free(ref);
}

int cmd_select_menu_item(VmState* s) { return change_item(s, MENUITEM_SELECTED, 0); }
int cmd_deselect_menu_item(VmState* s) { return change_item(s, 0, MENUITEM_SELECTED); }
int cmd_disable_menu_item(VmState* s) { return change_item(s, MENUITEM_DISABLED, 0); }
int cmd_enable_menu_item(VmState* s) { return change_item(s, 0, MENUITEM_DISABLED); }
int cmd_is_menu_item_selected(VmState* s) { return query_item(s, MENUITEM_SELECTED); }
int cmd_is_menu_item_disabled(VmState* s) { return query_item(s, MENUITEM_DISABLED); }
