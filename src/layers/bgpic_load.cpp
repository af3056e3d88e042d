// LoadBGPic: a picture file through the loaders, drawn over a fill where it
// is transparent, kept as a picture until the displays exist while the
// declared objects are preloaded.
#include <cstring>

#include "base/mem.h"
#include "base/text_util.h"
#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/error/error.h"
#include "core/runtime/runtime_tags.h"
#include "core/vm/vm.h"
#include "layers/bgpic_library.h"
#include "layers/bgpic_store.h"
#include "layers/brush_commands.h"
#include "layers/gradient_args.h"
#include "pixel/bitmap/picture.h"

namespace {

// Also the last index of LoadOptions::palette, which has 257 entries so that a full table of 256
// colours still has room for its end mark.
constexpr int kPaletteMax = 256;

// What a call asks for, with defaults that mean a plain load: no key colour, no alpha, no fill, no
// scaling. The fill may gain a texture copy during the load, which then passes to the record.
struct LoadOptions {
  uint32_t transparency = NOTRANSPARENCY;
  int load_alpha = 0, load_transparency = 0;
  FillStyle fill{};
  int scale_width = 0, scale_height = 0, smooth = 0;
  char loader[257] = {}, adapter[257] = {};
  uint32_t palette[kPaletteMax + 1] = {};  // ended by 0xFFFFFFFF
  int palette_given = 0;
};

// Only the options of the chosen style are read. fill_type is written last, so a bad style or
// gradient leaves it at FILLNONE.
ErrorCode read_fill(VmState* s, int index, FillStyle* f)
{
  int style = FILLNONE;
  opt_get_int(s, index, "fillstyle", &style, nullptr);
  switch (style) {
    case FILLNONE: break;
    // The fill colour travels in form_flags, where fill_bitmap picks it up.
    case FILLCOLOR: opt_get_color(s, index, "fillcolor", &f->form_flags, nullptr); break;
    case FILLGRADIENT:
      if (ErrorCode code = read_gradient_options(s, index, &f->gradient, 0, 1)) return code;
      break;
    case FILLTEXTURE:
      opt_get_object_ref(s, index, "texturebrush", &f->texture, nullptr);
      opt_get_int(s, index, "texturex", &f->tail.backfill.texture_x, nullptr);
      opt_get_int(s, index, "texturey", &f->tail.backfill.texture_y, nullptr);
      break;
    default: return ERR_WRONGUSAGE;
  }
  f->fill_type = style;
  return ERR_NONE;
}

ErrorCode read_table(VmState* s, LoadOptions* o)
{
  opt_get_color(s, 3, "transparency", &o->transparency, nullptr);
  opt_get_int(s, 3, "loadalpha", &o->load_alpha, nullptr);
  opt_get_int(s, 3, "loadtransparency", &o->load_transparency, nullptr);
  if (ErrorCode code = read_fill(s, 3, &o->fill)) return code;
  opt_get_int_or_percent(s, 3, "scalewidth", 1, &o->scale_width, nullptr);
  opt_get_int_or_percent(s, 3, "scaleheight", 1, &o->scale_height, nullptr);
  opt_get_int(s, 3, "smoothscale", &o->smooth, nullptr);
  opt_get_string(s, 3, "loader", o->loader, sizeof o->loader, nullptr);
  opt_get_string(s, 3, "adapter", o->adapter, sizeof o->adapter, nullptr);
  // The picture has one source of transparency: alpha and the file's own transparency exclude each
  // other, and the latter also excludes a key colour given by the script.
  if (o->load_alpha && o->load_transparency) return ERR_WRONGUSAGE;
  if (o->load_transparency && o->transparency != NOTRANSPARENCY) return ERR_WRONGUSAGE;
  return ERR_NONE;
}

// Up to 256 colours from index 0, ended early by -1 (or a missing entry).
ErrorCode read_palette(VmState* s, int index, LoadOptions* o)
{
  arg_check_table(s, index);
  int n = 0;
  for (; n < kPaletteMax; n++) {
    // Each entry is read raw, its type and number are noted, and it is dropped again before the
    // tests, so every way out of the loop leaves the stack level.
    vm_raw_get_index(s, index, n);
    const int type = vm_type(s, -1);
    const double v = vm_to_number(s, -1);
    vm_set_top(s, -2);
    if (type == VM_TNIL) break;
    if (type != VM_TNUMBER) {
      set_error_arg_string("palette");
      return ERR_NUMTABLEARG;
    }
    if (v == -1) break;
    o->palette[n] = number_to_u32(v);
  }
  // n is at most 256 here, the extra slot. Colours at 0 to 2 followed by -1 give n = 3 and the end
  // mark in palette[3]; an empty table still counts as a given palette.
  o->palette[n] = 0xFFFFFFFFu;
  o->palette_given = 1;
  return ERR_NONE;
}

// The argument count decides what is read: a fourth argument is a palette and the third is then
// ignored, a third one is either the options table or a bare key colour.
ErrorCode read_options(VmState* s, LoadOptions* o)
{
  gradient_defaults(&o->fill.gradient, 0);
  const int n = vm_get_top(s);
  if (n == 4) return read_palette(s, 4, o);
  if (n == 3 && vm_type(s, 3) == VM_TTABLE) return read_table(s, o);
  if (n == 3) o->transparency = number_to_u32(arg_check_number(s, 3));
  return ERR_NONE;
}

// Until bgpic_add_record succeeds, this function owns the opened picture, its palette, the planes
// and any texture copy in o.fill; afterwards the record does.
ErrorCode load(VmState* s, ObjectRef* ref, const char* file, LoadOptions& o)
{
  if (o.load_alpha && o.transparency != NOTRANSPARENCY) return ERR_MASKNALPHA;
  PictureOpenRequest r;
  r.loaders = o.loader;
  r.adapters = o.adapter;
  r.palette = o.palette_given ? o.palette : nullptr;
  r.alpha_mode = o.load_alpha ? 1 : 0;
  r.transparency = o.load_transparency;
  r.width = o.scale_width;
  r.height = o.scale_height;
  r.smooth = o.smooth;
  PictureOpenResult p;
  if (ErrorCode code = picture_open(file, r, &p)) return code;
  // A vector picture is rendered again at every size: it has no key colour.
  uint32_t key = p.scalable ? NOTRANSPARENCY : o.transparency;
  // A transparent colour reported by the loader wins over the one the script asked for; -1 means
  // that none was reported.
  if (!p.scalable && p.transparent != -1) key = static_cast<uint32_t>(p.transparent);
  BitmapHandle *bitmap = nullptr, *mask = nullptr, *alpha = p.alpha;
  ErrorCode code = ERR_NONE;
  // While preloading the bitmap waits for the displays (bgpics_realize).
  if (!runtime_preloading()) {
    // alpha goes in as the loader's plane and comes back as the plane to keep, or null once it is
    // drawn into the fill, so the cleanup below cannot release it twice.
    code = bgpic_bitmap_with_fill(s, picture_pixels(p.picture), &o.fill, key, p.width, p.height, p.modulo, &bitmap,
                                  &mask, &alpha);
    // A raster picture is no longer needed once its bitmap exists. A vector one stays, because
    // bgpic_render_scaled draws from it at each new size.
    if (!code && !p.scalable) {
      picture_unref(p.picture);
      p.picture = nullptr;
    }
  }
  BgPicRecord* record = nullptr;
  if (!code)
    code = bgpic_add_record(ref, p.scalable ? IMAGETYPE_VECTOR : IMAGETYPE_RASTER, p.width, p.height, p.modulo,
                            p.picture, bitmap, p.palette, key, mask, alpha, &o.fill, &record);
  if (code) {
    picture_unref(p.picture);
    mem_free(p.palette);
    bitmap_free(bitmap);
    plane_free(mask);
    plane_free(alpha);
    bitmap_free(o.fill.tail.backfill.texture_cache);
    return code;
  }
  record->loader = p.loader;
  return ERR_NONE;
}

}  // namespace

int cmd_load_bgpic(VmState* s)
{
  arg_check_count(s, 2, 4, 0, 0);
  ObjectRef ref = arg_new_ref(s, 1);
  // The file layer's buffer may hold the name only until the next lookup.
  char file[4096];
  text_copy_bounded(file, sizeof file, arg_check_file_name(s, 2, 0, nullptr));
  // An unknown id is no error here, but a locked picture or the current drawing target stops the
  // load. The old picture goes before the options are read, so a later failure does not bring it
  // back.
  ErrorCode code = is_automatic_request(ref) ? ERR_NONE : bgpic_free(s, ref, 0);
  if (code) return code;
  if (!runtime_quiet()) console_status(message_text(MSG_LOADING_BGPIC), file, 1);
  LoadOptions o;
  if ((code = read_options(s, &o)) != ERR_NONE) return code;
  // load overwrites ref with the new handle when an automatic one is asked for, so the original
  // request is kept for created().
  const ObjectRef requested = ref;
  if ((code = load(s, &ref, file, o)) != ERR_NONE) return code;
  if (!runtime_quiet()) print_done();
  return created(s, requested, ref);
}
