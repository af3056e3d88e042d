// load_anim: the options, the choice between the anim readers and the
// picture loaders, the image cache of declared objects, and the request
// that create_anim builds from.
#include "media/anim/anim_load.h"

#include "base/error_text.h"
#include "base/mem.h"
#include "base/text_util.h"
#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/error/error.h"
#include "core/runtime/runtime_tags.h"
#include "core/vm/vm.h"
#include "layers/brush_commands.h"
#include "media/anim/anim_create.h"
#include "media/anim/anim_objects.h"
#include "media/anim/anim_reader.h"
#include "media/anim/anim_record.h"
#include "pixel/bitmap/bitmap_picture_cache.h"
#include "pixel/bitmap/picture.h"

namespace {

// The table's fields land straight in the options; nothing is checked here, since
// anim_read_load_options judges the combinations once all are read.
void read_table(VmState* s, int t, int kind, AnimLoadOptions* o)
{
  // The colour goes through a local so that a table without "transparency" leaves ANIM_NOCOLOR in
  // place, which the later checks read as no colour given.
  uint32_t key = 0;
  if (opt_get_color(s, t, "transparency", &key, nullptr)) o->transparency = key;
  opt_get_int(s, t, "loadalpha", &o->load_alpha, nullptr);
  opt_get_int(s, t, "loadtransparency", &o->load_transparency, nullptr);
  opt_get_int(s, t, "x", &o->x, nullptr);
  opt_get_int(s, t, "y", &o->y, nullptr);
  opt_get_int(s, t, "width", &o->width, nullptr);
  opt_get_int(s, t, "height", &o->height, nullptr);
  opt_get_int(s, t, "fpr", &o->fpr, nullptr);
  opt_get_int(s, t, "frames", &o->frames, nullptr);
  // For a sprite these three stay 0, so it can't run into the clash of "frames" with "fromdisk"
  // and loses no loop frames.
  if (kind != OBJ_SPRITE) {
    opt_get_int(s, t, "fromdisk", &o->from_disk, nullptr);
    opt_get_int(s, t, "skiploopframes", &o->skip_loop_frames, nullptr);
    opt_get_int(s, t, "deinterlace", &o->deinterlace, nullptr);
  }
  anim_opt_string(s, t, "loader", &o->loader);
  anim_opt_string(s, t, "adapter", &o->adapter);
  anim_opt_string(s, t, "cache", &o->cache);
  anim_opt_string(s, t, "cachedload", &o->cached_load);
  opt_get_int(s, t, "cachealpha", &o->cache_alpha, nullptr);
}

// What a load works with: the anim file's reader, or the picture.
struct Loaded {
  AnimReader* reader = nullptr;
  AnimReaderInfo info{};
  PictureOpenResult picture;
  // Runs on every return of load_anim_file, failures included. The reader and the alpha plane may
  // have passed to the new object by then, so load_anim_file first stores back what create_anim
  // left of them; the picture reference and the palette are always given up here.
  ~Loaded()
  {
    anim_reader_close(reader);
    picture_unref(picture.picture);
    plane_free(picture.alpha);
    mem_free(picture.palette);
  }
};

ErrorCode open_picture(const char* file, const AnimLoadOptions& o, bool preloading, PictureOpenResult* p)
{
  PictureOpenRequest r;
  r.loaders = o.loader.c_str();
  r.adapters = o.adapter.c_str();
  const bool keep_cache_alpha = preloading && !o.cache.empty() && o.cache_alpha;
  // A wanted alpha channel (1) goes before one kept just for the cache entry (2). With
  // "cachealpha" set but no "cache" name, or outside preloading, the mode is 0.
  r.alpha_mode = o.load_alpha ? 1 : keep_cache_alpha ? 2 : 0;
  r.transparency = o.load_transparency;
  ErrorCode code = picture_open(file, r, p);
  // Only this code is turned into the anim error with the file name; other failures pass through
  // unchanged.
  if (code == ERR_LOADPICTURE2) {
    set_error_arg_string(file);
    return ERR_OPENANIM2;
  }
  return code;
}

// Fills either the reader or the picture, trying the image cache first, then the anim readers,
// then the picture loaders. load_anim_file tells the two apart by whether the reader is set.
ErrorCode open_source(const char* file, const AnimLoadOptions& o, bool preloading, Loaded* l)
{
  PictureOpenResult& p = l->picture;
  // A cached load never touches the file, and its result is final: a failed lookup doesn't fall
  // back to loading. Outside preloading the option has no effect.
  if (preloading && !o.cached_load.empty()) {
    void* picture = nullptr;
    int vector = 0;
    ErrorCode code = image_cache_find(o.cached_load.c_str(), o.load_alpha, &p.width, &p.height, &p.modulo, &picture,
                                      &p.alpha, &vector);
    p.picture = static_cast<PictureHandle*>(picture);
    return code;
  }
  // A frame count means the file is to be cut into a grid, so the anim readers are skipped even
  // for an animation file.
  if (!o.frames) {
    ErrorCode code = anim_reader_open(file, o.loader.c_str(), o.adapter.c_str(), o.deinterlace, o.load_transparency,
                                      &l->reader, &l->info);
    // A file no anim reader takes may still be a picture.
    if (code && code != ERR_OPENANIM2) return code;
  }
  if (l->reader) {
    if (o.skip_loop_frames && anim_reader_is_iff(l->reader)) {
      // At least one frame must remain: 3 frames become 1, while 2 are refused. Only the reported
      // count shrinks, and that is the one the request takes; the reader keeps its own.
      if (l->info.frame_count <= 2) return ERR_WRONGUSAGE;
      l->info.frame_count -= 2;  // the two frames that loop back to the start
    }
    // The built-in readers report no alpha, so "loadalpha" on a GIF, for example, ends here with
    // ERR_NOALPHA.
    if (o.load_alpha && !l->info.alpha) {
      set_error_arg_string(file);
      return ERR_NOALPHA;
    }
    return ERR_NONE;
  }
  if (ErrorCode code = open_picture(file, o, preloading, &p)) return code;
  if (preloading && !o.cache.empty()) {
    ErrorCode code = image_cache_add(o.cache.c_str(), p.width, p.height, p.modulo, p.picture, p.alpha, p.scalable);
    if (code) return code;
    // The plane was loaded for the loads that share the cache entry.
    if (o.cache_alpha && !o.load_alpha) {
      plane_free(p.alpha);
      // Cleared so that ~Loaded doesn't free the plane again and create_anim is handed no alpha.
      p.alpha = nullptr;
    }
  }
  return ERR_NONE;
}

}  // namespace

