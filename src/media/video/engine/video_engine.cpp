// The engine's operations for the driver switch: open, start, stop, pause,
// resume, seek, position and the rest of VideoEngineOps, installed when the
// video library opens.
#include "media/video/engine/video_engine.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>

#include "base/error_text.h"
#include "base/mem.h"
#include "core/events/event_dispatcher.h"
#include "core/files/file_handle.h"
#include "media/sound/audio_adapter.h"
#include "media/sound/audio_channels.h"
#include "media/sound/video_audio.h"
#include "media/video/engine/engine_pictures.h"
#include "media/video/engine/engine_record.h"
#include "media/video/engine/engine_threads.h"
#include "media/video/engine/engine_timing.h"
#include "media/video/video_driver.h"
#include "media/video/video_engine.h"
#include "media/video/video_ops.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "platform/timer.h"
#include "platform/video_frame_wait.h"
#include "platform/worker.h"

namespace {

// Opens a video into a VideoEngine record and drives it from the script thread while the engine's
// threads do the playing. A start resets the shared record and launches the threads last; a stop
// ends them before it frees pictures and packets. Pause and resume talk to the threads through
// atomic flags in the record and wait in 10 ms steps for the answers. A seek goes to the threads
// while the video plays and is carried out here otherwise. The position comes from the master
// clock, which follows the sound when there is any and a clock with an offset when there is none.
// The library reaches these operations through kEngineOps.
double system_now()
{
  TimeValue t{};
  current_time_sec_usec(&t);
  return double(t.seconds) + double(t.microseconds) / 1000000.0;
}

std::atomic<EngineWaitPoll> g_poll{nullptr};

// One 10 ms step of a handshake on the script thread: the system is
// serviced, and a quit ends the wait (the awaited picture may never come).
ErrorCode handshake_step(VideoEngine* e)
{
  sleep_ms(10);
  if (EngineWaitPoll poll = g_poll.load()) return poll(e->vm);
  ErrorCode code = ERR_NONE;
  // A poll that ends the wait without a code of its own becomes ERR_USERABORT, so the caller's
  // loop still stops. An engine without a VmState just sleeps.
  if (e->vm && poll_system_events(e->vm, 0, &code)) return code ? code : ERR_USERABORT;
  return ERR_NONE;
}

// An ended video still counts as started, since its slots stay for redraws and seeks until
// engine_stop; hence the test of all three flags.
bool is_playing(const VideoEngine* e) { return e->started.load() && !e->paused.load() && !e->ended.load(); }

// These counters feed sound_clock in engine_audio_clock. Values left from an earlier position
// would put the clock at the old place.
void reset_sound(VideoEngine* e)
{
  e->audio_time.store(0);
  e->audio_read.store(0);
  e->audio_fill.store(0);
}

// ---- Open and free -----------------------------------------------------------------------------

// Opens through the decoder table when given, else through the decoders
// the loader list admits.
ErrorCode open_engine(const VideoDecoderOps* ops, const char* file, const char* loaders, const char* adapter,
                      VideoDriver* driver, VideoEngine** out, VideoOpenInfo* info)
{
  *out = nullptr;
  auto* e = new (std::nothrow) VideoEngine;
  if (!e) return ERR_MEM;
  VideoFormat f{};
  // -2 means the decoder did not fill in a size. It becomes -1 below, or the measured file size
  // when the decoder seeks by bytes.
  f.file_size = -2;
  f.adapter = adapter && *adapter ? adapter : nullptr;
  // The decoder gets f to write to, adapter included, so the caller's adapter is kept apart for
  // the vfs_open below.
  const VideoFormat preset = f;
  bool opened = ops ? video_decoder_open_with(ops, file, &f, &e->decoder)
                    : video_decoder_open(file, loaders, &f, &e->decoder);
  // Sides below 1 and pictures past 2^31 - 1 bytes are no video to play.
  const uint64_t picture = (uint64_t(std::max(f.width, 0)) + 64) * uint64_t(std::max(f.height, 0)) * 4;
  // The size counts 64 extra pixels per row: 1920 x 1080 gives (1920 + 64) * 1080 * 4 = 8570880
  // bytes. The decoder did open here, so it is closed before the common failure path, which just
  // deletes the record.
  if (opened && (f.width < 1 || f.height < 1 || picture > INT32_MAX)) {
    vdec_close(&e->decoder);
    opened = false;
  }
  if (!opened) {
    delete e;
    set_error_arg_string(file);
    return ERR_LOADVIDEO;
  }
  e->driver = driver;
  e->width = f.width;
  e->height = f.height;
  e->duration_ms = std::max(f.duration_ms, 0);
  e->sample_rate = f.sample_rate;
  e->channels = f.channels;
  // Sound that cannot be timed (a rate below 1) or laid out is dropped.
  if (e->channels && (e->sample_rate < 1 || (e->channels != 1 && e->channels != 2))) e->channels = 0;
  e->no_audio = e->channels == 0;
  e->seek_by_bytes = f.seek_by_bytes;
  e->byte_rate = f.byte_rate;
  e->argb_output = f.argb_output;
  e->seekable = (f.flags & VIDEOFORMAT_SEEKABLE) ? 1 : 0;
  e->frame_duration = std::isfinite(f.frame_duration) ? f.frame_duration : 0;
  e->file_size = f.file_size;
  if (e->file_size == -2) {
    e->file_size = -1;
    if (e->seek_by_bytes) {
      if (FileHandle* h = vfs_open(file, VFS_READ, preset.adapter)) {
        e->file_size = vfs_size(h);
        vfs_close(h);
      }
    }
  }
  ErrorCode code = ERR_NONE;
  // From here on a failure leaves a half-built record, so cleanup goes through
  // video_engine_destroy, which skips a missing lock or event and closes the decoder.
  if (!(e->picture_lock = create_lock())) code = ERR_SEMAPHORE;
  else if (!(e->refresh_ack = create_auto_event())) code = ERR_SIGNAL;
  else if (e->argb_output && !(e->argb_buffer = static_cast<uint32_t*>(mem_alloc(size_t(picture), 1)))) code = ERR_MEM;
  else if (!(e->audio_buffer = static_cast<uint8_t*>(mem_alloc(ENGINE_AUDIO_BYTES, 1)))) code = ERR_MEM;
  if (code) {
    video_engine_destroy(e);
    return code;
  }
  *info = VideoOpenInfo{e->width, e->height, e->duration_ms, e->seekable, e->decoder.plugin};
  *out = e;
  return ERR_NONE;
}

ErrorCode engine_open(const char* file, const char* loaders, const char* adapter, VideoDriver* driver,
                      VideoEngine** out, VideoOpenInfo* info)
{
  return open_engine(nullptr, file, loaders, adapter, driver, out, info);
}

// ---- Start and stop ----------------------------------------------------------------------------

void engine_stop(VideoEngine* e, DisplayRecord*, int forget_layer);

// The order matters: size check and sound device, then the decoder's position, then the sound
// channel and queues, then the playback state, and last the threads, which work on all of it. From
// the channel reservation on, a failure is undone by engine_stop.
ErrorCode engine_start(VideoEngine* e, VmState* s, ObjectRef video, DisplayRecord* display, int32_t x, int32_t y,
                       int32_t width, int32_t height, int32_t volume, int32_t smooth, int32_t channel, void* layer)
{
  e->x = x;
  e->y = y;
  e->shown_width = width;
  e->shown_height = height;
  e->vm = s;
  e->smooth.store(smooth);
  e->layer.store(layer);
  if ((uint64_t(std::max(width, 0)) + 64) * uint64_t(std::max(height, 0)) * 4 > INT32_MAX || width < 1 || height < 1)
    return ERR_MEM;
  if (!e->no_audio)
    if (ErrorCode code = audio_open(s)) return code;
  video_engine_audio_ready(e, display);
  // A seek made while stopped left its position here. It is used once: -1 marks it as taken, so it
  // does not affect a later start.
  if (e->start_position >= 0) {
    vdec_rewind(&e->decoder);
    reset_sound(e);
    const uint32_t target = seek_target(e->start_position, e->seek_by_bytes, false, e->file_size, e->duration_ms, -1,
                                        0, e->byte_rate);
    e->start_position = -1;
    if (vdec_seek(&e->decoder, target, e->seek_by_bytes)) return ERR_SEEKRANGE;
  } else if (e->rewind_before_start) {
    vdec_rewind(&e->decoder);
  }
  e->rewind_before_start = 0;
  e->display.store(display);
  e->video = video;
  // Playback moves the decoder, so the count of grabbed pictures no longer tells where it stands.
  // The next grab has to rewind first.
  e->grab_rewind = 1;
  e->started.store(1);
  ErrorCode code = ERR_NONE;
  if (!e->no_audio) {
    reset_sound(e);
    e->block_frames = audio_adapter_installed() && audio_adapter()->audiovalue1 > 0 ? audio_adapter()->audiovalue1 : 2048;
    // Two bytes per channel and frame: a stereo block of 2048 frames is 2048 * 4 = 8192 bytes.
    e->bytes_per_frame = e->channels == 2 ? 4 : 2;
    e->volume = volume;
    e->channel = channel;
    e->audio_request = VideoAudioRequest{e, video, channel, e->channels, e->sample_rate, volume, e->block_frames};
    code = video_audio_reserve(s, &e->audio_request);
    // Read back even after an error, so that engine_stop checks the channel the reservation left
    // in the request.
    e->channel = e->audio_request.channel;
  }
  if (!code) code = packet_queue_init(&e->video_queue);
  if (!code && !e->no_audio) code = packet_queue_init(&e->audio_queue);
  if (code) {
    engine_stop(e, display, 0);
    return code;
  }
  e->video_clock_decoder.store(0);
  e->queued = e->read_index = e->write_index = 0;
  e->byte_position.store(-1);
  e->last_picture_time = -10000;
  e->frozen_clock.store(0);
  e->last_delay = 0;
  e->skip_ratio.store(1.0);
  e->skip_counter = 0;
  // frame_timer and clock_offset share one reading. With a reading of 5000.0 the offset is
  // -5000.0, and half a second later engine_video_clock gives 5000.5 - 5000.0 = 0.5 s.
  e->frame_timer = engine_now(e);
  // The video clock starts at 0, not at the platform clock's reading.
  e->clock_offset.store(-e->frame_timer);
  e->paused.store(0);
  e->pause_requested.store(0);
  e->seek_request.store(0);
  e->seek_target.store(0);
  e->end_of_stream.store(0);
  e->ended.store(0);
  e->end_position.store(0);
  e->shown_slot.store(0);
  e->paused_seek = 0;
  e->stopped_position = 0;
  e->audio_consumed = 1;
  e->audio_node = nullptr;
  e->audio_handed.store(0);
  e->refresh_waits.store(0);
  e->pictures_shown.store(0);
  e->video_seek_state.store(0);
  e->audio_seek_state.store(0);
  e->suspended = 0;
  // The slots take their size from shown_width and shown_height and must exist before the threads
  // run.
  if ((code = pictures_alloc(e, 2)) || (code = engine_threads_start(e))) {
    engine_stop(e, display, 0);
    return code;
  }
  return ERR_NONE;
}

int32_t engine_position(VideoEngine* e);

void engine_stop(VideoEngine* e, DisplayRecord*, int forget_layer)
{
  // Taken while started is still set, because engine_position needs the clocks. Once stopped, it
  // returns this stored value.
  e->stopped_position = e->started.load() ? engine_position(e) : e->stopped_position;
  engine_threads_stop(e);
  if (!e->no_audio && e->channel >= 0) {
    // The channel may have gone to another sound since the start. The table lock keeps the owner
    // from changing between the test and the clearing.
    ChannelTableLock hold;
    if (AudioChannel* c = channel_at(e->channel))
      if (channel_record(c)->video_engine == e) channel_clear(c);
  }
  pictures_free(e);
  mem_free(e->end_snapshot);
  e->end_snapshot = nullptr;
  e->end_width = 0;
  // Finds the queue through e->display, so it has to run before that is cleared below.
  engine_frames_remove(e);
  packet_queue_flush(&e->video_queue, &e->decoder);
  packet_queue_flush(&e->audio_queue, &e->decoder);
  // Lets the next start play from the beginning unless a seek stores a position first.
  vdec_rewind(&e->decoder);
  if (forget_layer) e->layer.store(nullptr);
  e->display.store(nullptr);
  e->started.store(0);
  e->paused.store(0);
  e->ended.store(0);
}

// ---- Pause, resume, seek, position -----------------------------------------------------------

ErrorCode engine_pause(VideoEngine* e)
{
  // The buffer is made on the first pause and kept for later ones: 640 x 480 takes (640 + 64) *
  // 480 = 337920 pixels. Without memory the video plays on and the call still returns ERR_NONE.
  if (!e->pause_snapshot) {
    e->pause_capacity = (size_t(e->width) + 64) * size_t(e->height);
    if (!(e->pause_snapshot = static_cast<uint32_t*>(mem_alloc(e->pause_capacity * 4, 1)))) {
      e->pause_capacity = 0;
      return ERR_NONE;
    }
  }
  // The answers are cleared before the request goes up. In the other order a quick answer could be
  // wiped, and the wait below would not end.
  e->server_ack.store(0);
  e->refresh_ack_flag.store(0);
  e->decoder_ack.store(0);
  e->paused_seek = 0;
  e->pause_requested.store(1);
  while (!(e->server_ack.load() && e->refresh_ack_flag.load() && e->decoder_ack.load()))
    if (ErrorCode code = handshake_step(e)) return code;
  engine_frames_remove(e);
  return ERR_NONE;
}

// The clock goes on from its frozen value. With offset -100, frozen at 5.0 and now at 112, a
// running clock would read 12, so 7 s of pause are added to frame_timer. The offset becomes 5 -
// 112 = -107, and 112 - 107 gives 5.0 again. frame_timer comes first because it needs the old
// offset.
ErrorCode engine_resume(VideoEngine* e)
{
  const double now = engine_now(e);
  e->frame_timer += (now + e->clock_offset.load()) - e->frozen_clock.load();
  e->clock_offset.store(e->frozen_clock.load() - now);
  e->paused_seek = 0;
  // Raised before paused drops, so a thread that sees the pause end finds both this request and
  // the new offset.
  e->resume_pending.store(1);
  e->paused.store(0);
  while (e->resume_pending.load())
    if (ErrorCode code = handshake_step(e)) return code;
  return ERR_NONE;
}

// Reads packets until one decodes into a picture, written straight into
// the slot when it has the source size. The packet to free, NULL when none.
void* decode_one_picture(VideoEngine* e, PictureSlot* slot)
{
  for (;;) {
    VideoPacket p{};
    if (vdec_next_packet(&e->decoder, &p) != 0) return nullptr;
    if (p.audio) {
      vdec_free_packet(&e->decoder, p.packet);
      continue;
    }
    VideoFrameInfo info{};
    // Decoding into the slot is right only when no scaling follows. Otherwise argb_buffer is
    // offered, and picture_convert scales from the planes.
    const bool direct = e->width == e->shown_width && e->height == e->shown_height && slot->pixels;
    e->planes[0] = reinterpret_cast<uint8_t*>(direct ? slot->pixels : e->argb_buffer);
    e->planes[1] = e->planes[2] = nullptr;
    info.planes = e->planes;
    info.strides = e->strides;
    // The packet stays alive for the caller, which frees it after converting and drawing. A packet
    // that gives no picture is freed below and the next one is read.
    if (vdec_decode_video(&e->decoder, p.packet, &info) == 0) return p.packet;
    vdec_free_packet(&e->decoder, p.packet);
  }
}

// Each queue is flushed before its null packet goes in, or the flush would take the marker away
// too. end_of_stream is cleared because a seek back from the end leaves more to read.
void drop_read_ahead(VideoEngine* e)
{
  if (!e->no_audio) {
    packet_queue_flush(&e->audio_queue, &e->decoder);
    packet_queue_put(&e->audio_queue, nullptr, 0, 0);
  }
  packet_queue_flush(&e->video_queue, &e->decoder);
  packet_queue_put(&e->video_queue, nullptr, 0, 0);
  e->end_of_stream.store(0);
}

// There are three cases. Stopped without a layer, the position is just kept for the next start.
// While playing, the target goes to the threads. Otherwise (paused, ended, or stopped with a
// layer) the decoder is moved here and one picture is decoded and drawn at once.
ErrorCode engine_seek(VideoEngine* e, int32_t ms)
{
  void* layer = e->layer.load();
  const bool started = e->started.load();
  if (!started && !layer) {
    e->start_position = e->stopped_position = ms;
    return ERR_NONE;
  }
  const bool layer_only = !started;
  DisplayRecord* layer_display = nullptr;
  if (layer_only) {
    layer_display = display_of_video_layer(layer);
    if (!layer_display) return ERR_INTERNAL;
    e->shown_width = e->width;
    e->shown_height = e->height;
    if (ErrorCode code = pictures_alloc(e, 1)) return code;
    e->shown_slot.store(0);
  }
  if (is_playing(e)) {
    // An earlier seek has to finish first: the seek states are back at 0 and refresh_waits, zeroed
    // by that seek, has reached 10. At the end of the stream there is no such wait.
    while (!((e->video_seek_state.load() == 0 && (e->no_audio || e->audio_seek_state.load() == 0) &&
              e->refresh_waits.load() >= 10) ||
             e->end_of_stream.load()))
      if (ErrorCode code = handshake_step(e)) return code;
  }
  const uint32_t target = seek_target(ms, e->seek_by_bytes, e->end_of_stream.load() != 0, e->file_size,
                                      e->duration_ms, e->byte_position.load(), engine_master_clock(e), e->byte_rate);
  e->seek_target.store(target);
  if (is_playing(e)) {
    // seek_request goes up last, so whoever takes it finds the target and the seek states already
    // set.
    e->refresh_waits.store(0);
    e->video_seek_state.store(1);
    if (!e->no_audio) e->audio_seek_state.store(1);
    e->seek_request.store(1);
  } else {
    vdec_seek(&e->decoder, target, e->seek_by_bytes);
    vdec_flush_video(&e->decoder);
    if (!e->no_audio) vdec_flush_audio(&e->decoder);
    PictureSlot* slot = &e->slots[e->shown_slot.load()];
    ErrorCode code = ERR_NONE;
    // When no further picture decodes, the old one stays on screen and the new position is
    // recorded all the same.
    if (void* packet = decode_one_picture(e, slot)) {
      picture_convert(slot, e, false);
      {
        std::lock_guard<std::mutex> hold(e->draw_lock);
        DisplayRecord* d = layer_only ? layer_display : e->display.load();
        video_engine_draw_picture(d, slot, e, false);
      }
      if (e->paused.load()) {
        // video_engine_set_geometry refills the slots from this snapshot, so it must hold the new
        // picture.
        snapshot_from_slot(e, slot);
      } else if (e->ended.load()) {
        mem_free(e->end_snapshot);
        e->end_snapshot = frame_copy(e, &e->end_stride);
        if (e->end_snapshot) {
          e->end_width = e->width;
          e->end_height = e->height;
        } else {
          // Width 0 tells video_engine_set_geometry that there is nothing to rescale.
          e->end_width = 0;
          code = ERR_MEM;
        }
      }
      vdec_free_packet(&e->decoder, packet);
    }
    if (layer_only) pictures_free(e);
    if (code) return code;
    // What the paused threads read ahead lies before the new position: they
    // start over from flush markers when the video resumes.
    if (e->paused.load()) drop_read_ahead(e);
    if (e->paused.load()) {
      // The clock still stands at the old place, so engine_position reports ms until a resume
      // clears this.
      e->paused_seek = 1;
      e->paused_seek_position = ms;
    } else {
      // A frame layer's video reports the position it shows and will play from.
      if (layer_only)
        e->stopped_position = ms;
      else
        e->end_position.store(ms);
      e->start_position = ms;
    }
  }
  // Frames queued earlier show the old place. With a layer and no playback, though, the queued
  // frame is the picture just drawn and has to stay.
  if (is_playing(e) || !layer) engine_frames_remove(e);
  e->rewind_before_start = 0;
  return ERR_NONE;
}

int32_t engine_position(VideoEngine* e)
{
  if (!e->started.load()) return e->stopped_position;
  if (e->paused.load() && e->paused_seek) return e->paused_seek_position;
  if (e->ended.load()) return e->end_position.load();
  // Seconds become milliseconds, 2.5 giving 2500. The clamp works in double because converting an
  // out-of-range double to int32_t is undefined.
  return int32_t(std::clamp(engine_master_clock(e) * 1000, double(INT32_MIN), double(INT32_MAX)));
}

// ---- The rest of the table ----------------------------------------------------------------------

void engine_free(VideoEngine* e) { video_engine_destroy(e); }

void engine_set_volume(VideoEngine* e, int32_t volume, int32_t channel)
{
  e->volume = volume;
  if (!e->no_audio) video_audio_set_volume(e, volume, channel);
}

int64_t engine_frame_count(VideoEngine* e) { return vdec_frame_count(&e->decoder); }
const char* engine_format_name(VideoEngine* e) { return vdec_format_name(&e->decoder); }
void engine_set_layer(VideoEngine* e, void* layer) { e->layer.store(layer); }
void engine_set_sprite_entry(VideoEngine* e, SpriteListEntry* entry) { e->sprite_entry.store(entry); }

void engine_set_suspended(VideoEngine* e, int suspended)
{
  {
    // A draw made under this lock finishes first, and later ones return at once. Frames are
    // removed after that, so such a draw cannot queue another behind the removal.
    std::lock_guard<std::mutex> hold(e->draw_lock);
    e->suspended = suspended;
  }
  if (suspended) engine_frames_remove(e);
}

void engine_redraw(VideoEngine* e)
{
  if (!e->started.load() || e->layer.load() || !e->slot_count) return;
  std::lock_guard<std::mutex> hold(e->draw_lock);
  video_engine_draw_picture(e->display.load(), &e->slots[e->shown_slot.load()], e, false);
}

// Filled by position, in the member order of VideoEngineOps. engine_pause and engine_resume have
// the same type, so swapping them would still compile.
const VideoEngineOps kEngineOps = {
    engine_open,         engine_free,        engine_start,          engine_stop,
    engine_pause,        engine_resume,      engine_seek,           engine_position,
    engine_set_volume,   video_engine_set_geometry, video_engine_grab_frame, engine_frame_count,
    engine_format_name,  video_engine_dump,  engine_set_layer,      engine_set_sprite_entry,
    engine_set_suspended, engine_redraw,
};

}  // namespace

