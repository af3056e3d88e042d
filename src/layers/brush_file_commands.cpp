// Making, loading, copying, freeing and saving brushes.
#include <cstring>
#include <string>

#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/error/error.h"
#include "core/runtime/runtime_tags.h"
#include "base/mem.h"
#include "core/vm/vm.h"
#include "layers/brush_commands.h"
#include "layers/brush_store.h"
#include "layers/fill_objects.h"
#include "pixel/bitmap/bitmap_adapter.h"
#include "pixel/bitmap/bitmap_picture_cache.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/formats/image_save.h"
#include "pixel/bitmap/picture.h"

namespace {

// The options of LoadBrush.
struct LoadOptions {
  // Here -1 stands for no colour key; load_brush and read_load_table both test for it before they
  // treat a key as given.
  int32_t transparency = -1;
  int load_alpha = 0, load_transparency = 0;
  // At -1 the level was not given. Any other value, 0 included, makes load_brush scale or create
  // an alpha plane.
  int global_alpha = -1;
  int x = 0, y = 0, width = 0, height = 0;
  int hardware = 0;
  int scale_width = 0, scale_height = 0, smooth = 0;
  ObjectRef display{0, nullptr};
  std::string loader, adapter, cache, cached_load;  // whole: a cut one names another
  int cache_alpha = 0;
  int32_t legacy1 = -1, legacy2 = 0;
};

// Reads the table form of the options, then settles the combinations that exclude each other. The
// checks come after all the reads, because they compare options that may stand in the table in any
// order.
ErrorCode read_load_table(VmState* s, LoadOptions* o)
{
  uint32_t key = 0;
  if (opt_get_color(s, 3, "transparency", &key, nullptr)) o->transparency = static_cast<int32_t>(key);
  opt_get_int(s, 3, "loadalpha", &o->load_alpha, nullptr);
  opt_get_int(s, 3, "loadtransparency", &o->load_transparency, nullptr);
  opt_get_int(s, 3, "globalalpha", &o->global_alpha, nullptr);
  opt_get_int(s, 3, "x", &o->x, nullptr);
  opt_get_int(s, 3, "y", &o->y, nullptr);
  opt_get_int(s, 3, "width", &o->width, nullptr);
  opt_get_int(s, 3, "height", &o->height, nullptr);
  opt_get_int(s, 3, "hardware", &o->hardware, nullptr);
  opt_get_int_or_percent(s, 3, "scalewidth", 1, &o->scale_width, nullptr);
  opt_get_int_or_percent(s, 3, "scaleheight", 1, &o->scale_height, nullptr);
  opt_get_int(s, 3, "smoothscale", &o->smooth, nullptr);
  opt_get_object_ref(s, 3, "display", &o->display, nullptr);
  opt_get_string(s, 3, "loader", &o->loader, nullptr);
  opt_get_string(s, 3, "adapter", &o->adapter, nullptr);
  opt_get_string(s, 3, "cache", &o->cache, nullptr);
  opt_get_string(s, 3, "cachedload", &o->cached_load, nullptr);
  opt_get_int(s, 3, "cachealpha", &o->cache_alpha, nullptr);
  // With loadalpha 1 the alpha plane stays with the brush anyway, so the wish to keep it just for
  // the cache is dropped.
  if (o->load_alpha == 1) o->cache_alpha = 0;
  if (o->load_alpha && o->load_transparency) return ERR_WRONGUSAGE;
  // A picture's own transparent colour would replace the given key later in load_brush, so asking
  // for both is refused here.
  if (o->load_transparency && o->transparency != -1) return ERR_WRONGUSAGE;
  return ERR_NONE;
}

// There are two call forms. Exactly three arguments with a table in third place is the table form;
// anything else is read by position as key, then two reader numbers. A table followed by a fourth
// argument therefore goes to arg_check_number.
ErrorCode read_load_options(VmState* s, LoadOptions* o)
{
  const int n = vm_get_top(s);
  if (n == 3 && vm_type(s, 3) == VM_TTABLE) return read_load_table(s, o);
  if (n >= 3) o->transparency = static_cast<int32_t>(number_to_u32(arg_check_number(s, 3)));
  if (n >= 4) o->legacy1 = arg_check_int(s, 4);
  if (n >= 5) o->legacy2 = arg_check_int(s, 5);
  return ERR_NONE;
}

// The picture of a load: from the file, or while preloading from the
// picture cache.
ErrorCode open_picture(const char* file, const LoadOptions& o, bool preloading, PictureOpenResult* p)
{
  // A cache hit replaces the whole opening of the file: size, modulo, picture and alpha all come
  // from the entry, and file, scaling and loader names are not looked at. Outside preloading the
  // cachedload name has no effect.
  if (preloading && !o.cached_load.empty()) {
    void* picture = nullptr;
    int vector = 0;
    ErrorCode code = image_cache_find(o.cached_load.c_str(), o.load_alpha, &p->width, &p->height, &p->modulo, &picture,
                                      &p->alpha, &vector);
    if (code) return code;
    p->picture = static_cast<PictureHandle*>(picture);
    p->scalable = vector;
    p->has_alpha = p->alpha != nullptr;
    return ERR_NONE;
  }
  PictureOpenRequest r;
  r.loaders = o.loader.c_str();
  r.adapters = o.adapter.c_str();
  r.reader_arg1 = o.legacy1;
  r.reader_arg2 = o.legacy2;
  // The cache may want the alpha plane even though this brush does not. That is the case while
  // preloading with a cache name and cachealpha set.
  const bool keep_cache_alpha = preloading && !o.cache.empty() && o.cache_alpha;
  // loadalpha wins and gives 1. With loadalpha 0, a cache name and cachealpha 1 while preloading
  // the mode is 2, and in all other cases 0.
  r.alpha_mode = o.load_alpha ? 1 : keep_cache_alpha ? 2 : 0;
  r.transparency = o.load_transparency;
  r.width = o.scale_width;
  r.height = o.scale_height;
  r.smooth = o.smooth;
  ErrorCode code = picture_open(file, r, p);
  if (code) return code;
  if (preloading && !o.cache.empty()) {
    // The cache has to be handed the alpha plane before the lines below free it. On an error p
    // still holds its picture and planes, and load_brush releases them.
    code = image_cache_add(o.cache.c_str(), p->width, p->height, p->modulo, p->picture, p->alpha, p->scalable);
    if (code) return code;
    // The alpha was loaded for the cache alone, so this brush goes on without it. The pointer is
    // cleared so that load_brush neither uses nor frees the plane again.
    if (o.cache_alpha && !o.load_alpha) {
      plane_free(p->alpha);
      p->alpha = nullptr;
    }
  }
  return ERR_NONE;
}

// globalalpha: an alpha plane scaled by the level, or one filled with it.
ErrorCode apply_global_alpha(PictureOpenResult* p, int level)
{
  // Out of range levels are clamped, not refused: 300 becomes 255 and -5 becomes 0. The value -1
  // does not get here, since the caller takes it as not given.
  level = level < 0 ? 0 : level > 255 ? 255 : level;
  if (p->alpha) {
    // Source and destination are the same plane, so the picture's own alpha is scaled in place and
    // its shape is kept.
    alpha_copy_scaled(p->alpha, p->alpha, p->height, level);
    return ERR_NONE;
  }
  p->alpha = alpha_plane_new(p->width, p->height, 0, nullptr, 0);
  if (!p->alpha) return ERR_ALLOCALPHA;
  alpha_fill_rect(p->alpha, 0, 0, p->width, p->height, static_cast<uint8_t>(level));
  return ERR_NONE;
}

// Opens the picture, works out key and crop, and makes the record. The steps up to the record pass
// one error code along instead of returning, so that a failure in any of them reaches the single
// cleanup block that releases picture, alpha and palette.
ErrorCode load_brush(VmState* s, ObjectRef* ref, const char* file, const LoadOptions& o)
{
  // A colour key leads to a mask and the other two options to an alpha plane. The clash is refused
  // before anything is opened, so there is nothing to release yet.
  if ((o.load_alpha || o.global_alpha != -1) && o.transparency != -1) return ERR_MASKNALPHA;
  const bool preloading = runtime_preloading() != 0;
  PictureOpenResult p;
  ErrorCode code = open_picture(file, o, preloading, &p);
  // A scalable picture ignores the key from the options.
  int32_t key = p.scalable ? -1 : o.transparency;
  if (!code && o.global_alpha != -1) code = apply_global_alpha(&p, o.global_alpha);
  // The crop rectangle, clipped to the picture.
  int w = o.width > 0 ? o.width : p.width, h = o.height > 0 ? o.height : p.height;
  if (!code && (o.x < 0 || o.y < 0)) code = ERR_NEGCOORDS;
  // Once x and y are known to lie inside the picture, the clipping below leaves at least one pixel
  // each way. In a picture 100 wide, x 80 with width 50 gives 20, and width 0 starts as 100 and is
  // also cut to 20.
  if (!code && (o.x >= p.width || o.y >= p.height)) code = ERR_COORDSRANGE;
  if (!code) {
    if (w > p.width - o.x) w = p.width - o.x;
    if (h > p.height - o.y) h = p.height - o.y;
    // A scalable picture can be used just as a whole, so a rectangle smaller than the picture is
    // an error.
    if (p.scalable && (w != p.width || h != p.height)) code = ERR_BRUSHTYPE;
  }
  // A transparent colour found in the picture itself takes precedence over the key from the
  // options.
  if (!code && p.transparent != -1) key = p.transparent;
  BrushRecord* b = nullptr;
  if (!code) {
    // The record gets the size of the full picture. The crop rectangle is stored in fields of its
    // own below, for use when the brush is realised.
    code = brush_add_record(ref, p.scalable ? 1 : 0, p.width, p.height, p.modulo, 0, p.picture, nullptr, key, nullptr,
                            p.alpha, &o.display, &b);
  }
  if (code) {
    picture_unref(p.picture);
    plane_free(p.alpha);
    mem_free(p.palette);
    return code;
  }
  mem_free(p.palette);
  b->crop_x = o.x;
  b->crop_y = o.y;
  b->crop_width = w;
  b->crop_height = h;
  b->hardware = o.hardware;
  b->loader = p.loader;
  if (p.scalable && (o.scale_width || o.scale_height)) b->vector_transformed = 1;
  if (preloading) return ERR_NONE;  // realised when the displays exist
  // From here on the record owns the picture and the alpha plane, so a failure frees the record
  // and must not release them through p as well.
  if ((code = brush_realize_record(s, b, 0)) != ERR_NONE) brush_free_record(s, b);
  return code;
}

}  // namespace

