/*
 * Runs the threads that play a video: packets go from the decoder thread through two queues to the
 * video server, which fills picture slots for the refresh thread, and to the audio server, whose
 * output asks for sound through video_engine_read_audio. After a seek a packet without a payload
 * passes through each queue and tells its server to start over. A pause is a flag that the threads
 * answer with acknowledgements of their own. Where geometry_lock and picture_lock are both needed,
 * geometry_lock is taken first, and the refresh thread lets go of picture_lock before it takes
 * draw_lock.
 */
#include "media/video/engine/engine_threads.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "base/mem.h"
#include "media/sound/audio_channels.h"
#include "media/sound/video_audio.h"
#include "media/video/engine/engine_pictures.h"
#include "media/video/engine/engine_record.h"
#include "media/video/engine/engine_timing.h"
#include "media/video/video_record.h"
#include "platform/audio_channel.h"
#include "platform/thread.h"
#include "platform/video_frame_wait.h"
#include "platform/worker.h"

namespace {

// Bytes waiting in a queue above which the decoder thread stops reading ahead. Either queue stops
// the reading of both, and since the test comes before the read, a queue can go over its limit by
// a packet.
constexpr int32_t kAudioQueueLimit = 81920;
constexpr int32_t kVideoQueueLimit = 1310720;

// 10 ms, or less when the thread is asked to stop: true then.
bool nap(WorkerThread* w, int ms = 10) { return video_frame_wait(video_frame_wait_open(), ms, w->stop_event, w) == 1; }

void free_node(VideoEngine* e, EnginePacketNode* n)
{
  if (!n) return;
  vdec_free_packet(&e->decoder, n->packet);
  mem_free(n);
}

// ---- Decoder thread ------------------------------------------------------------------------

void decoder_body(WorkerThread* w)
{
  auto* e = static_cast<VideoEngine*>(w->data);
  worker_thread_make_stop_event(w);
  worker_thread_signal_ready(w);
  const bool sound = !e->no_audio;
  while (!worker_thread_should_stop(w)) {
    if (e->seek_request.load() && !e->paused.load()) {
      vdec_seek(&e->decoder, e->seek_target.load(), e->seek_by_bytes);  // a failure goes unnoticed
      // The old packets go first, then the marker goes in ahead of the new ones, so each server
      // resets before it meets a packet from the new position.
      if (sound) {
        packet_queue_flush(&e->audio_queue, &e->decoder);
        packet_queue_put(&e->audio_queue, nullptr, 0, 0);
      }
      packet_queue_flush(&e->video_queue, &e->decoder);
      packet_queue_put(&e->video_queue, nullptr, 0, 0);
      // While the request stands, the refresh thread does not take the emptied queues for the end
      // of the video.
      e->seek_request.store(0);
      e->end_of_stream.store(0);
    }
    const bool eos = e->end_of_stream.load(), paused = e->paused.load();
    if ((sound && packet_queue_bytes(&e->audio_queue) > kAudioQueueLimit) ||
        packet_queue_bytes(&e->video_queue) > kVideoQueueLimit || eos || paused) {
      if (eos) {
        packet_queue_set_end(&e->video_queue);
        if (sound) packet_queue_set_end(&e->audio_queue);
      }
      packet_queue_signal(&e->video_queue);
      if (sound) packet_queue_signal(&e->audio_queue);
      // The acknowledgement is given between two decoder calls, so this thread is not reading a
      // packet when it appears.
      if (paused) e->decoder_ack.store(1);
      if (nap(w)) break;
      continue;
    }
    VideoPacket p{};
    const int r = vdec_next_packet(&e->decoder, &p);
    if (r >= 0) {
      EnginePacketQueue* q = p.audio ? &e->audio_queue : &e->video_queue;
      // A nonzero result means the queue did not take the packet, so it is still this thread's to
      // free.
      if ((p.audio && !sound) || packet_queue_put(q, p.packet, std::max(p.size, 0), p.time))
        vdec_free_packet(&e->decoder, p.packet);
    } else if (r == -1) {
      // The thread stays alive at the end of the stream, since a later seek clears the flag and
      // reading goes on.
      e->end_of_stream.store(1);
    }
  }
  worker_thread_exit(w, 0);
}

// ---- Video server ----------------------------------------------------------------------------

// A pause asked while no picture comes: the shown picture is the snapshot.
void acknowledge_idle_pause(VideoEngine* e)
{
  if (!e->pause_requested.load()) return;
  // The snapshot comes before the flags, so it is complete once paused is seen.
  if (e->slot_count) snapshot_from_slot(e, &e->slots[e->shown_slot.load()]);
  e->pause_requested.store(0);
  e->paused.store(1);
}

// Waits for a free picture slot; false when the thread was asked to stop
// meanwhile. Only this thread fills slots, so one stays free after it.
bool wait_for_free_slot(VideoEngine* e, WorkerThread* w)
{
  LockHold hold(e->picture_lock);
  // Two full slots mean the server is ahead, so the ratio falls by 5 percent, to 0.95 at the
  // lowest: 1.05 becomes 0.9975. The refresh thread raises it when pictures come late.
  if (e->queued == 2 && !e->drawing.load()) e->skip_ratio.store(std::max(0.95, e->skip_ratio.load() * 0.95));
  while (e->queued == 2)
    if (worker_thread_wait_event(e->picture_event, e->picture_lock, w) < 0) return false;
  return true;
}

// Into the free slot, under the geometry lock.
void queue_picture(VideoEngine* e, double time, const VideoFrameInfo& info)
{
  // This slot is not counted in queued yet, so the refresh thread leaves it alone and it can be
  // filled without picture_lock.
  PictureSlot* slot = &e->slots[e->write_index];
  picture_convert(slot, e, true);
  // The pause takes hold at this picture: it is kept at source size when there is a buffer, and
  // still goes into the queue.
  if (e->pause_requested.load()) {
    if (e->pause_snapshot) {
      e->pause_stride = picture_snapshot(e, e->pause_snapshot);
      e->pause_width = e->width;
      e->pause_height = e->height;
    }
    e->pause_requested.store(0);
    e->paused.store(1);
  }
  slot->byte_position = info.byte_position;
  slot->picture_time = time;
  DelayState delays{e->last_picture_time, e->last_delay};
  const bool sound = !e->no_audio;
  const double delay = picture_delay(&delays, time, sound, engine_video_clock(e), sound ? engine_audio_clock(e) : 0);
  e->last_picture_time = delays.last_picture_time;
  e->last_delay = delays.last_delay;
  // Display times are a running sum of delays: a timer at 100.00 and a delay of 0.04 show this
  // picture at 100.04.
  e->frame_timer += delay;
  e->write_index ^= 1;
  {
    LockHold hold(e->picture_lock);
    // Time and count change under one lock, so the refresh thread does not see a counted slot with
    // an old time.
    slot->display_time = e->frame_timer;
    e->queued++;
  }
  // After a seek the state goes from 2, marker met, to 3, picture queued, and the refresh thread
  // sets it to 0 when it reaches a picture. The exchange leaves other states as they are.
  int state = 2;
  e->video_seek_state.compare_exchange_strong(state, 3);
}

// A flush marker: pictures before the seek go, the clocks start over.
bool meet_flush_marker(VideoEngine* e, WorkerThread* w)
{
  vdec_flush_video(&e->decoder);
  {
    // The slots are the geometry's too: a new size replaces them.
    std::lock_guard<std::mutex> geometry(e->geometry_lock);
    LockHold hold(e->picture_lock);
    // A display time of 0 makes the waiting pictures due at once, so the refresh thread empties
    // the slots without waiting for their old times.
    e->slots[0].display_time = e->slots[1].display_time = 0;
    while (e->queued > 0)
      if (worker_thread_wait_event(e->picture_event, e->picture_lock, w) < 0) return false;
  }
  e->byte_position.store(-1);
  e->last_delay = 0;
  e->last_picture_time = -10000;
  e->skip_counter = 0;
  e->video_seek_state.store(2);
  e->skip_ratio.store(1.0);
  // Without this the new pictures would be timed from a sum that belongs to the old position.
  e->frame_timer = engine_now(e);
  return true;
}

void server_body(WorkerThread* w)
{
  auto* e = static_cast<VideoEngine*>(w->data);
  worker_thread_make_stop_event(w);
  PlatformEvent* queue_event = create_auto_event();
  PlatformEvent* picture_event = create_auto_event();
  if (!queue_event || !picture_event) {
    if (queue_event) close_event_handle(queue_event);
    if (picture_event) close_event_handle(picture_event);
    worker_thread_exit(w, 1);
    return;
  }
  {
    // The queue signals through this pointer, so it is set under the queue's lock, and cleared
    // under it again before the event is closed.
    LockHold hold(e->video_queue.lock);
    e->video_queue.wake = queue_event;
  }
  e->picture_event = picture_event;
  worker_thread_signal_ready(w);
  while (!worker_thread_should_stop(w)) {
    if (e->paused.load()) {
      e->server_ack.store(1);
      if (nap(w)) break;
      continue;
    }
    e->resume_pending.store(0);
    EnginePacketNode* n = nullptr;
    e->server_busy.store(0);
    const int got = packet_queue_get(&e->video_queue, w, 10, &n);
    if (got < 0) break;
    if (got > 0) {
      acknowledge_idle_pause(e);
      if (got == 1 && nap(w)) break;
      continue;
    }
    // Until the picture is in a slot, an empty video queue does not mean the video is over; the
    // refresh thread checks this flag for that.
    e->server_busy.store(1);
    if (!n->packet) {
      mem_free(n);
      if (!meet_flush_marker(e, w)) break;
      continue;
    }
    VideoFrameInfo info{};
    e->planes[1] = e->planes[2] = nullptr;
    if (e->argb_output) e->planes[0] = reinterpret_cast<uint8_t*>(e->argb_buffer);
    info.planes = e->planes;
    info.strides = e->strides;
    // Decoding comes before the skip test, so the decoder sees the skipped pictures too and only
    // decoded ones move the skip counter.
    if (vdec_decode_video(&e->decoder, n->packet, &info) != 0 || skip_picture(e->skip_ratio.load(), &e->skip_counter)) {
      free_node(e, n);
      continue;
    }
    // -1 marks a missing time. With neither time the result is 0, which the predicted clock
    // replaces below.
    double time = info.pts != -1 ? info.pts : info.dts != -1 ? info.dts : 0;
    // The slot is awaited before the geometry lock: a size change waits
    // for that lock, and this loop would take it again at once every time.
    if (!wait_for_free_slot(e, w)) {
      free_node(e, n);
      break;
    }
    {
      std::lock_guard<std::mutex> geometry(e->geometry_lock);
      if (time == 0) time = e->video_clock_decoder.load();
      else e->video_clock_decoder.store(time);
      // Predicts the next picture's time: 2.00 with a frame duration of 0.04 and a repeat of 1
      // gives 2.00 + 0.04 * 1.5 = 2.06.
      e->video_clock_decoder.store(e->video_clock_decoder.load() + e->frame_duration * (1 + 0.5 * info.repeat));
      queue_picture(e, time, info);
    }
    free_node(e, n);
  }
  e->server_busy.store(0);
  {
    LockHold hold(e->video_queue.lock);
    e->video_queue.wake = nullptr;
  }
  e->picture_event = nullptr;
  close_event_handle(queue_event);
  close_event_handle(picture_event);
  worker_thread_exit(w, 0);
}

// ---- Refresh thread ----------------------------------------------------------------------------

void end_video(VideoEngine* e)
{
  // Set first, as it makes the audio server stop the sound and keeps the refresh thread from
  // ending the video twice.
  e->ended.store(1);
  e->end_position.store(int32_t(engine_master_clock(e) * 1000));
  // The state first: OnVideoEnd sees the video ended.
  video_set_state_by_driver(e, VIDEO_ENDED);
  sound_event_post(SOUND_EVENT_VIDEO_END, e->video, 0, 0, 0, 1);
}

void refresh_body(WorkerThread* w)
{
  auto* e = static_cast<VideoEngine*>(w->data);
  worker_thread_make_stop_event(w);
  PlatformEvent* wake = create_auto_event();
  if (!wake) {
    worker_thread_exit(w, 1);
    return;
  }
  e->refresh_wake = wake;
  const int token = video_frame_wait_open();
  worker_thread_signal_ready(w);
  double last_draw = engine_now(e);
  while (!worker_thread_should_stop(w)) {
    int wait_ms = 1;
    obtain_lock(e->picture_lock);
    while (e->queued > 0) {
      PictureSlot* slot = &e->slots[e->read_index];
      const double now = engine_now(e);
      if (slot->display_time > now) {
        wait_ms = int((slot->display_time - now) * 1000);
        // Less than 1 ms is left, too short for a wait in whole milliseconds, so the loop reads
        // the clock again until the picture is due.
        if (wait_ms == 0) continue;
        break;
      }
      e->drawing.store(1);
      e->frozen_clock.store(slot->picture_time);
      // Video time minus wall time: picture time 5.0 shown at 1000.0 gives -995.0, and adding the
      // offset to the wall clock gives the video time again.
      e->clock_offset.store(slot->picture_time - now);
      e->byte_position.store(slot->byte_position);
      int shown = 3;
      e->video_seek_state.compare_exchange_strong(shown, 0);
      // When the following picture is due. With no second slot queued, the predicted time is moved
      // to the wall clock: 2.04 + 100.00 - 2.00 = 100.04.
      const double next = e->queued == 2 ? e->slots[e->read_index ^ 1].display_time
                                         : e->video_clock_decoder.load() + slot->display_time - slot->picture_time;
      bool drop = false;
      if (now > next) {
        e->skip_ratio.store(e->skip_ratio.load() * 1.05);
        // A late picture is dropped when another one waits or it is over half a second behind, but
        // not once a second has passed since the last draw, so a slow machine still shows
        // something.
        drop = (e->queued == 2 || now > next + 0.5) && now - last_draw < 1.0;
      }
      if (!drop) {
        last_draw = now;
        // The server writes only the other slot while this one is queued.
        release_lock(e->picture_lock);
        {
          std::lock_guard<std::mutex> hold(e->draw_lock);
          video_engine_draw_picture(e->display.load(), slot, e, true);
        }
        obtain_lock(e->picture_lock);
        e->shown_slot.store(e->read_index);
        e->pictures_shown.fetch_add(1);
      }
      // The slot is given back only after the draw, or the server could overwrite the pixels being
      // drawn. Dropped pictures come through here too.
      e->read_index ^= 1;
      e->queued--;
      set_event_handle(e->picture_event);
      e->drawing.store(0);
    }
    if (e->queued == 0) {
      if (e->end_of_stream.load() && !e->server_busy.load() && packet_queue_empty(&e->video_queue) &&
          (e->no_audio || packet_queue_empty(&e->audio_queue)) && !e->ended.load() && !e->seek_request.load())
        end_video(e);
      // Given only when the server has acknowledged and no picture is queued, so a pause waits for
      // the last pictures to be shown.
      if (e->server_ack.load()) e->refresh_ack_flag.store(1);
      wait_ms = 1;
    }
    release_lock(e->picture_lock);
    const int woke = video_frame_wait(token, wait_ms, wake, w);
    if (e->refresh_waits.load() < 10) e->refresh_waits.fetch_add(1);
    if (woke == 1) break;
    // 2 is the wake event, a request to throw the queued pictures away. The indexes restart
    // together, the server learns that slots are free, and refresh_ack reports it done.
    if (woke == 2) {
      {
        LockHold hold(e->picture_lock);
        e->queued = e->read_index = e->write_index = 0;
        set_event_handle(e->picture_event);
      }
      set_event_handle(e->refresh_ack);
    }
  }
  e->refresh_wake = nullptr;
  close_event_handle(wake);
  worker_thread_exit(w, 0);
}

// ---- Audio server ----------------------------------------------------------------------------

void audio_body(WorkerThread* w)
{
  auto* e = static_cast<VideoEngine*>(w->data);
  worker_thread_make_stop_event(w);
  thread_set_time_critical();
  PlatformEvent* queue_event = create_auto_event();
  VideoAudioFeed* feed = queue_event ? video_audio_feed_create(&e->audio_request, w) : nullptr;
  if (!feed) {
    if (queue_event) close_event_handle(queue_event);
    worker_thread_exit(w, 1);
    return;
  }
  {
    LockHold hold(e->audio_queue.lock);
    e->audio_queue.wake = queue_event;
  }
  e->feed.store(feed);
  worker_thread_signal_ready(w);
  bool stopped = false;
  while (video_audio_feed_step(w, feed) >= 0) {
    // Only the sound stops at the end of the video; the steps go on until the thread itself is
    // asked to stop.
    if (e->ended.load() && !stopped) {
      video_audio_stop(feed);
      stopped = true;
    }
  }
  // A packet may be left half decoded. No step runs any more, so nothing else uses the node.
  free_node(e, e->audio_node);
  e->audio_node = nullptr;
  {
    LockHold hold(e->audio_queue.lock);
    e->audio_queue.wake = nullptr;
  }
  close_event_handle(queue_event);
  e->feed.store(nullptr);
  video_audio_feed_free(feed);
  worker_thread_exit(w, 0);
}

// Decodes sound into the engine's buffer: its bytes, 0 when none is there
// (paused, the queue ended), -1 on a stop.
int decode_audio(VideoEngine* e, WorkerThread* w)
{
  for (;;) {
    if (e->audio_node && !e->audio_consumed) {
      AudioFrameInfo info{reinterpret_cast<int16_t*>(e->audio_buffer), ENGINE_AUDIO_BYTES, 0, e->audio_consumed};
      vdec_decode_audio(&e->decoder, e->audio_node->packet, &info);
      int32_t written = std::clamp(info.written, 0, int32_t(ENGINE_AUDIO_BYTES));
      // Keeps whole sample frames only: 1023 bytes at 4 bytes a frame become 1020.
      written -= written % e->bytes_per_frame;
      // A call that writes nothing and keeps its packet would come back forever.
      e->audio_consumed = info.consumed || !written;
      if (e->audio_consumed) {
        free_node(e, e->audio_node);
        e->audio_node = nullptr;
      }
      if (written > 0) {
        // The clock moves to the end of the decoded sound: 17640 bytes of stereo at 44100 are 0.1
        // seconds.
        e->audio_time.store(e->audio_time.load() + double(written) / (double(e->sample_rate) * e->channels * 2));
        return written;
      }
      continue;
    }
    if (e->paused.load()) return 0;
    EnginePacketNode* n = nullptr;
    const int got = packet_queue_get(&e->audio_queue, w, 10, &n);
    if (got < 0) return -1;
    if (got == 1) return 0;
    if (got == 2) continue;  // looks at the pause again
    if (!n->packet) {
      mem_free(n);
      vdec_flush_audio(&e->decoder);
      e->audio_seek_state.store(2);
      continue;
    }
    e->audio_node = n;
    e->audio_consumed = 0;
    // A packet with a time sets the clock anew; with -1 the sum of decoded sound runs on.
    if (n->time != -1) e->audio_time.store(n->time);
  }
}

}  // namespace