// e->now replaces the system clock when set. frame_timer, clock_offset and frozen_clock are
// compared with each other, so they must come from the same source.
double engine_now(const VideoEngine* e) { return e->now ? e->now() : system_now(); }

double engine_video_clock(const VideoEngine* e)
{
  return e->paused.load() ? e->frozen_clock.load() : engine_now(e) + e->clock_offset.load();
}

double engine_audio_clock(const VideoEngine* e)
{
  VideoAudioFeed* feed = e->feed.load();
  // Bytes become frames: 8192 stereo bytes / 4 = 2048. The floor of 1 avoids a division by zero
  // while bytes_per_frame is 0. Without a feed, all that was handed over counts as played.
  const uint64_t handed = e->audio_handed.load() / uint64_t(std::max(e->bytes_per_frame, 1));
  const uint64_t played = feed ? video_audio_frames_played(feed) : handed;
  return sound_clock(e->audio_time.load(), e->audio_fill.load(), e->audio_read.load(), e->sample_rate, e->channels,
                     handed, played);
}

double engine_master_clock(const VideoEngine* e) { return e->no_audio ? engine_video_clock(e) : engine_audio_clock(e); }

// The caller owns the copy and releases it with mem_free. The stride is written on success only.
uint32_t* frame_copy(VideoEngine* e, int32_t* stride)
{
  auto* copy = static_cast<uint32_t*>(mem_alloc((size_t(e->width) + 64) * size_t(e->height) * 4, 1));
  if (copy) *stride = picture_snapshot(e, copy);
  return copy;
}

