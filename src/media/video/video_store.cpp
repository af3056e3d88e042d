// The video list: its lock, lookup, opening, private copies for layers,
// releasing with the layers' detach rule, freeing, the drivers' own state
// changes and shutdown.
#include <mutex>
#include <new>

#include "base/error_text.h"
#include "base/mem.h"
#include "base/text_util.h"
#include "core/error/error.h"
#include "core/objects/object_data.h"
#include "layers/brush_store.h"
#include "layers/layer_use.h"
#include "media/video/video_driver.h"
#include "media/video/video_ops.h"
#include "media/video/video_record.h"

// Keeps every open video on one list, from opening through lookup to freeing. A record is filled
// completely before it is linked, and stopped and unlinked before it is deleted, so a driver
// thread that walks the list under the lock meets only finished records. When a released video is
// still shown by layers, its record stays listed as detached until video_purge_released finds it
// unused or video_free_all empties the list.
ObjectHeader* video_list = nullptr;

namespace {

std::recursive_mutex* g_lock = nullptr;

void record_delete(VmState* s, VideoRecord* v)
{
  viddrv_free(v->driver);
  if (s) objdata_free_all(s, &v->header.data);
  mem_free(v->file);
  mem_free(v->adapter);
  delete v;
}

ErrorCode copy_for_layers(VmState* s, void* record, void** copy)
{
  VideoRecord* c = nullptr;
  ErrorCode code = video_private_copy(s, static_cast<const VideoRecord*>(record), &c);
  *copy = c;
  return code;
}

}  // namespace

ErrorCode video_list_lock_create()
{
  if (!g_lock) g_lock = new (std::nothrow) std::recursive_mutex;
  return g_lock ? ERR_NONE : ERR_SEMAPHORE;
}

void video_list_lock_destroy()
{
  // No guard may be alive here, since deleting a held mutex is undefined. The null afterwards
  // turns later guards into no-ops.
  delete g_lock;
  g_lock = nullptr;
}

VideoListGuard::VideoListGuard()
{
  if (g_lock) g_lock->lock();
}

VideoListGuard::~VideoListGuard()
{
  if (g_lock) g_lock->unlock();
}

ErrorCode video_find(VmState* s, ObjectRef ref, VideoRecord** out, int flags)
{
  for (VideoRecord* v = video_first(); v; v = video_next(v)) {
    if (!object_ref_equal(v->header.ref, ref)) continue;
    if (v->detached && !(flags & LOOKUP_ORPHANS)) continue;
    if (flags & LOOKUP_MODIFY) {
      // Tested before the copying, so a refused command leaves the layers as they were. *out is
      // written only on success.
      if (v->locked) return ERR_LOCKEDOBJ;
      if (!(flags & LOOKUP_NO_COPY)) {
        void* copy = nullptr;
        if (ErrorCode code = layers_copy_on_write(s, OBJ_VIDEO, ref, copy_for_layers, v, &copy)) return code;
      }
    }
    *out = v;
    return ERR_NONE;
  }
  return object_not_found(ref, ERR_FINDVIDEO);
}

ErrorCode video_open_record(VmState*, ObjectRef* ref, const char* file, const char* loaders, const char* adapter,
                            int detached, VideoRecord** out)
{
  if (out) *out = nullptr;
  console_status(message_text(MSG_LOADING_VIDEO), file, 1);
  VideoDriver* driver = nullptr;
  VideoOpenInfo info{};
  if (ErrorCode code = viddrv_open(file, loaders, adapter, &driver, &info)) return code;
  auto* v = new (std::nothrow) VideoRecord{};
  char* file_copy = text_duplicate(file);
  char* adapter_copy = adapter && *adapter ? text_duplicate(adapter) : nullptr;
  if (!v || !file_copy || (adapter && *adapter && !adapter_copy)) {
    delete v;
    mem_free(file_copy);
    mem_free(adapter_copy);
    viddrv_free(driver);
    return ERR_MEM;
  }
  // Waits until the record exists, because the handle is its address.
  if (is_automatic_request(*ref)) *ref = ObjectRef{0, v};
  // The state needs no line here: the record is zero-initialised and 0 is VIDEO_STOPPED.
  v->header.type = OBJ_VIDEO;
  v->header.ref = *ref;
  v->driver = driver;
  v->source_width = v->width = v->shown_width = info.width;
  v->source_height = v->height = v->shown_height = info.height;
  v->window_width = info.width;
  v->window_height = info.height;
  v->duration = info.duration_ms;
  v->volume = 64;
  v->seekable = info.seekable;
  v->detached = detached ? 1 : 0;
  v->decoder = info.decoder;
  v->file = file_copy;
  v->adapter = adapter_copy;
  {
    VideoListGuard hold;
    object_list_append(&video_list, &v->header);
  }
  print_done();
  if (out) *out = v;
  return ERR_NONE;
}

ErrorCode video_private_copy(VmState* s, const VideoRecord* source, VideoRecord** out)
{
  ObjectRef ref = automatic_ref();
  // Only the opening is repeated. Volume, size and state start afresh, so a source at volume 20
  // yields a copy at 64.
  return video_open_record(s, &ref, source->file, loader_name(source->decoder), source->adapter, 1, out);
}

bool video_shown_by_layer(const VideoRecord* v)
{
  BgPicRecord* picture = nullptr;
  void* layer = nullptr;
  return find_layer_using(OBJ_VIDEO, v->header.ref, nullptr, &picture, &layer) != 0;
}

ErrorCode video_release(VmState* s, VideoRecord* v)
{
  if (!video_shown_by_layer(v)) {
    video_free_record(s, v);
    return ERR_NONE;
  }
  // The layers keep the record under its own address: the id is free again.
  retarget_layers_of(OBJ_VIDEO, v->header.ref, v);
  // Follows the retarget, which finds the layers by the old id. From here the record's id is the
  // one the layers hold, so video_shown_by_layer still finds them.
  v->header.ref = ObjectRef{0, v};
  v->detached = 1;
  return ERR_NONE;
}

void video_free_record(VmState* s, VideoRecord* v)
{
  if (video_state_active(v->state.load())) video_stop_record(s, v, 1, 1);
  {
    VideoListGuard hold;
    object_list_unlink(&video_list, &v->header);
  }
  // Outside the guard's scope, so a driver thread waiting in video_set_state_by_driver can take
  // the lock, find no match and return while the driver is being freed.
  record_delete(s, v);
}

void video_purge_released(VmState* s)
{
  for (VideoRecord* v = video_first(); v;) {
    // Read first, as v may be deleted below.
    VideoRecord* next = video_next(v);
    if (v->detached && !video_shown_by_layer(v)) video_free_record(s, v);
    v = next;
  }
}

void video_set_state_by_driver(void* driver_state, int32_t state)
{
  // Held through the store, so video_free_record cannot unlink and delete the record between the
  // match and the write.
  VideoListGuard hold;
  for (VideoRecord* v = video_first(); v; v = video_next(v)) {
    if (v->driver && v->driver->state == driver_state) {
      v->state.store(state);
      return;
    }
  }
}

void videos_stop_all(VmState* s)
{
  for (VideoRecord* v = video_first(); v; v = video_next(v))
    if (video_state_active(v->state.load())) video_stop_record(s, v, 0, 1);
}

// Takes the head afresh each round, since freeing unlinks it. The lock goes last because each
// round still guards its unlink.
void video_free_all(VmState* s)
{
  while (VideoRecord* v = video_first()) video_free_record(s, v);
  video_list_lock_destroy();
}
