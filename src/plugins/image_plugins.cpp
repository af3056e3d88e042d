/*
 * Opens and identifies pictures through image plug-ins. open_with_plugins walks the admitted
 * candidates and try_plugin runs LoadImage and GetImage on one of them; the first that delivers
 * usable pixels gets wrapped in a picture handle whose callbacks lead back to the same plug-in.
 * The PluginPicture behind the handle carries the plug-in, its image and the record from call to
 * call, until free_picture gives the image back and frees the block.
 */
#include "plugins/image_plugins.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/mem.h"
#include "core/files/linked_names.h"
#include "pixel/bitmap/picture.h"
#include "pixel/formats/image_memory.h"
#include "plugins/entry_points.h"
#include "plugins/loader_choice.h"
#include "plugins/plugin_settings.h"
#include "plugins/served_name.h"

namespace {

// What a plug-in picture's handle holds as its image: the plug-in, its
// image and the record GetImage is asked with again after a transform.
struct PluginPicture {
  PluginInfo* info;
  void* image;
  PluginImageRecord record;
};

// Needs an image from a successful LoadImage. FreeImage must run first, because the block holds
// the pointer it is given.
void free_picture(void* image)
{
  auto* p = static_cast<PluginPicture*>(image);
  plugin_call<PluginFreeImageFunc>(p->info, SLOT_FreeImage, p->image);
  mem_free(p);
}

int transform_picture(void* image, const double transform[6], int width, int height)
{
  auto* p = static_cast<PluginPicture*>(image);
  const PluginImageTransform t{transform[0], transform[1], transform[2], transform[3], transform[4], transform[5]};
  return plugin_call<PluginTransformImageFunc>(p->info, SLOT_TransformImage, p->image, &t, width, height);
}

// A record a plug-in filled must describe a buffer the player can read and
// keep: without that check a lying plug-in made the player read past its
// pixels or allocate without bound.
bool record_usable(const PluginImageRecord& r)
{
  // A row may be padded but not shorter than the picture: width 100 with pixelsperrow 128 can
  // pass, with 99 it cannot. The size limit is tested on the padded row, as that is what the
  // buffer occupies.
  return r.width >= 1 && r.height >= 1 && r.pixelsperrow >= r.width && image_argb_fits(r.pixelsperrow, r.height);
}

uint32_t* picture_pixels_now(void* image, int* width, int* height, int* modulo, int* has_alpha)
{
  auto* p = static_cast<PluginPicture*>(image);
  // GetImage may rewrite the record, so the check is repeated for this call; the outputs stay
  // untouched when it fails.
  uint32_t* pixels = plugin_call<PluginGetImageFunc>(p->info, SLOT_GetImage, p->image, &p->record);
  if (!pixels || !record_usable(p->record)) return nullptr;
  *width = p->record.width;
  *height = p->record.height;
  *modulo = p->record.pixelsperrow;
  *has_alpha = p->record.alpha != 0;
  return pixels;
}

void prepare_record(PluginImageRecord* r, const PictureOpenRequest& request)
{
  *r = PluginImageRecord{};
  r->wantwidth = request.width;
  r->wantheight = request.height;
  r->smooth = request.smooth;
  r->adapter = request.adapters ? request.adapters : "";
  if (request.transparency) r->flags |= PLUGINIMAGE_TRANSPARENTPEN;
}

// The scalable-picture plug-in of versions 1.0 and 1.1 reads the applet's
// linked files only by a name of its own form; "" when the name stays.
std::string served_linked_name(const PluginInfo* info, const char* file)
{
  if (!info->modulename || std::strcmp(info->modulename, kScalablePicturePlugin) != 0) return {};
  if (info->version != 1 || info->revision >= 2 || !is_linked_file_name(file)) return {};
  LinkedFileNameParts parts;
  if (!parse_linked_file_name(file, &parts, nullptr) || parts.virtual_form) return {};
  char name[3072];
  // Offset 4096, size 200, container part "app" and inner name "a.svg" give
  // ":::chunk4096:200*app/a.svg".
  std::snprintf(name, sizeof name, ":::chunk%llu:%llu*%s/%s", static_cast<unsigned long long>(parts.offset),
                static_cast<unsigned long long>(parts.size), file_part(parts.container), parts.inner);
  return name;
}

// Tries one plug-in; true with out->picture filled when it took the file.
bool try_plugin(PluginInfo* info, const char* file, const PictureOpenRequest& request, PictureOpenResult* out,
                ErrorCode* code)
{
  auto* picture = static_cast<PluginPicture*>(mem_alloc(sizeof(PluginPicture), 1));
  if (!picture) {
    *code = ERR_MEM;
    // True together with an error code ends the walk: running out of memory is not a refusal by
    // this plug-in.
    return true;
  }
  picture->info = info;
  PluginImageRecord& r = picture->record;
  prepare_record(&r, request);
  const std::string served = served_linked_name(info, file);
  {
    // Lives only for the LoadImage call, and gets the original name only when a substitute is
    // passed to the plug-in.
    ServedNameGuard guard(served.empty() ? nullptr : file);
    picture->image =
        plugin_call<PluginLoadImageFunc>(info, SLOT_LoadImage, served.empty() ? file : served.c_str(), &r);
  }
  if (!picture->image) {
    // No image exists yet, so only the block goes; the later failures use free_picture, which also
    // calls FreeImage.
    mem_free(picture);
    return false;
  }
  // Saved before GetImage, which gets the same record and could overwrite them.
  const int width = r.width, height = r.height, modulo = r.pixelsperrow;
  uint32_t* pixels = record_usable(r) ? plugin_call<PluginGetImageFunc>(info, SLOT_GetImage, picture->image, &r)
                                      : nullptr;
  // GetImage may not change the geometry it was asked with.
  if (!pixels || r.width != width || r.height != height || r.pixelsperrow != modulo) {
    free_picture(picture);
    return false;
  }
  PictureHandle* p = picture_new_from_callbacks(picture, picture_pixels_now, free_picture, transform_picture,
                                                nullptr, 0);
  if (!p) {
    free_picture(picture);
    *code = ERR_MEM;
    return true;
  }
  p->loader = info;
  p->pixels = pixels;
  out->picture = p;
  out->loader = info;
  out->width = width;
  out->height = height;
  out->modulo = modulo;
  out->has_alpha = r.alpha != 0;
  out->scalable = r.scalable == 1;
  out->load_alpha = r.loadalpha != 0;
  out->transparent = -1;
  // The handle then takes the plug-in's own size, while out->width and out->height keep that of
  // the loaded pixels.
  if (out->scalable && (r.flags & PLUGINIMAGE_OWNSIZE)) {
    p->width = r.ownwidth;
    p->height = r.ownheight;
    out->sized = 1;
  } else {
    p->width = width;
    p->height = height;
  }
  return true;
}

int open_with_plugins(const char* file, const PictureOpenRequest& request, PictureOpenResult* out, ErrorCode* code)
{
  *code = ERR_NONE;
  for (PluginInfo* info : loader_candidates(PLUGINCAPS_IMAGE, request.loaders))
    if (try_plugin(info, file, request, out, code)) return 1;
  return 0;
}

int identify_with_plugins(const char* file, const char* loaders, const char*, PictureIdentity* out)
{
  for (PluginInfo* info : loader_candidates(PLUGINCAPS_IMAGE, loaders, false)) {
    // A fresh record per candidate, so nothing a refusing plug-in wrote reaches the next one.
    PluginImageRecord r{};
    if (!plugin_call<PluginIsImageFunc>(info, SLOT_IsImage, file, &r)) continue;
    out->width = r.width;
    out->height = r.height;
    out->has_alpha = r.alpha != 0;
    out->scalable = r.scalable == 1;
    out->has_transparent_pen = (r.flags & PLUGINIMAGE_TRANSPARENTPEN) != 0;
    return 1;
  }
  return 0;
}

}  // namespace

void image_plugins_install()
{
  picture_set_plugin_open(open_with_plugins);
  picture_set_plugin_identify(identify_with_plugins);
}
