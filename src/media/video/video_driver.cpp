/*
 * Routes each video operation to one of two players, the installed engine or the native player.
 * Opening tries the engine first and falls back to the native player if the loader list allows it;
 * the kind stored then decides where later calls go. The engine is reached through a table of
 * functions shared by all videos, so it must be installed before an engine video is opened and
 * stay installed while one is in use. Arguments that only the engine understands are dropped for
 * native videos.
 */
#include "media/video/video_driver.h"

#include <new>

#include "base/error_text.h"
#include "media/video/native_player.h"
#include "media/video/video_engine.h"

namespace {

// Null, or the address of g_engine_copy. The caller's table is copied, so it need not outlive
// video_engine_install.
const VideoEngineOps* g_engine = nullptr;
VideoEngineOps g_engine_copy{};

// The state pointer is untyped, so these casts are right only after viddrv_is_native has told
// which player it holds.
NativePlayer* native(const VideoDriver* d) { return static_cast<NativePlayer*>(d->state); }
VideoEngine* engine(const VideoDriver* d) { return static_cast<VideoEngine*>(d->state); }

}  // namespace

void video_engine_install(const VideoEngineOps* ops)
{
  if (ops) g_engine_copy = *ops;
  g_engine = ops ? &g_engine_copy : nullptr;
}

const VideoEngineOps* video_engine_ops() { return g_engine; }

ErrorCode viddrv_open(const char* file, const char* loaders, const char* adapter, VideoDriver** out,
                      VideoOpenInfo* info)
{
  *out = nullptr;
  *info = VideoOpenInfo{};
  auto* d = new (std::nothrow) VideoDriver{};
  if (!d) return ERR_MEM;
  // Stands when no engine is installed. An installed engine overwrites it with its own error, and
  // that one is returned if the list refuses "native".
  ErrorCode code = ERR_LOADVIDEO;
  if (g_engine) {
    VideoEngine* e = nullptr;
    // The engine gets d before its state and kind are filled in, which happens only after success.
    code = g_engine->open(file, loaders, adapter, d, &e, info);
    if (!code) {
      d->state = e;
      // The decoder is null for the built-in one, so a null kind still means an engine video.
      d->kind = info->decoder;
      *out = d;
      return ERR_NONE;
    }
  } else {
    set_error_arg_string(file);
  }
  if (!loaderlist_match(loaders, "native", 0)) {
    delete d;
    return code;
  }
  NativePlayer* p = nullptr;
  NativePlayerInfo n{};
  // An empty adapter string becomes null, meaning none. A failed open has already freed its
  // player, so only d is left to delete, and its error replaces the engine's.
  code = native_player_open(file, adapter && *adapter ? adapter : nullptr, &p, &n);
  if (code) {
    delete d;
    return code;
  }
  d->state = p;
  d->kind = LOADER_NATIVE;
  *info = VideoOpenInfo{n.width, n.height, n.duration_ms, n.seekable, LOADER_NATIVE};
  *out = d;
  return ERR_NONE;
}

bool viddrv_probe(const char* file, const char* loaders, const char* adapter)
{
  VideoDriver* d = nullptr;
  VideoOpenInfo info{};
  // This is a complete open, with the same fallback to the native player. A failure leaves d null
  // and nothing to free.
  if (viddrv_open(file, loaders, adapter, &d, &info)) return false;
  viddrv_free(d);
  return true;
}

void viddrv_free(VideoDriver* d)
{
  if (!d) return;
  if (viddrv_is_native(d))
    native_player_free(native(d));
  else if (g_engine)
    g_engine->free(engine(d));
  delete d;
}

ErrorCode viddrv_start(VideoDriver* d, VmState* s, ObjectRef video, DisplayRecord* display, int32_t x, int32_t y,
                       int32_t width, int32_t height, int32_t volume, int32_t smooth, int32_t channel, void* layer)
{
  // The channel and the layer stop here: the native player draws straight into the display and has
  // no use for either.
  if (viddrv_is_native(d)) return native_player_start(native(d), video, display, x, y, width, height, volume, smooth);
  return g_engine->start(engine(d), s, video, display, x, y, width, height, volume, smooth, channel, layer);
}

void viddrv_stop(VideoDriver* d, DisplayRecord* display, int forget_layer)
{
  if (viddrv_is_native(d))
    native_player_stop(native(d));
  else
    g_engine->stop(engine(d), display, forget_layer);
}