// Null is accepted. engine_stop ends the threads first; the queues then give up their packets
// while the decoder they need is still open, and only after that is it closed.
void video_engine_destroy(VideoEngine* e)
{
  if (!e) return;
  if (e->started.load()) engine_stop(e, nullptr, 1);
  packet_queue_destroy(&e->video_queue, &e->decoder);
  packet_queue_destroy(&e->audio_queue, &e->decoder);
  if (e->picture_lock) destroy_lock(e->picture_lock);
  vdec_close(&e->decoder);
  pictures_free(e);
  for (void* p : {static_cast<void*>(e->argb_buffer), static_cast<void*>(e->pause_snapshot),
                  static_cast<void*>(e->end_snapshot), static_cast<void*>(e->grab_buffer),
                  static_cast<void*>(e->yuv_scratch), static_cast<void*>(e->audio_buffer)})
    mem_free(p);
  scale_tables_free(&e->tables);
  if (e->refresh_ack) close_event_handle(e->refresh_ack);
  delete e;
}

void video_engine_set_wait_poll(EngineWaitPoll poll) { g_poll.store(poll); }

ErrorCode video_engine_open_with(const VideoDecoderOps* ops, const char* file, VideoEngine** out, VideoOpenInfo* info)
{
  return open_engine(ops, file, nullptr, nullptr, nullptr, out, info);
}

const VideoEngineOps* video_engine_table() { return &kEngineOps; }
