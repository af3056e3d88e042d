/*
 * Plays a video file through the platform's video driver and hands its pictures to a display's
 * frame queue. Script-thread calls go down to the driver, while the sink callbacks bring pictures
 * back: lend supplies a locked bitmap, then post queues it or discard frees it. Both directions
 * share the player's display pointer and suspended flag, which decide whether lend accepts a
 * picture. Opening comes before every other operation on a player; start attaches it to a display,
 * and stop or free detaches it.
 */
#include "media/video/native_player.h"

#include <atomic>
#include <new>
#include <string>

#include "base/error_text.h"
#include "core/files/file_handle.h"
#include "core/files/file_native_io.h"
#include "display/display_frame_queue.h"
#include "media/sound/audio_channels.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "platform/audio_channel.h"

struct NativePlayer {
  NativeVideo* video = nullptr;
  std::string file, adapter;
  FileHandle* reading = nullptr;
  // A second handle on the same file, opened by the first grab that asks for it, so grabbing does
  // not share the handle playback reads from.
  FileHandle* grab_reading = nullptr;
  ObjectRef ref{};
  int64_t frame_count = 0;
  // Kept because native_player_resume_display gets no smooth argument and passes this one on.
  int smooth = 0;
  // Atomic, like suspended, because sink callbacks read it off the script thread while start, stop
  // and suspend change it.
  std::atomic<DisplayRecord*> display{nullptr};
  std::atomic<int> suspended{0};
  BitmapLock view{};  // of the one buffer lent at a time
};

namespace {

std::atomic<NativePlayerStateHook> g_state_hook{nullptr};

// ---- The sink: pictures into the display's frame queue -------------------------------

int lend(void* user, NativeVideoFrame* f)
{
  auto* p = static_cast<NativePlayer*>(user);
  // Refused before anything is allocated, so there is nothing to undo.
  if (p->suspended.load() || !p->display.load()) return 0;
  BitmapHandle* b = bitmap_new(f->width, f->height, 0, nullptr);
  if (!b) return 0;
  if (!bitmap_lock(b, 0, &p->view)) {
    bitmap_free(b);
    return 0;
  }
  f->pixels = p->view.pixels;
  f->format = p->view.format;
  // The modulo counts pixels, the driver wants bytes: a modulo of 656 at 4 bytes per pixel gives
  // 2624.
  f->bytes_per_row = p->view.modulo * p->view.bytes_per_pixel;
  // The lock outlives this call; post or discard ends it through p->view and gets the bitmap back
  // from the token.
  f->token = b;
  return 1;
}

void post(void* user, NativeVideoFrame* f)
{
  auto* p = static_cast<NativePlayer*>(user);
  bitmap_unlock(&p->view);
  // The bitmap goes along with the frame, so unlike discard nothing is freed here. The player
  // pointer is the tag under which its frames are later removed.
  display_queue_frame(p->display.load(), p, static_cast<BitmapHandle*>(f->token), f->x, f->y, f->width, f->height,
                      nullptr);
}

void discard(void* user, NativeVideoFrame* f)
{
  auto* p = static_cast<NativePlayer*>(user);
  bitmap_unlock(&p->view);
  bitmap_free(static_cast<BitmapHandle*>(f->token));
}

void withdraw(void* user)
{
  auto* p = static_cast<NativePlayer*>(user);
  display_frame_queue_remove(p->display.load(), p);
}

void ended(void* user)
{
  auto* p = static_cast<NativePlayer*>(user);
  // The state first: the script's OnVideoEnd sees the video ended.
  if (NativePlayerStateHook hook = g_state_hook.load()) hook(p, 4);
  sound_event_post(SOUND_EVENT_VIDEO_END, p->ref, 0, 0, 0, 1);
}

ErrorCode open_reading(const NativePlayer* p, FileHandle** out)
{
  *out = vfs_open(p->file.c_str(), VFS_READ, p->adapter.empty() ? nullptr : p->adapter.c_str());
  if (*out) return ERR_NONE;
  set_error_arg_string(p->file.c_str());
  return ERR_READFILE;
}

ErrorCode open_grab_reading(void* user, NativeSoundIo* io)
{
  auto* p = static_cast<NativePlayer*>(user);
  if (!p->grab_reading) {
    // On failure grab_reading stays null, so the next grab tries to open the file again.
    if (ErrorCode code = open_reading(p, &p->grab_reading)) return code;
  }
  *io = vfs_native_io(p->grab_reading);
  return ERR_NONE;
}

// Frames waiting for a display the video leaves are of no use.
void move_to(NativePlayer* p, DisplayRecord* display)
{
  // The new display is in place before the old queue is emptied, so lend and post already see it.
  // Moving to the same display keeps the frames that wait there.
  DisplayRecord* old = p->display.exchange(display);
  if (old && old != display) display_frame_queue_remove(old, p);
}

}  // namespace

