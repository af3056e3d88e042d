// Menu trees for the window layer's tests, built from nodes the test keeps.
// Header-only.
#pragma once

#include <deque>
#include <initializer_list>
#include <string>

#include "platform/menu_item.h"

namespace pm_test {

struct MenuTree {
  std::deque<MenuItem> nodes;
  std::deque<std::string> texts;
  char* keep(const char* s) { return s ? texts.emplace_back(s).data() : nullptr; }
  // An item whose id is its label unless one is given.
  MenuItem* item(const char* label, uint32_t flags = 0, const char* hotkey = nullptr, const char* id = nullptr)
  {
    MenuItem& m = nodes.emplace_back();
    m = MenuItem{nullptr, keep(label), keep(id ? id : label), keep(hotkey), flags, nullptr, -1, -1};
    return &m;
  }
  // Links the items in order; the first.
  MenuItem* list(std::initializer_list<MenuItem*> items)
  {
    MenuItem* prev = nullptr;
    for (MenuItem* i : items) {
      if (prev) prev->next = i;
      prev = i;
    }
    return *items.begin();
  }
  MenuItem* sub(const char* label, MenuItem* children)
  {
    MenuItem* m = item(label);
    m->children = children;
    return m;
  }
};

}  // namespace pm_test