void anim_opt_string(VmState* s, int index, const char* field, std::string* out)
{
  char* copy = nullptr;
  size_t n = 0;
  if (!opt_get_string_dup(s, index, field, 0, nullptr, &copy, &n, nullptr)) return;
  out->assign(copy, n);
  mem_free(copy);
}

// A table counts as options only as the last argument; anything else at index must be a number.
// With no argument there the defaults stand.
ErrorCode anim_read_load_options(VmState* s, int index, int kind, AnimLoadOptions* o)
{
  const int n = vm_get_top(s);
  if (n == index && vm_type(s, index) == VM_TTABLE)
    read_table(s, index, kind, o);
  else if (n >= index)
    o->transparency = number_to_u32(arg_check_number(s, index));
  if (o->load_alpha == 1) o->cache_alpha = 0;
  const bool colour = o->transparency != ANIM_NOCOLOR;
  // Colour, alpha channel and the file's own transparency exclude one another. The order picks the
  // error: "loadalpha" with a colour gives ERR_MASKNALPHA, but adding "loadtransparency" gives
  // ERR_WRONGUSAGE.
  if (o->load_transparency && colour) return ERR_WRONGUSAGE;
  if (o->load_alpha && o->load_transparency) return ERR_WRONGUSAGE;
  if (o->load_alpha && colour) return ERR_MASKNALPHA;
  // "frames" leads to the picture loaders, which leave no reader to decode frames from later.
  if (o->frames && o->from_disk) return ERR_WRONGUSAGE;
  return ERR_NONE;
}

