// menu_item_find over a hand-made tree: the search order, ids without
// regard to case, and the first item of the radio run that holds the item.
#include <gtest/gtest.h>

#include "display/menus.h"

namespace {

MenuItem node(const char* id, uint32_t flags = 0, MenuItem* children = nullptr)
{
  return MenuItem{nullptr, nullptr, const_cast<char*>(id), nullptr, flags, children, -1, -1};
}

void link(std::initializer_list<MenuItem*> items)
{
  MenuItem* prev = nullptr;
  for (MenuItem* i : items) {
    if (prev) prev->next = i;
    prev = i;
  }
}

TEST(MenuFind, DepthFirstWithRadioRuns)
{
  // File {a (radio), b (radio), sep, c (radio), Sub {x (radio), y (radio)}, d (radio)}, Edit {twin}
  MenuItem x = node("x", MENUITEM_RADIO), y = node("y", MENUITEM_RADIO);
  link({&x, &y});
  MenuItem a = node("a", MENUITEM_RADIO), b = node("b", MENUITEM_RADIO), sep = node(nullptr),
           c = node("c", MENUITEM_RADIO), sub = node("twin", 0, &x), d = node("d", MENUITEM_RADIO);
  link({&a, &b, &sep, &c, &sub, &d});
  MenuItem twin = node("Twin");
  MenuItem file = node(nullptr, 0, &a), edit = node(nullptr, 0, &twin);
  link({&file, &edit});

  struct Case {
    const char* id;
    MenuItem* item;
    MenuItem* run;
  } cases[] = {
      {"A", &a, &a}, {"b", &b, &a}, {"C", &c, &c}, {"y", &y, &x},
      {"d", &d, &d},           // a submenu title between radio items ends the run
      {"TWIN", &sub, nullptr},  // the first in tree order wins
      {"none", nullptr, nullptr},
  };
  for (const Case& k : cases) {
    MenuItem* run = &file;
    EXPECT_EQ(menu_item_find(&file, k.id, &run), k.item) << k.id;
    EXPECT_EQ(run, k.run) << k.id;
  }
}

}  // namespace