// Loads a brush for callers that have no script arguments: everything but the key keeps the
// defaults of LoadOptions, and -1 means no key. Nothing is freed first and no status text is
// printed.
ErrorCode brush_load_file(VmState* s, ObjectRef* ref, const char* file, int transparency)
{
  LoadOptions o;
  o.transparency = transparency;
  return load_brush(s, ref, file, o);
}

int cmd_load_brush(VmState* s)
{
  arg_check_count(s, 2, 5, 0, 0);
  ObjectRef ref = arg_new_ref(s, 1);
  // The name whole (a cut one names another file), copied: the file layer's
  // buffer may hold it only until the next lookup.
  const std::string file = arg_check_file_name(s, 2, 0, nullptr);
  // The brush that holds the id goes before the options are read and the file is opened, so after
  // a later error the id has no brush.
  ErrorCode code = free_for_reuse(s, ref);
  if (code) return code;
  if (!runtime_quiet()) console_status(message_text(MSG_LOADING_BRUSH), file.c_str(), 1);
  LoadOptions o;
  if ((code = read_load_options(s, &o)) != ERR_NONE) return code;
  // load_brush can write the final reference into ref, so the request is kept aside. created needs
  // it to tell whether the script asked for an automatic id.
  const ObjectRef requested = ref;
  if ((code = load_brush(s, &ref, file.c_str(), o)) != ERR_NONE) return code;
  if (!runtime_quiet()) print_done();
  return created(s, requested, ref);
}

