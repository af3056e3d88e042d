// SDL's message box as the tests see it on the X server: where its buttons
// are in a picture of the box. Header-only.
#pragma once

#include <vector>

#include "support/window_session.h"

namespace pm_test {

// The centres of the buttons, left to right: the long runs of the border
// colour along the row that has most of it (the buttons' top edges).
// *click_row: a row inside the buttons.
inline std::vector<int> message_box_buttons(const Picture& p, int* click_row)
{
  const uint32_t border = 0x8C8781;
  int best_row = 0, best = 0;
  for (int row = 0; row < p.height; row++) {
    int n = 0;
    for (int col = 0; col < p.width; col++) n += p.at(col, row) == border;
    if (n > best) best = n, best_row = row;
  }
  std::vector<int> centres;
  for (int col = 0; col < p.width;) {
    int start = col;
    while (col < p.width && p.at(col, best_row) == border) col++;
    if (col - start >= 10) centres.push_back((start + col) / 2);
    if (col == start) col++;
  }
  *click_row = best_row + 8;
  return centres;
}

}  // namespace pm_test