ErrorCode native_player_open(const char* file, const char* adapter, NativePlayer** out, NativePlayerInfo* info)
{
  *out = nullptr;
  auto* p = new (std::nothrow) NativePlayer;
  if (!p) return ERR_MEM;
  // Copying the strings can throw; callers expect an error code instead.
  try {
    p->file = file ? file : "";
    p->adapter = adapter ? adapter : "";
  } catch (...) {
    delete p;
    return ERR_MEM;
  }
  ErrorCode code = open_reading(p, &p->reading);
  NativeVideoInfo v{};
  if (!code) {
    const NativeVideoSource source{vfs_native_io(p->reading), p, open_grab_reading, 0};
    const NativeVideoSink sink{p, lend, post, discard, withdraw, ended};
    code = native_video_open(p->file.c_str(), &source, &sink, &p->video, &v);
  }
  if (code) {
    // Also closes the file when it was opened but the driver then refused it.
    native_player_free(p);
    return code;
  }
  p->frame_count = v.frame_count;
  *info = NativePlayerInfo{v.width, v.height, v.duration_ms, v.seekable, v.frame_count};
  *out = p;
  return ERR_NONE;
}

void native_player_free(NativePlayer* p)
{
  if (!p) return;
  // The driver goes first because its callbacks use the player and its file handles; only then can
  // the queue, the handles and the player itself go.
  native_video_free(p->video);
  move_to(p, nullptr);
  if (p->reading) vfs_close(p->reading);
  if (p->grab_reading) vfs_close(p->grab_reading);
  delete p;
}

ErrorCode native_player_start(NativePlayer* p, ObjectRef video, DisplayRecord* display, int32_t x, int32_t y,
                              int32_t width, int32_t height, int32_t volume, int smooth)
{
  p->ref = video;
  p->smooth = smooth;
  // The flag and the display must be set before the driver starts, or lend would turn away the
  // first pictures.
  p->suspended.store(0);
  move_to(p, display);
  return native_video_start(p->video, x, y, width, height, smooth, volume);
}

void native_player_stop(NativePlayer* p)
{
  // Stopping comes before detaching, so frames posted up to the stop are still taken out of the
  // queue.
  native_video_stop(p->video);
  move_to(p, nullptr);
}

void native_player_pause(NativePlayer* p) { native_video_pause(p->video); }
void native_player_resume(NativePlayer* p) { native_video_resume(p->video); }
void native_player_seek(NativePlayer* p, int32_t ms) { native_video_seek(p->video, ms); }
int32_t native_player_position(NativePlayer* p) { return static_cast<int32_t>(native_video_position(p->video)); }
void native_player_set_volume(NativePlayer* p, int32_t volume) { native_video_set_volume(p->video, volume); }

ErrorCode native_player_set_geometry(NativePlayer* p, DisplayRecord* display, int32_t x, int32_t y, int32_t width,
                                     int32_t height, int smooth)
{
  move_to(p, display);
  p->smooth = smooth;
  return native_video_set_geometry(p->video, x, y, width, height, smooth);
}

void native_player_suspend(NativePlayer* p, int32_t state)
{
  // With the flag up first, lend already refuses new pictures when the queue is emptied. The
  // display stays attached, unlike after a stop.
  p->suspended.store(1);
  if (DisplayRecord* d = p->display.load()) display_frame_queue_remove(d, p);
  if (state == 1) native_video_pause(p->video);
}

void native_player_resume_display(NativePlayer* p, DisplayRecord* display, int32_t state, int32_t x, int32_t y,
                                  int32_t width, int32_t height)
{
  move_to(p, display);
  // Cleared before the geometry call, or lend would refuse the picture that call draws, and a
  // paused video would stay blank.
  p->suspended.store(0);
  native_video_set_geometry(p->video, x, y, width, height, p->smooth);
  if (state == 1) native_video_resume(p->video);
}

void native_player_redraw(NativePlayer* p) { native_video_redraw(p->video); }

ErrorCode native_player_grab_frame(NativePlayer* p, int64_t value, int mode, const uint32_t** pixels, int32_t* width,
                                   int32_t* height, int32_t* modulo)
{
  return native_video_grab_frame(p->video, value, mode, pixels, width, height, modulo);
}

int64_t native_player_frame_count(NativePlayer* p) { return p->frame_count; }

ErrorCode native_player_dump(NativePlayer*) { return ERR_WRONGUSAGE; }

void native_player_set_clock(NativePlayer* p, const NativeVideoClock* clock) { native_video_set_clock(p->video, clock); }

void native_player_set_state_hook(NativePlayerStateHook hook) { g_state_hook.store(hook); }