int cmd_create_brush(VmState* s)
{
  arg_check_count(s, 3, 5, 0, 0);
  ObjectRef ref = arg_new_ref(s, 1);
  const int width = arg_check_int(s, 2), height = arg_check_int(s, 3);
  BrushCreateOptions o;
  o.colour = static_cast<uint32_t>(number_to_u32(arg_opt_number(s, 4, 0)));
  ObjectRef display_ref{0, nullptr};
  if (vm_get_top(s) == 5) {
    arg_check_table(s, 5);
    opt_get_int(s, 5, "alphachannel", &o.alpha, nullptr);
    opt_get_int(s, 5, "mask", &o.mask, nullptr);
    opt_get_int(s, 5, "clear", &o.clear, nullptr);
    opt_get_int(s, 5, "hardware", &o.hardware, nullptr);
    opt_get_object_ref(s, 5, "display", &display_ref, nullptr);
  }
  // The size is checked before free_for_reuse, so a bad size leaves the existing brush of that id
  // alone.
  if (width < 1 || height < 1) return ERR_BADDIMENSIONS;
  ErrorCode code = free_for_reuse(s, ref);
  if (code) return code;
  if (o.hardware && (code = resolve_hardware_display(s, display_ref, &o.display)) != ERR_NONE) return code;
  // The options hold the address of this local, which therefore has to stay in scope until
  // brush_create returns.
  o.display_ref = &display_ref;
  const ObjectRef requested = ref;
  if ((code = brush_create(s, &ref, width, height, o)) != ERR_NONE) return code;
  return created(s, requested, ref);
}

