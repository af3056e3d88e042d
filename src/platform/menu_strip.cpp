/*
 * Flattens a menu tree into a table indexed by command number and keeps the live marks and enable
 * state there. menu_strip_build comes first: Builder appends the entries and settles the radio
 * groups, then the shortcuts are collected from the finished table. Later commands and changes
 * touch only the entries' state, while the tree's flags still tell radio and toggle items apart.
 * The entries point into the tree, so the strip must be rebuilt before use once the tree is
 * replaced.
 */
#include "platform/menu_strip.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "base/text_encoding.h"

namespace {

// The one character of a hotkey, 0 when it has none or more than one.
uint32_t single_character(const char* hotkey)
{
  if (!hotkey || !*hotkey) return 0;
  uint32_t code = 0;
  size_t length = std::strlen(hotkey);
  if (text_mode() == TEXTMODE_UTF8) {
    int n = utf8_decode(hotkey, hotkey + length, &code);
    // The one character must span the whole string: "F1" decodes one byte of two and gives 0.
    return static_cast<size_t>(n) == length ? code : 0;
  }
  return length == 1 ? static_cast<unsigned char>(hotkey[0]) : 0;
}

// State of one walk over the tree. number and the entries grow together in add, so an item's
// number is its index.
struct Builder {
  MenuStrip* strip;
  int number = 0;
  MenuItem* group = nullptr;  // the first item of the open radio group
  int group_first = 0;

  // Settles the open group once all its items are in the table. The first pass finds the mark and
  // the last number, the second writes them. Items with children end a group, so its numbers are
  // consecutive and n can count along with next.
  void close_group()
  {
    if (!group) return;
    MenuItem* marked = nullptr;
    // Without a selected item this stays at the first one, which gets the mark in the strip but
    // not in the tree.
    int marked_number = group_first;
    int last = group_first;
    int n = group_first;
    for (MenuItem* i = group; i && (i->flags & MENUITEM_RADIO) && !i->children; i = i->next, n++) {
      if (i->flags & MENUITEM_SELECTED) {
        if (!marked) {
          marked = i;
          marked_number = n;
        } else {
          i->flags &= ~MENUITEM_SELECTED;
        }
      }
      last = n;
    }
    n = group_first;
    for (MenuItem* i = group; i && (i->flags & MENUITEM_RADIO) && !i->children; i = i->next, n++) {
      i->radio_first = group_first;
      i->radio_last = last;
      uint32_t& state = strip->entries[static_cast<size_t>(n)].state;
      // add copied the flags before surplus marks were dropped, so the state is rewritten. With
      // items 3 to 5 and both 4 and 5 selected, only 4 stays marked.
      state = (state & ~MENUITEM_SELECTED) | (n == marked_number ? MENUITEM_SELECTED : 0u);
    }
    group = nullptr;
  }

  void add(MenuItem* item, uint32_t state)
  {
    strip->entries.push_back({item, state});
    number++;
  }

  void fill(MenuItem* first)
  {
    for (MenuItem* item = first; item; item = item->next) {
      if (item->children) {
        // The submenu takes the next numbers and the recursion reuses the group fields, so an open
        // group must be settled first.
        close_group();
        fill(item->children);
        add(item, item->flags & MENUITEM_DISABLED);
        continue;
      }
      if (item->flags & MENUITEM_RADIO) {
        if (!group) {
          group = item;
          group_first = number;
        }
      } else {
        close_group();
      }
      add(item, item->flags & (MENUITEM_SELECTED | MENUITEM_DISABLED));
    }
    // A group never reaches past its level; closing it here also comes before the parent gets its
    // number.
    close_group();
  }
};

MenuStripEntry* entry_of(MenuStrip& strip, const MenuItem* item)
{
  for (auto& e : strip.entries)
    if (e.item == item) return &e;
  return nullptr;
}

void mark_radio(MenuStrip& strip, int n)
{
  MenuItem* item = strip.entries[static_cast<size_t>(n)].item;
  for (int i = item->radio_first; i <= item->radio_last; i++) {
    if (i < 0 || static_cast<size_t>(i) >= strip.entries.size()) continue;
    uint32_t& state = strip.entries[static_cast<size_t>(i)].state;
    state = (state & ~MENUITEM_SELECTED) | (i == n ? MENUITEM_SELECTED : 0u);
  }
}

// Must visit items in the same order as Builder::fill, children before their parent, or the
// numbers disagree. The counter is shared by all levels of the recursion.
MenuItem* find_number(MenuItem* first, int n, int* counter)
{
  for (MenuItem* item = first; item; item = item->next) {
    if (item->children) {
      if (MenuItem* found = find_number(item->children, n, counter)) return found;
    }
    if ((*counter)++ == n) return item;
  }
  return nullptr;
}

}  // namespace

