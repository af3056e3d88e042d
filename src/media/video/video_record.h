// The video object: one VideoRecord per VIDEO (ObjectType 50) a script
// opens, its states, the list of every record and the lock that guards the
// list's links, and the lookup every video command starts with.
//
// The script thread owns every field but the state, which a driver's
// threads also set (video_set_state_by_driver) under the list lock. The
// script thread walks the list without the lock; other threads walk it only
// under it, and the script thread changes its links only under it.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/error_codes.h"
#include "core/objects/object_registry.h"

struct VmState;
struct VideoDriver;
struct DisplayRecord;
struct BitmapHandle;
struct SpriteListEntry;

enum VideoState : int32_t {
  VIDEO_STOPPED = 0,
  VIDEO_PLAYING = 1,
  VIDEO_PAUSED = 2,
  VIDEO_SUSPENDED = 3,  // its display's window is closed; saved_state holds what it was
  VIDEO_ENDED = 4,      // the driver reached the end of the stream
};

// Playing, paused and ended videos are stopped, re-geometried, suspended and
// counted as attached to their display; stopped and suspended ones are not.
inline bool video_state_active(int32_t state)
{
  return state == VIDEO_PLAYING || state == VIDEO_PAUSED || state == VIDEO_ENDED;
}

struct VideoRecord {
  ObjectHeader header;     // OBJ_VIDEO; next links video_list
  VideoDriver* driver;     // owned
  BitmapHandle* adapter_frame;  // a display adapter's last frame for the sprite entry; freed at stop
  int32_t x, y;                 // script coordinates, special positions resolved
  int32_t shown_x, shown_y;     // what the display uses (times its scale when it scales videos)
  int32_t source_width, source_height;
  int32_t width, height;        // requested (SetVideoSize); the source size at first
  int32_t shown_width, shown_height;
  int32_t smooth;
  int32_t duration;             // ms, 0 unknown
  std::atomic<int32_t> state;   // VideoState
  int32_t saved_state;          // before a suspension
  DisplayRecord* display;       // started on; NULL while stopped
  int32_t volume;               // 0..64
  int32_t seekable;
  int32_t layer_flag;           // shown by a layer (uselayer, PlayLayer, DisplayVideoFrame)
  int32_t detached;             // invisible to the commands: released while shown, or a private copy
  int32_t locked;               // lookups for modification refuse it
  char* file;                   // whole, as given to OpenVideo (mem_alloc)
  char* adapter;                // the file adapter of the opening, NULL for none
  const void* decoder;          // the plug-in, NULL for the built-in decoder, LOADER_NATIVE
  SpriteListEntry* sprite_entry;  // a display adapter's on-screen sprite-list entry
  int32_t window_x, window_y, window_width, window_height;  // times the display's scale, always
  // A copy made for a player that needs a real file: none here, as the
  // native player reads linked and adapter files in place.
  char* temporary_file;
};

extern ObjectHeader* video_list;
inline VideoRecord* video_first() { return reinterpret_cast<VideoRecord*>(video_list); }
inline VideoRecord* video_next(const VideoRecord* v) { return reinterpret_cast<VideoRecord*>(v->header.next); }

// The re-entrant list lock, made when the library opens (ERR_SEMAPHORE) and
// destroyed by video_free_all. A guard over no lock (the library never
// opened) guards nothing.
ErrorCode video_list_lock_create();
void video_list_lock_destroy();
class VideoListGuard {
 public:
  VideoListGuard();
  ~VideoListGuard();
  VideoListGuard(const VideoListGuard&) = delete;
  VideoListGuard& operator=(const VideoListGuard&) = delete;
};

// With the ObjectLookupFlags: without LOOKUP_ORPHANS a detached record is
// not found; LOOKUP_MODIFY refuses a locked one (ERR_LOCKEDOBJ) and, unless
// LOOKUP_NO_COPY, first gives the layers that show it a private copy.
// ERR_FINDVIDEO (the id stored) or ERR_FINDARRAY when none.
ErrorCode video_find(VmState* s, ObjectRef ref, VideoRecord** out, int flags);

// Some layer of some picture shows the video.
bool video_shown_by_layer(const VideoRecord* v);

// Opens a record for file (the status lines unless quiet): the driver, the
// sizes, state stopped, volume 64, appended under the lock. An automatic
// request (a handle marker in *ref) gets the record's address as handle,
// written back. viddrv_open's errors; ERR_MEM.
ErrorCode video_open_record(VmState* s, ObjectRef* ref, const char* file, const char* loaders, const char* adapter,
                            int detached, VideoRecord** out);
// A detached copy of the record under an automatic id, opened from the same
// file by the same decoder with the same adapter.
ErrorCode video_private_copy(VmState* s, const VideoRecord* source, VideoRecord** out);
// CloseVideo's work: freed at once when no layer shows it; else the layers
// keep it as a detached record under its own address, and the id is free.
ErrorCode video_release(VmState* s, VideoRecord* v);
// Stops an active video (refreshing its display), unlinks and frees the
// record with its driver and object data.
void video_free_record(VmState* s, VideoRecord* v);
// Frees every detached record that no layer shows any more.
void video_purge_released(VmState* s);

// A driver's own state change (4, ended), naming its state record: the
// engine's VideoEngine or the native player. Any thread.
void video_set_state_by_driver(void* driver_state, int32_t state);

// Shutdown, in this order and far apart: every active video stops (before
// the audio device and the displays close), then every record goes and the
// lock with them.
void videos_stop_all(VmState* s);
void video_free_all(VmState* s);