int cmd_free_brush(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  return brush_free(s, arg_ref(s, 1), 1);
}

int cmd_copy_brush(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  const ObjectRef source_ref = arg_ref(s, 1);
  ObjectRef ref = arg_new_ref(s, 2);
  int hardware = 0, hardware_given = 0;
  ObjectRef display_ref{0, nullptr};
  int display_given = 0;
  if (vm_get_top(s) == 3) {
    arg_check_table(s, 3);
    opt_get_int(s, 3, "hardware", &hardware, &hardware_given);
    opt_get_object_ref(s, 3, "display", &display_ref, &display_given);
  }
  BrushRecord* source = nullptr;
  ErrorCode code = brush_find(s, source_ref, &source, LOOKUP_HARDWARE);
  if (code) return code;
  // free_for_reuse would free the source before it could be copied, so copying a brush onto itself
  // is refused. An automatic request gets a new id and cannot collide.
  if (!is_automatic_request(ref) && object_ref_equal(ref, source_ref)) return ERR_WRONGUSAGE;
  // A hardware brush is not copied into software. An explicit hardware 0 is an error, while
  // leaving the option out makes the copy follow the source.
  if (source->hardware && hardware_given && !hardware) return ERR_WRONGUSAGE;
  if ((code = free_for_reuse(s, ref)) != ERR_NONE) return code;
  const int hw = source->hardware || hardware;
  void* display = nullptr;
  if (hw) {
    if (display_given) {
      if ((code = resolve_hardware_display(s, display_ref, &display)) != ERR_NONE) return code;
    } else {
      display = source->display;
    }
  }
  const ObjectRef requested = ref;
  if ((code = brush_copy_record(s, source, &ref, hw, display, nullptr)) != ERR_NONE) return code;
  return created(s, requested, ref);
}

int cmd_save_brush(VmState* s)
{
  arg_check_count(s, 2, 5, 0, 0);
  const ObjectRef ref = arg_ref(s, 1);
  const std::string file = arg_check_file_name(s, 2, 0, nullptr);  // whole: a cut one names another file
  const int32_t key = static_cast<int32_t>(number_to_u32(arg_opt_number(s, 3, 0)));
  const int format = arg_opt_int(s, 4, IMGFMT_BMP);
  ImageSaveOptions options;
  arg_image_save_options(s, 5, &options);
  BrushRecord* b = nullptr;
  ErrorCode code = brush_find(s, ref, &b, LOOKUP_HARDWARE);
  if (code) return code;
  // The mask and alpha plane are passed along with the key, and the last argument tells the saver
  // whether the pixels sit in a video bitmap.
  return bitmap_save_image(format, b->bitmap, b->width, b->height, file.c_str(), b->mask, key, b->alpha, options,
                           bitmap_is_video_store(b->bitmap));
}

int cmd_create_gradient_brush(VmState* s)
{
  arg_check_count(s, 6, 8, 0, 0);
  // The numbers are stack positions, not values: the shared routine fetches the arguments itself.
  return create_gradient_object(s, 1, GradientArgs{1, 2, 3, 4, 5, 6, 7});
}

int cmd_create_textured_brush(VmState* s)
{
  arg_check_count(s, 4, 6, 0, 0);
  return create_textured_object(s, 1);
}
