/*
 * Turns a button text into the buttons a requester shows and the number each one answers. Both
 * public functions look the text up in one table of standard sets. A text found there takes its
 * answers and keys from the table; any other is split at '|' and numbered by position.
 */
#include "platform/requester/button_sets.h"

#include <cstddef>

#include "platform/requester/requester_text.h"

namespace {

struct StandardSet {
  const char* text;
  int kind;
  // Indexed by label position; a slot past the set's last label is never read.
  int answers[3];
  int escape;  // the index of the button Escape chooses
};
const StandardSet kSets[] = {
    {"OK", REQ_BUTTONS_OK, {0}, 0},
    {"OK|Cancel", REQ_BUTTONS_OK_CANCEL, {1, 0}, 1},
    {"Yes|No", REQ_BUTTONS_YES_NO, {1, 0}, 1},
    {"Yes|No|Cancel", REQ_BUTTONS_YES_NO_CANCEL, {1, 2, 0}, 2},
};

const StandardSet* standard_set(const std::string& buttons)
{
  if (buttons.empty()) return &kSets[0];
  for (const StandardSet& set : kSets)
    if (ascii_same_nocase(buttons, set.text)) return &set;
  return nullptr;
}

// An empty piece is kept as a label, so "A||B" gives three and "B" still counts as the third.
std::vector<std::string> labels_of(const std::string& text)
{
  std::vector<std::string> labels;
  size_t start = 0;
  for (;;) {
    size_t bar = text.find('|', start);
    labels.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) return labels;
    start = bar + 1;
  }
}

}  // namespace

bool req_button_kind(const std::string& buttons, int* kind)
{
  const StandardSet* set = standard_set(buttons);
  if (!set) return false;
  *kind = set->kind;
  return true;
}

std::vector<RequesterButton> requester_buttons(const std::string& buttons)
{
  std::vector<std::string> labels = labels_of(buttons.empty() ? std::string("OK") : buttons);
  std::vector<RequesterButton> out;
  out.reserve(labels.size());
  if (const StandardSet* set = standard_set(buttons)) {
    for (size_t i = 0; i < labels.size(); i++)
      out.push_back({labels[i], set->answers[i], i == 0, static_cast<int>(i) == set->escape});
    return out;
  }
  // For "A|B|C" the answers are 1, 2 and 0; a single custom label is also the last, so it answers
  // 0.
  for (size_t i = 0; i < labels.size(); i++) {
    bool last = i + 1 == labels.size();
    out.push_back({labels[i], last ? 0 : static_cast<int>(i + 1), last, last});
  }
  return out;
}