ErrorCode menu_strip_build(MenuItem* first, MenuStrip* strip)
{
  try {
    strip->entries.clear();
    strip->accelerators.clear();
    Builder b{strip};
    b.fill(first);
    for (size_t n = 0; n < strip->entries.size(); n++) {
      uint32_t c = single_character(strip->entries[n].item->hotkey);
      if (c) strip->accelerators.push_back({char_to_upper(c), static_cast<int32_t>(n)});
    }
  } catch (const std::bad_alloc&) {
    // A half-built table is not kept, though the tree may already have lost surplus radio marks.
    strip->entries.clear();
    strip->accelerators.clear();
    return ERR_MEM;
  }
  return ERR_NONE;
}

int menu_item_number(const MenuStrip& strip, const MenuItem* item)
{
  for (size_t n = 0; n < strip.entries.size(); n++)
    if (strip.entries[n].item == item) return static_cast<int>(n);
  return -1;
}

MenuItem* menu_item_by_number(MenuItem* first, int n)
{
  int counter = 0;
  return n < 0 ? nullptr : find_number(first, n, &counter);
}

MenuItem* menu_strip_command(MenuStrip& strip, int n, int* selected)
{
  *selected = 0;
  if (n < 0 || static_cast<size_t>(n) >= strip.entries.size()) return nullptr;
  MenuStripEntry& e = strip.entries[static_cast<size_t>(n)];
  // Radio is tested first, so an item with both flags acts as a radio item.
  if (e.item->flags & MENUITEM_RADIO) {
    mark_radio(strip, n);
    *selected = 1;
  } else if (e.item->flags & MENUITEM_TOGGLE) {
    e.state ^= MENUITEM_SELECTED;
    *selected = (e.state & MENUITEM_SELECTED) != 0;
  }
  return e.item;
}

int menu_strip_change(MenuStrip& strip, const MenuItem* item, uint32_t set, uint32_t clear)
{
  MenuStripEntry* e = entry_of(strip, item);
  if (!e) return 0;
  if ((item->flags & MENUITEM_RADIO) && (set & MENUITEM_SELECTED)) {
    // The entries are contiguous, so the distance from the first one is the command number.
    mark_radio(strip, static_cast<int>(e - strip.entries.data()));
  } else {
    if (set & MENUITEM_SELECTED) e->state |= MENUITEM_SELECTED;
    if (clear & MENUITEM_SELECTED) e->state &= ~MENUITEM_SELECTED;
  }
  // A bit given in both set and clear ends up cleared, except the mark of a radio item, where set
  // wins.
  if (set & MENUITEM_DISABLED) e->state |= MENUITEM_DISABLED;
  if (clear & MENUITEM_DISABLED) e->state &= ~MENUITEM_DISABLED;
  return 1;
}

int menu_strip_state(const MenuStrip& strip, const MenuItem* item, uint32_t* flags)
{
  *flags = 0;
  for (const auto& e : strip.entries) {
    if (e.item != item) continue;
    *flags = e.state & (MENUITEM_SELECTED | MENUITEM_DISABLED);
    return 1;
  }
  return 0;
}

int menu_strip_accelerator(const MenuStrip& strip, uint32_t key)
{
  // Shortcuts were collected in number order, so of two items with the same key the lower number
  // wins.
  for (const auto& a : strip.accelerators)
    if (a.key == key) return a.command;
  return -1;
}

void menu_item_text(const MenuItem* item, const char* ctrl, char* out, size_t size)
{
  if (!size) return;
  out[0] = 0;
  if (!item->label) return;
  // The same test as in menu_strip_build, so the Ctrl text and the collected shortcuts agree.
  if (single_character(item->hotkey))
    std::snprintf(out, size, "%s\t%s+%s", item->label, ctrl ? ctrl : "Ctrl", item->hotkey);
  else if (item->hotkey && *item->hotkey)
    std::snprintf(out, size, "%s\t%s", item->label, item->hotkey);
  else
    std::snprintf(out, size, "%s", item->label);
}
