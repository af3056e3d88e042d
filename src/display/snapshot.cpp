#include "display/snapshot.h"

#include <algorithm>
#include <string>

#include "core/args/command_args.h"
#include "core/auxlib/auxlib.h"
#include "base/error_codes.h"
#include "base/mem.h"
#include "display/display_client.h"
#include "display/display_dispatch.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "pixel/bitmap/bitmap_argb_masked.h"
#include "pixel/formats/image_save.h"

namespace {

// The bitmap to save and whether it is ours to free.
struct Source {
  BitmapHandle* bitmap = nullptr;
  bool owned = false;
  int width = 0, height = 0;
  ~Source()
  {
    if (owned) bitmap_free(bitmap);
  }
};

ErrorCode grab(DisplayRecord* d, int x, int y, int w, int h, Source* out)
{
  out->owned = true;
  out->width = w;
  out->height = h;
  return display_grab_screen(d, x, y, w, h, &out->bitmap);
}

// The picture as the display shows it: the double buffer's presented
// bitmap, or the picture composed with its layers.
ErrorCode display_picture(VmState* vm, DisplayRecord* d, Source* out)
{
  const OutputState& o = d->output;
  if (o.dbuf_hardware || o.dbuf_hardware_saved) return ERR_WRONGUSAGE;
  const BgPicRecord* p = o.bgpic;
  // As shown: a display that scales its picture saves it at the scaled size.
  out->width = p ? p->cur_width : d->ev.width;
  out->height = p ? p->cur_height : d->ev.height;
  const DisplayClient& c = display_client();
  if (o.dbuf_active || o.dbuf_suspended) {
    out->bitmap = o.dbuf_front;
  } else if (c.composed_bitmap) {
    if (ErrorCode code = c.composed_bitmap(vm, d, &out->bitmap)) return code;
  } else if (c.compose_rect && d->work_buffer) {
    // The picture with its layers and sprites, as the window shows it.
    if (ErrorCode code = c.compose_rect(vm, d, 0, 0, out->width, out->height, 0)) return code;
    out->bitmap = d->work_buffer;
  } else {
    out->bitmap = d->base_buffer;
  }
  if (!out->bitmap) return ERR_BITMAP;
  // A picture rendered at another size than it counts: what the bitmap has.
  out->width = std::min(out->width, out->bitmap->width);
  out->height = std::min(out->height, out->bitmap->height);
  return ERR_NONE;
}

}  // namespace

int cmd_save_snapshot(VmState* s)
{
  arg_check_count(s, 1, 4, 0, 0);
  // The name whole: a cut one names another file.
  const std::string file = arg_check_file_name(s, 1, 0, nullptr);
  const int type = arg_opt_int(s, 2, SNAPWINDOW);
  const int format = arg_opt_int(s, 3, IMGFMT_BMP);
  ImageSaveOptions options;
  arg_image_save_options(s, 4, &options);
  DisplayRecord* d = display_current();
  if (!d) return ERR_FINDDISPLAY;

  Source src;
  ErrorCode code = ERR_NONE;
  switch (type) {
    case SNAPWINDOW:
      if (d->ev.window_state != DISPSTATE_OPEN) return ERR_CLOSEDDISPLAY;
      code = grab(d, d->ev.window_x - d->border_left, d->ev.window_y - d->border_top, d->ev.width + d->border_width,
                  d->ev.height + d->border_height, &src);
      break;
    case SNAPDISPLAY:
      code = display_picture(s, d, &src);
      break;
    case SNAPDESKTOP: {
      MonitorRect m{};
      code = display_monitor_rect(d, &m);
      if (!code) code = grab(d, m.x, m.y, m.width, m.height, &src);
      break;
    }
    default:
      return ERR_WRONGUSAGE;
  }
  if (code) return code;
  uint32_t* pixels =
      bitmap_read_argb_masked(src.bitmap, 0, 0, src.width, src.height, nullptr, nullptr, -1, 0, BMLOCK_READ_ONLY);
  if (!pixels) return ERR_MEM;
  code = image_save_argb(format, pixels, src.width, src.height, file.c_str(), -1, 0, options);
  mem_free(pixels);
  return code;
}
