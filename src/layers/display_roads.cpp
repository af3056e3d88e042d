/*
 * Finds which surfaces a drawing made straight on the display must reach, judging by the current
 * output's device and the display's scaling, buffers and held refresh. A caller gets its roads
 * first, writes to each open one and then presents, which brings the work buffer's part into the
 * window.
 */
#include "layers/display_roads.h"

#include "display/display_client.h"
#include "display/display_list.h"
#include "display/display_present.h"
#include "display/display_record.h"
#include "display/flags.h"
#include "display/output_state.h"
#include "pixel/bitmap/bitmap_adapter.h"

bool display_roads(DisplayRoads* out)
{
  const OutputState* o = output_current();
  const bool hardware = o->dbuf_hardware != 0;
  *out = DisplayRoads{};
  if (o->device.kind != OBJ_DISPLAY && !hardware) return false;
  DisplayRecord* d = display_current();
  // Still true, with the roads as just cleared: the output counts as handled although nothing can
  // be written.
  if (!d || &d->output != o) return true;
  const bool stretched = d->autoscale && d->scale_width && d->scale_height;
  out->display = d;
  out->hardware = hardware;
  out->takes_transparency = (display_adapter_flags() & ADAPTER_INVERTED_ALPHA) != 0;
  // Without hardware, window and work exclude each other: a stretched display gets its pixels from
  // the scaled present.
  out->window = (hardware || !stretched) && !d->refresh_held;
  out->base = !hardware && d->base_buffer;
  out->work = !hardware && stretched && d->work_buffer;
  return true;
}

void display_roads_present(const DisplayRoads& r, int x, int y, int width, int height)
{
  if (r.work) display_present_rect(r.display->work_buffer, x, y, r.display, x, y, width, height, DREFRESH_SCALE);
}

bool display_video_plays(DisplayRecord* d)
{
  const DisplayClient& c = display_client();
  return d && c.video_attached && c.video_attached(d);
}

bool picture_sprite_overlaps(const BgPicRecord* picture, int x, int y, int width, int height)
{
  const DisplayClient& c = display_client();
  return picture && c.sprite_overlaps && c.sprite_overlaps(picture, x, y, width, height);
}