ErrorCode viddrv_pause(VideoDriver* d)
{
  if (!viddrv_is_native(d)) return g_engine->pause(engine(d));
  // The native call reports nothing, so pausing such a video counts as a success; resume and seek
  // do the same.
  native_player_pause(native(d));
  return ERR_NONE;
}

ErrorCode viddrv_resume(VideoDriver* d)
{
  if (!viddrv_is_native(d)) return g_engine->resume(engine(d));
  native_player_resume(native(d));
  return ERR_NONE;
}

ErrorCode viddrv_seek(VideoDriver* d, int32_t ms)
{
  if (!viddrv_is_native(d)) return g_engine->seek(engine(d), ms);
  native_player_seek(native(d), ms);
  return ERR_NONE;
}

void viddrv_set_volume(VideoDriver* d, int32_t volume, int32_t channel)
{
  if (viddrv_is_native(d))
    native_player_set_volume(native(d), volume);
  else
    g_engine->set_volume(engine(d), volume, channel);
}

ErrorCode viddrv_set_geometry(VideoDriver* d, DisplayRecord* display, int32_t x, int32_t y, int32_t width,
                              int32_t height, int32_t smooth)
{
  if (viddrv_is_native(d)) return native_player_set_geometry(native(d), display, x, y, width, height, smooth);
  return g_engine->set_geometry(engine(d), display, x, y, width, height, smooth);
}

ErrorCode viddrv_grab_frame(VideoDriver* d, int64_t value, int mode, int decode_count, int keep_position,
                            VideoFrameGrab* out)
{
  *out = VideoFrameGrab{};
  if (viddrv_is_native(d))
    return native_player_grab_frame(native(d), value, mode, &out->pixels, &out->width, &out->height, &out->modulo);
  return g_engine->grab_frame(engine(d), value, mode, decode_count, keep_position, &out->pixels, &out->width,
                              &out->height, &out->modulo);
}

int32_t viddrv_position_ms(VideoDriver* d)
{
  return viddrv_is_native(d) ? native_player_position(native(d)) : g_engine->position(engine(d));
}

int64_t viddrv_frame_count(VideoDriver* d)
{
  return viddrv_is_native(d) ? native_player_frame_count(native(d)) : g_engine->frame_count(engine(d));
}

const char* viddrv_format_name(VideoDriver* d)
{
  // The name scripts have always been told for the system's player.
  return viddrv_is_native(d) ? "DirectShow movie" : g_engine->format_name(engine(d));
}

ErrorCode viddrv_dump(VideoDriver* d, VmState* s, DisplayRecord* display, int32_t x, int32_t y, const char* base_name,
                      int format, const char* extension)
{
  if (viddrv_is_native(d)) return native_player_dump(native(d));
  return g_engine->dump(engine(d), s, display, x, y, base_name, format, extension);
}

void viddrv_set_layer(VideoDriver* d, void* layer)
{
  // No layer is recorded for a native video, so the call does nothing there.
  if (!viddrv_is_native(d)) g_engine->set_layer(engine(d), layer);
}

void viddrv_set_sprite_entry(VideoDriver* d, SpriteListEntry* entry)
{
  if (!viddrv_is_native(d)) g_engine->set_sprite_entry(engine(d), entry);
}

void viddrv_suspend(VideoDriver* d, int32_t state)
{
  // The native player needs the state to know whether to pause. videos_suspend_for_display
  // therefore reads it before storing VIDEO_SUSPENDED.
  if (viddrv_is_native(d))
    native_player_suspend(native(d), state);
  else
    g_engine->set_suspended(engine(d), 1);
}

void viddrv_resume_display(VideoDriver* d, DisplayRecord* display, int32_t state, int32_t x, int32_t y,
                           int32_t width, int32_t height)
{
  // The state is the one saved at the suspension: 1 makes a native video play on, 2 leaves it
  // paused. The engine is only told that the suspension is over.
  if (viddrv_is_native(d))
    native_player_resume_display(native(d), display, state, x, y, width, height);
  else
    g_engine->set_suspended(engine(d), 0);
}

void viddrv_redraw(VideoDriver* d)
{
  if (viddrv_is_native(d))
    native_player_redraw(native(d));
  else
    g_engine->redraw(engine(d));
}