ErrorCode load_anim_file(VmState* s, int kind, ObjectRef* ref, const char* file, const AnimLoadOptions& o,
                         AnimRecord** out)
{
  const bool preloading = runtime_preloading() != 0;
  Loaded l;
  if (ErrorCode code = open_source(file, o, preloading, &l)) return code;
  AnimCreateRequest r;
  r.target = ref;
  r.target_kind = kind;
  r.transparent_color = o.transparency;
  r.load_alpha = o.load_alpha;
  r.load_transparency = o.load_transparency;
  r.deinterlace = o.deinterlace;
  r.file = file;
  r.adapter = o.adapter.c_str();
  if (l.reader) {
    r.source_kind = OBJ_ANIM;
    r.reader = l.reader;
    r.loader = l.info.loader;
    r.frame_width = l.info.width;
    r.frame_height = l.info.height;
    r.frame_count = l.info.frame_count;
    // An ANIMDISK target is from disk whatever the options say.
    r.from_disk = kind == OBJ_ANIMDISK || o.from_disk;
  } else {
    const PictureOpenResult& p = l.picture;
    r.source_kind = OBJ_BRUSH;
    r.picture = p.picture;
    r.source_width = p.width;
    r.source_height = p.height;
    r.source_stride = p.modulo;
    r.alpha = p.alpha;
    r.loader = p.loader;
    // A picture that defines its own transparent colour masks with it.
    if (p.transparent != -1) r.transparent_color = static_cast<uint32_t>(p.transparent);
    r.frame_width = o.width;
    r.frame_height = o.height;
    r.frame_count = o.frames;
    r.frames_per_row = o.fpr;
    r.x = o.x;
    r.y = o.y;
    // A grid needs both sizes: 32 x 32 cuts cells, while a width of 32 with height 0 takes the
    // whole picture.
    r.arg_mode = o.width > 0 && o.height > 0 ? ANIM_GRID : ANIM_WHOLE_SOURCE;
  }
  ErrorCode code = create_anim(s, &r, out);
  // What create_anim took over is no longer the load's.
  l.reader = r.reader;
  l.picture.alpha = r.alpha;
  return code;
}

int load_anim(VmState* s, int kind)
{
  arg_check_count(s, 2, 3, 0, 0);
  ObjectRef ref = arg_new_ref(s, 1);
  // The file layer's buffer may hold a linked name only until the next lookup.
  const std::string file = arg_check_file_name(s, 2, 0, nullptr);
  AnimLoadOptions o;
  // Options are checked before the old object is freed, so a wrong combination leaves it
  // untouched.
  if (ErrorCode code = anim_read_load_options(s, 3, kind, &o)) return code;
  if (!is_automatic_request(ref)) {
    const AnimObjectSeam& seam = anim_object_seam();
    // Sprites are freed through the installed seam; without its entry, replacing a numbered sprite
    // stops here.
    ErrorCode code = kind == OBJ_SPRITE ? (seam.sprite_free ? seam.sprite_free(s, ref) : ERR_UNIMPLCMD)
                                        : anim_free(s, ref, 0);
    if (code) return code;
  }
  const bool quiet = runtime_quiet() != 0;
  if (!quiet) console_status(message_text(kind == OBJ_SPRITE ? MSG_LOADING_SPRITE : MSG_LOADING_ANIM), file.c_str(), 1);
  // load_anim_file may overwrite ref with the new handle, and created needs the id as it was asked
  // for as well.
  const ObjectRef requested = ref;
  if (ErrorCode code = load_anim_file(s, kind, &ref, file.c_str(), o, nullptr)) return code;
  if (!quiet) print_done();
  return created(s, requested, ref);
}
