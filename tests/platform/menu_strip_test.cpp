// The window layer's menu table: numbering, radio groups, shortcuts, the
// shown text and the live state of items.
#include <gtest/gtest.h>

#include <string>

#include "platform/menu_strip.h"
#include "support/menu_tree.h"

namespace {

using Tree = pm_test::MenuTree;

// Numbers are given children first: Open 0, Save 1, File 2, Copy 3, Edit 4. The strip's number
// lookup and the walk over the tree must count alike, so the loop below checks both directions for
// the same item.
TEST(MenuStrip, ChildrenAreNumberedBeforeTheirTitle)
{
  Tree t;
  MenuItem* open = t.item("Open");
  MenuItem* save = t.item("Save");
  MenuItem* copy = t.item("Copy");
  MenuItem* file = t.sub("File", t.list({open, save}));
  MenuItem* edit = t.sub("Edit", copy);
  MenuItem* top = t.list({file, edit});
  MenuStrip strip;
  ASSERT_EQ(menu_strip_build(top, &strip), ERR_NONE);
  MenuItem* order[] = {open, save, file, copy, edit};
  for (int n = 0; n < 5; n++) {
    EXPECT_EQ(menu_item_number(strip, order[n]), n);
    EXPECT_EQ(menu_item_by_number(top, n), order[n]);
  }
  // Five items use up 0 to 4, so 5 is the first number past the end.
  EXPECT_EQ(menu_item_by_number(top, 5), nullptr);
  EXPECT_EQ(menu_item_number(strip, nullptr), -1);
}

TEST(MenuStrip, RadioGroupsKeepTheFirstSelectedItem)
{
  Tree t;
  MenuItem* a = t.item("A", MENUITEM_RADIO);
  MenuItem* b = t.item("B", MENUITEM_RADIO | MENUITEM_SELECTED);
  MenuItem* c = t.item("C", MENUITEM_RADIO | MENUITEM_SELECTED);
  MenuItem* plain = t.item("Plain");
  MenuItem* d = t.item("D", MENUITEM_RADIO);  // a second group, nothing selected
  MenuStrip strip;
  ASSERT_EQ(menu_strip_build(t.sub("Menu", t.list({a, b, c, plain, d})), &strip), ERR_NONE);
  // The build corrects the tree itself: b comes first and keeps its mark, c loses the flag it was
  // created with.
  EXPECT_EQ(c->flags & MENUITEM_SELECTED, 0u);
  for (MenuItem* i : {a, b, c}) {
    // The group's bounds are item numbers, both inclusive, and each member carries the same pair.
    EXPECT_EQ(i->radio_first, 0);
    EXPECT_EQ(i->radio_last, 2);
  }
  uint32_t state = 0;
  auto selected = [&](MenuItem* i) {
    menu_strip_state(strip, i, &state);
    return (state & MENUITEM_SELECTED) != 0;
  };
  EXPECT_FALSE(selected(a));
  EXPECT_TRUE(selected(b));
  EXPECT_FALSE(selected(c));
  EXPECT_TRUE(selected(d));  // a group without a selected item marks its first
  // Plain takes number 3 and ends the first group, so d is a group of one with 4 as both bounds.
  EXPECT_EQ(d->radio_first, 4);
  EXPECT_EQ(d->radio_last, 4);
  int sel = 0;
  // Choosing a radio item moves the mark: a gains it and b, the marked one until now, loses it.
  EXPECT_EQ(menu_strip_command(strip, 0, &sel), a);
  EXPECT_EQ(sel, 1);
  EXPECT_TRUE(selected(a));
  EXPECT_FALSE(selected(b));
}

TEST(MenuStrip, ASubmenuTitleClosesARadioGroup)
{
  Tree t;
  MenuItem* r1 = t.item("R1", MENUITEM_RADIO);
  MenuItem* r2 = t.item("R2", MENUITEM_RADIO);
  MenuItem* inner = t.item("Inner", MENUITEM_RADIO);
  MenuItem* sub = t.sub("Sub", inner);
  MenuStrip strip;
  ASSERT_EQ(menu_strip_build(t.sub("Top", t.list({r1, r2, sub})), &strip), ERR_NONE);
  EXPECT_EQ(r1->radio_last, 1);
  // The numbers run r1 0, r2 1, inner 2, sub 3. Items 1 and 2 are neighbours and both radio, yet
  // they lie in different menus, so adjacent numbers alone must not join a group.
  EXPECT_EQ(inner->radio_first, 2);
  EXPECT_EQ(inner->radio_last, 2);
  EXPECT_EQ(menu_item_number(strip, sub), 3);
}

TEST(MenuStrip, OneCharacterHotkeysGetCtrlShortcuts)
{
  Tree t;
  MenuItem* quit = t.item("Quit", 0, "q");
  MenuItem* refresh = t.item("Refresh", 0, "F5");
  MenuItem* sep = t.item(nullptr);
  MenuStrip strip;
  ASSERT_EQ(menu_strip_build(t.sub("File", t.list({quit, refresh, sep})), &strip), ERR_NONE);
  ASSERT_EQ(strip.accelerators.size(), 1u);
  // The lookup uses the capital letter although the hotkey is "q", and returns the item's number.
  // "F5" has two characters, so its F is not a shortcut.
  EXPECT_EQ(menu_strip_accelerator(strip, 'Q'), 0);
  EXPECT_EQ(menu_strip_accelerator(strip, 'F'), -1);
  char text[256];
  // The caller supplies the modifier's name; it goes in front of one-character hotkeys, while
  // longer ones are shown as given.
  menu_item_text(quit, "Strg", text, sizeof text);
  EXPECT_STREQ(text, "Quit\tStrg+q");
  menu_item_text(refresh, "Ctrl", text, sizeof text);
  EXPECT_STREQ(text, "Refresh\tF5");
  menu_item_text(sep, "Ctrl", text, sizeof text);
  EXPECT_STREQ(text, "");
}

TEST(MenuStrip, TogglesAndLiveState)
{
  Tree t;
  MenuItem* toggle = t.item("Sound", MENUITEM_TOGGLE | MENUITEM_SELECTED);
  MenuItem* plain = t.item("About", MENUITEM_DISABLED);
  MenuStrip strip;
  ASSERT_EQ(menu_strip_build(t.sub("Options", t.list({toggle, plain})), &strip), ERR_NONE);
  int sel = -1;
  EXPECT_EQ(menu_strip_command(strip, 0, &sel), toggle);
  EXPECT_EQ(sel, 0);  // it lost its mark
  menu_strip_command(strip, 0, &sel);
  EXPECT_EQ(sel, 1);
  // A disabled item is still returned for its number; having no mark to flip, it reports 0.
  EXPECT_EQ(menu_strip_command(strip, 1, &sel), plain);
  EXPECT_EQ(sel, 0);
  EXPECT_EQ(menu_strip_command(strip, 9, &sel), nullptr);
  uint32_t state = 0;
  ASSERT_TRUE(menu_strip_state(strip, plain, &state));
  EXPECT_EQ(state, MENUITEM_DISABLED);
  menu_strip_change(strip, plain, 0, MENUITEM_DISABLED);
  // The last argument holds the bits to clear. The two commands above left the toggle marked
  // again, so this call really changes something.
  menu_strip_change(strip, toggle, 0, MENUITEM_SELECTED);
  menu_strip_state(strip, plain, &state);
  EXPECT_EQ(state, 0u);
  menu_strip_state(strip, toggle, &state);
  EXPECT_EQ(state, 0u);
  EXPECT_EQ(toggle->flags & MENUITEM_SELECTED, MENUITEM_SELECTED);  // the tree keeps the initial state
}

}  // namespace
