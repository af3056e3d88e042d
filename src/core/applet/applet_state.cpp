#include "core/applet/applet_state.h"

#include <cstring>

namespace {
// One record of each kind for the whole process.
template <class State>
State& the()
{
  static State state;
  return state;
}
}  // namespace

LinkState& link_state() { return the<LinkState>(); }
KeptOptions& kept_options() { return the<KeptOptions>(); }

std::vector<std::string> option_list_items(const std::string& list)
{
  std::vector<std::string> items;
  for (size_t start = 0; start < list.size();) {
    size_t bar = list.find('|', start);
    if (bar == std::string::npos) bar = list.size();
    if (bar > start) items.push_back(list.substr(start, bar - start));
    start = bar + 1;
  }
  return items;
}
AppletSource& applet_source() { return the<AppletSource>(); }
RunState& run_state() { return the<RunState>(); }

void startup_state_reset()
{
  link_state() = LinkState();
  kept_options() = KeptOptions();
  applet_source() = AppletSource();
  run_state() = RunState();
  legacy_screen_reset(&applet_source().legacy_screen);
}

void backfill_reset(BackfillRecord* b)
{
  std::memset(b, 0, sizeof *b);
  b->start_color = -1;
  b->end_color = -1;
  b->picture_x = -100000;
  b->picture_y = -100000;
  b->trans_color = -1;
}

void legacy_screen_reset(LegacyScreenRecord* r)
{
  std::memset(r, 0, sizeof *r);
  r->screen_width = -1;
  r->screen_height = -1;
  r->screen_depth = -1;
  r->desktop = -1;
  backfill_reset(&r->backfill);
  r->backfill.type = -1;
}
