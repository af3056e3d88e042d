#include "core/applet/applet_state.h"

#include <cstring>

LinkState& link_state()
{
  static LinkState state;
  return state;
}

KeptOptions& kept_options()
{
  static KeptOptions state;
  return state;
}

AppletSource& applet_source()
{
  static AppletSource state;
  return state;
}

RunState& run_state()
{
  static RunState state;
  return state;
}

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
