// The anim reader front end: the probe that picks a reader, and the
// dispatch of frames, delays and closing by kind.
#include "media/anim/anim_reader.h"

#include <cstring>

#include "base/error_text.h"
#include "base/mem.h"
#include "core/files/file_handle.h"
#include "core/files/loader_list.h"
#include "media/anim/anim_reader_kinds.h"

namespace {

constexpr size_t kSniffBytes = 12;
constexpr uint32_t kReadFlags = VFS_READ | VFS_ADAPTERS | VFS_EMULATE_SEEK;

const AnimReaderOps* ops_of(uint32_t kind)
{
  switch (kind) {
    case ANIMREADER_IFF: return &kIffAnimReader;
    case ANIMREADER_GIF: return &kGifAnimReader;
    case ANIMREADER_AVI: return &kAviAnimReader;
    default: return nullptr;
  }
}

// The kind the first bytes announce; 0 for none. A GIF is known by five
// bytes whatever its sixth.
uint32_t sniff_kind(const uint8_t* b)
{
  auto at = [b](size_t offset, const char* magic) { return std::memcmp(b + offset, magic, std::strlen(magic)) == 0; };
  if (at(0, "FORM") && at(8, "ANIM")) return ANIMREADER_IFF;
  if (at(0, "GIF87") || at(0, "GIF89")) return ANIMREADER_GIF;
  if (at(0, "RIFF") && at(8, "AVI ")) return ANIMREADER_AVI;
  return 0;
}

ErrorCode close_with(FileHandle* file, ErrorCode code)
{
  vfs_close(file);
  return code;
}

// The built-in readers. 0 with the reader filled, or 0 with no kind when
// none of them reads the file, or the file layer's failure.
ErrorCode open_inbuilt(AnimReader* r, const char* file, const char* adapter, int deinterlace, int load_transparency,
                       AnimReaderInfo* info)
{
  FileHandle* f = vfs_open(file, kReadFlags, adapter);
  if (!f) {
    set_error_arg_string(file);
    return ERR_READFILE;
  }
  if (vfs_seek(f, 0, VFS_SEEK_BEGINNING) < 0) return close_with(f, ERR_SEEKFILE);
  uint8_t head[kSniffBytes];
  if (vfs_read(f, head, sizeof head) != sizeof head) return close_with(f, ERR_READ);
  const uint32_t kind = sniff_kind(head);
  if (!kind) return close_with(f, ERR_NONE);
  if (vfs_seek(f, 0, VFS_SEEK_BEGINNING) < 0) return close_with(f, ERR_SEEKFILE);
  const AnimReaderOps* ops = ops_of(kind);
  int width = 0, height = 0, frames = 0;
  void* state = ops->open(f, deinterlace, load_transparency, &width, &height, &frames);
  if (!state) return ERR_NONE;
  // A header without frames, or frames of no size, is no anim to show.
  if (frames < 1 || width < 1 || height < 1) {
    ops->close(state);
    return ERR_NONE;
  }
  r->state = state;
  r->kind = kind;
  r->frame_count = frames;
  *info = AnimReaderInfo{width, height, frames, 0, nullptr};
  return ERR_NONE;
}

}  // namespace

ErrorCode anim_reader_open(const char* file, const char* loaders, const char* adapter, int deinterlace,
                           int load_transparency, AnimReader** out, AnimReaderInfo* info)
{
  *out = nullptr;
  AnimReaderInfo found{};
  auto* r = static_cast<AnimReader*>(mem_alloc(sizeof(AnimReader), 1));
  if (!r) return ERR_MEM;
  if (!plugin_anim_open(r, file, loaders, adapter, load_transparency, &found) &&
      loaderlist_match(loaders, "inbuilt", 0)) {
    if (ErrorCode code = open_inbuilt(r, file, adapter, deinterlace, load_transparency, &found)) {
      mem_free(r);
      return code;
    }
  }
  // The native opener ("native" in the list) has no decoder here: it fails too.
  if (!r->kind) {
    mem_free(r);
    set_error_arg_string(file);
    return ERR_OPENANIM2;
  }
  *out = r;
  if (info) *info = found;
  return ERR_NONE;
}

uint32_t* anim_reader_load_frame(AnimReader* r, int index, int load_alpha, int* transparency)
{
  if (transparency) *transparency = 0;
  if (!r || index < 0 || index >= r->frame_count) return nullptr;
  int t = 0;
  uint32_t* pixels = nullptr;
  if (r->kind == ANIMREADER_PLUGIN) {
    if (!r->plugin.load_frame) return nullptr;
    AnimPluginFrame frame{};
    frame.load_alpha = load_alpha ? 1 : 0;
    if (r->load_transparency) frame.flags |= ANIMPLUGIN_LOADTRANSPARENCY;
    pixels = r->plugin.load_frame(r->state, index, &frame);
    t = frame.transparency != 0;
  } else if (const AnimReaderOps* ops = ops_of(r->kind)) {
    pixels = ops->load_frame(r->state, index, load_alpha, &t);
  }
  if (pixels && transparency) *transparency = t ? 1 : 0;
  return pixels;
}

void anim_reader_free_frame(AnimReader* r, uint32_t* pixels)
{
  if (!pixels) return;
  if (r && r->kind == ANIMREADER_PLUGIN) {
    // Pixels of a plug-in go back to it; without FreeFrame they are its own.
    if (r->plugin.free_frame) r->plugin.free_frame(pixels);
    return;
  }
  mem_free(pixels);
}

int32_t anim_reader_frame_delay(AnimReader* r, int index)
{
  if (!r || index < 0 || index >= r->frame_count) return 0;
  if (r->kind == ANIMREADER_PLUGIN) return r->plugin.get_frame_delay ? r->plugin.get_frame_delay(r->state, index) : 0;
  const AnimReaderOps* ops = ops_of(r->kind);
  return ops ? ops->frame_delay(r->state, index) : 0;
}

void anim_reader_close(AnimReader* r)
{
  if (!r) return;
  if (r->kind == ANIMREADER_PLUGIN) {
    if (r->plugin.close_anim) r->plugin.close_anim(r->state);
  } else if (const AnimReaderOps* ops = ops_of(r->kind)) {
    ops->close(r->state);
  }
  mem_free(r);
}

int anim_reader_is_anim(const char* file, const char* loaders, const char* adapter)
{
  AnimReader* r = nullptr;
  AnimReaderInfo info{};
  if (anim_reader_open(file, loaders, adapter, DEINTERLACE_DEFAULT, 0, &r, &info) != ERR_NONE) return 0;
  // A GIF of one frame is a picture.
  const int anim = r->kind != ANIMREADER_GIF || info.frame_count > 1;
  anim_reader_close(r);
  return anim;
}

int anim_reader_is_iff(const AnimReader* r) { return r && r->kind == ANIMREADER_IFF ? 1 : 0; }