// Fills the whole buffer with sound or silence and returns 0, or gives up with -1 on a stop.
// Decoded bytes that do not fit stay in audio_buffer, between audio_read and audio_fill, for the
// next call.
int video_engine_read_audio(void* engine, void* buffer, int bytes, WorkerThread* thread)
{
  auto* e = static_cast<VideoEngine*>(engine);
  auto* out = static_cast<uint8_t*>(buffer);
  while (bytes > 0) {
    int32_t read = e->audio_read.load(), fill = e->audio_fill.load();
    if (read >= fill) {
      const int n = decode_audio(e, thread);
      if (n < 0) return -1;
      if (n == 0) {
        // Silence keeps the output going and the clock where it is.
        const int block = std::min(bytes, int(ENGINE_AUDIO_BYTES));
        std::memset(out, 0, size_t(block));
        out += block;
        bytes -= block;
        // Silence counts as handed over as well, because the output plays it like sound.
        e->audio_handed.fetch_add(uint64_t(block));
        continue;
      }
      e->audio_read.store(read = 0);
      e->audio_fill.store(fill = n);
    }
    const int take = std::min(bytes, fill - read);
    std::memcpy(out, e->audio_buffer + read, size_t(take));
    out += take;
    bytes -= take;
    e->audio_handed.fetch_add(uint64_t(take));
    e->audio_read.store(read + take);
    // The first bytes copied after a flush marker end the audio side of the seek.
    int seek = 2;
    e->audio_seek_state.compare_exchange_strong(seek, 0);
  }
  return 0;
}

ErrorCode engine_threads_start(VideoEngine* e)
{
  // The servers start first, as they set up the queues' wake events and the picture event that the
  // decoder and refresh threads signal.
  if (!(e->server = worker_thread_start("Pantomime video server", server_body, e))) return ERR_THREAD;
  if (!e->no_audio && !(e->audio_server = worker_thread_start("Pantomime audio server", audio_body, e))) {
    engine_threads_stop(e);
    return ERR_THREAD;
  }
  if (!(e->decoder_thread = worker_thread_start("Pantomime video decoder", decoder_body, e)) ||
      !(e->refresh = worker_thread_start("Pantomime video refresh", refresh_body, e))) {
    engine_threads_stop(e);
    return ERR_THREAD;
  }
  return ERR_NONE;
}

void engine_threads_stop(VideoEngine* e)
{
  // The refresh thread goes first because it signals picture_event, which the video server closes
  // on its way out. Null entries are passed over, so this also cleans up after a start that failed
  // halfway.
  for (WorkerThread** t : {&e->refresh, &e->decoder_thread, &e->server, &e->audio_server}) {
    if (*t) worker_thread_stop(*t);
    *t = nullptr;
  }
}
