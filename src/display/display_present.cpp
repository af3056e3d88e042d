#include "display/display_present.h"

#include "display/display_client.h"
#include "display/display_dispatch.h"
#include "display/display_record.h"

void display_present_rect(const BitmapHandle* src, int sx, int sy, DisplayRecord* d, int x, int y, int w, int h,
                          int flags)
{
  if (!src || !d) return;
  if (d->refresh_held && !(flags & DREFRESH_AFTER_OPEN)) return;
  if ((flags & DREFRESH_SCALE) && d->scale_width && d->scale_height &&
      (src->width != d->scale_width || src->height != d->scale_height)) {
    display_blit(src, sx, sy, d, x, y, w, h, d->scale_width, d->scale_height, flags, nullptr, nullptr);
    return;
  }
  display_blit(src, sx, sy, d, x, y, w, h, 0, 0, flags, nullptr, nullptr);
}

ErrorCode display_refresh(VmState* vm, DisplayRecord* d, int flags)
{
  const BgPicRecord* p = d->output.bgpic;
  if (!p || !d->work_buffer) return ERR_NONE;
  const DisplayClient& c = display_client();
  const int w = p->cur_width, h = p->cur_height;
  if (c.compose_rect) {
    if (ErrorCode code = c.compose_rect(vm, d, 0, 0, w, h, 0)) return code;
  }
  display_present_rect(d->work_buffer, 0, 0, d, 0, 0, w, h, flags | DREFRESH_WHOLE | DREFRESH_COMPOSED);
  if (c.videos_redraw) c.videos_redraw(vm, d);
  return ERR_NONE;
}
