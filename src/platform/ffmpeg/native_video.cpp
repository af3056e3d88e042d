// The native video driver over FFmpeg: playing (the threads, the clock, the
// states) and the open. The frame grab is native_video_grab.cpp's.
#include "platform/native_video.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "base/error_text.h"
#include "platform/audio_output.h"
#include "platform/ffmpeg/ffmpeg_input.h"
#include "platform/ffmpeg/native_video_state.h"
#include "platform/ffmpeg/video_decode.h"
#include "platform/video_timing.h"
#include "platform/worker.h"

namespace {

// The demuxer reads ahead until both queues hold a second, or (with a
// consumer still waiting) the soft limit; the hard limit holds in any case.
constexpr size_t kSoftQueueBytes = 16u << 20;
// Both queues count together. The demuxer thread tests this before a read, so the total can pass
// 64 MiB by the one packet that crosses it.
constexpr size_t kHardQueueBytes = 64u << 20;
// The test is "more than", so a queue has enough from its 26th packet on, and then only if its
// known duration agrees.
constexpr size_t kEnoughPackets = 25;
constexpr int kSoundBlockFrames = 2048;
// The longest a waiting picture thread sleeps before it looks at the clock again.
constexpr int64_t kClockPollUs = 10000;

int64_t monotonic_now_us(void*)
{
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

using Hold = std::unique_lock<std::mutex>;

// The pointer is set from the open on: native_video_set_clock falls back to monotonic_now_us when
// it gets no function.
int64_t now_us(const NativeVideo* v) { return v->clock.now_us(v->clock.user); }

// The picture thread ends a run: the caller's thread reads the state under the lock.
VideoRun run_now(NativeVideo* v)
{
  // Takes v->lock, which is not recursive, so no caller may hold it. Callers may hold
  // picture_lock: the order is picture_lock first, then lock.
  Hold hold(v->lock);
  return v->run;
}

// ---- The clock (under v->lock) --------------------------------------------------------

int64_t sound_time_us(const NativeVideo* v, uint64_t frames)
{
  // Multiplying before dividing keeps the fraction of a second: kSoundRate / 2 frames give 500000
  // us, where dividing first would give 0. The base is added because frames count from the last
  // start of the threads, not from media time 0.
  return v->sound_base_us + static_cast<int64_t>(frames * 1000000 / kSoundRate);
}

// The sound has played to its end: the monotonic clock goes on from there.
void sound_played_out_locked(NativeVideo* v)
{
  // Both the audio thread and clock_locked may notice the end. Only the first may set the anchor;
  // a second call would anchor at a later now and throw away the time passed in between.
  if (!v->sound_live) return;
  v->sound_live = false;
  // With a base of 2 s and 3 s of sound the monotonic part starts at 5 s, so the clock doesn't
  // jump at the change.
  v->mono_base_us = sound_time_us(v, static_cast<uint64_t>(std::max<int64_t>(v->sound_end_frames, 0)));
  v->mono_anchor_us = v->free_running ? 0 : now_us(v);
}

// The caller holds v->lock. This is more than a getter: reading the clock may itself switch it
// from the sound to the monotonic part, and finish_playing calls it for that effect.
int64_t clock_locked(NativeVideo* v)
{
  if (v->run != VIDEO_PLAYING) return v->frozen_us;
  if (v->free_running) return v->free_clock_us;
  if (v->sound_live && v->sound_out) {
    const uint64_t played = video_sound_played(v->sound_out);
    // While the end is unknown (-1) the sound keeps the clock, however much has been played.
    if (v->sound_end_frames < 0 || played < static_cast<uint64_t>(v->sound_end_frames)) return sound_time_us(v, played);
    sound_played_out_locked(v);
  }
  // With a base of 5000000, an anchor of 100 and a now of 40100 the clock reads 5040000.
  return v->mono_base_us + (now_us(v) - v->mono_anchor_us);
}

// Where the clock stands when playing goes on: the monotonic part starts
// there now.
void anchor_clock_locked(NativeVideo* v, int64_t at_us)
{
  // All the bases are set whichever clock is in use, so the monotonic part has a valid start even
  // while the sound leads.
  v->mono_base_us = at_us;
  v->mono_anchor_us = v->free_running ? 0 : now_us(v);
  v->free_clock_us = at_us;
}

// ---- Packets ---------------------------------------------------------------------------

bool queue_enough(const PacketQueue& q, const AVStream* st)
{
  // Packets without a duration leave q.duration at 0, and then the count alone decides. Otherwise
  // the sum is rescaled from the stream's time base to microseconds and must exceed one second.
  return q.packets.size() > kEnoughPackets &&
         (q.duration <= 0 || av_rescale_q(q.duration, st->time_base, AV_TIME_BASE_Q) > AV_TIME_BASE);
}

// The caller holds v->lock. The tests go from the hard limit to the soft one, since the hard limit
// must win even when a consumer finds its queue empty.
bool queues_full_locked(const NativeVideo* v)
{
  const size_t total = v->video_queue.bytes + v->audio_queue.bytes;
  if (total > kHardQueueBytes) return true;
  const AVStream* vs = v->format->streams[v->video_index];
  // Without an audio thread the audio queue stays empty, so it must not count as a waiting
  // consumer; the demuxer would otherwise read on to the hard limit each time.
  const bool sound = v->sound_fed;
  const bool audio_enough = !sound || queue_enough(v->audio_queue, v->format->streams[v->audio_index]);
  if (queue_enough(v->video_queue, vs) && audio_enough) return true;
  // A consumer that waits for packets gets them, up to the hard limit.
  return total > kSoftQueueBytes && !v->video_queue.empty() && (!sound || !v->audio_queue.empty());
}

// A packet source over one of the queues the demuxer fills.
int read_queued(NativeVideo* v, PacketQueue* q, AVPacket* out)
{
  // Returns 1 with a packet, 0 at the end of the file and -1 on a stop. A stop wins over packets
  // still queued, while the end is reported only once the queue is drained, so the last packets
  // still get decoded.
  Hold hold(v->lock);
  for (;;) {
    if (v->stopping) return -1;
    if (!q->empty()) {
      q->pop(out);
      // The demuxer may be waiting for just this room.
      v->wake.notify_all();
      return 1;
    }
    if (v->demuxer_ended) return 0;
    v->wake.wait(hold);
  }
}
int read_video_queued(void* user, AVPacket* out)
{
  auto* v = static_cast<NativeVideo*>(user);
  return read_queued(v, &v->video_queue, out);
}
int read_audio_queued(void* user, AVPacket* out)
{
  auto* v = static_cast<NativeVideo*>(user);
  return read_queued(v, &v->audio_queue, out);
}

// While no thread runs the calling thread reads the demuxer itself; the
// sound's packets wait in their queue for the audio thread.
void keep_audio_packet(void* user, AVPacket* packet)
{
  auto* v = static_cast<NativeVideo*>(user);
  // Tests sound_usable and free_running rather than sound_fed, because positioning runs before
  // start_threads sets sound_fed from the same two conditions.
  if (packet->stream_index != v->audio_index || !v->sound_usable || v->free_running) return;
  Hold hold(v->lock);
  v->audio_queue.push(packet);
}
int read_video_direct(void* user, AVPacket* out)
{
  auto* v = static_cast<NativeVideo*>(user);
  // Only valid while the demuxer thread is down: v->format must have a single reader at a time.
  return demuxer_read(v->format, v->video_index, out, keep_audio_packet, v);
}

void demuxer_body(NativeVideo* v)
{
  AVPacket* packet = av_packet_alloc();
  for (;;) {
    {
      Hold hold(v->lock);
      v->wake.wait(hold, [v] { return v->stopping || !queues_full_locked(v); });
      if (v->stopping) break;
    }
    // The read happens outside the lock, so that the consumers can go on taking packets while the
    // file is slow.
    if (!packet || !demuxer_read_any(v->format, packet)) break;
    Hold hold(v->lock);
    if (packet->stream_index == v->video_index) v->video_queue.push(packet);
    else if (packet->stream_index == v->audio_index && v->sound_fed) v->audio_queue.push(packet);
    else av_packet_unref(packet);
    v->wake.notify_all();
  }
  av_packet_free(&packet);
  Hold hold(v->lock);
  // Set on every way out, a failed packet allocation included. Without it read_queued would wait
  // forever on an empty queue.
  v->demuxer_ended = true;
  v->wake.notify_all();
}

// ---- Pictures --------------------------------------------------------------------------

bool geometry_fits(int32_t width, int32_t height)
{
  // The limit is on a picture of 4 bytes a pixel: 23170 x 23170 needs 2147395600 bytes and fits,
  // 23171 x 23171 doesn't. A negative side counts as 0 and fits; post_kept_locked then shows
  // nothing.
  return int64_t{std::max(width, 0)} * int64_t{std::max(height, 0)} * 4 <= INT32_MAX;
}

// Converts the kept picture into a buffer the sink lends and posts it.
void post_kept_locked(NativeVideo* v)
{
  const NativeVideoGeometry& g = v->geometry;
  // The caller holds picture_lock, which guards the geometry, the kept picture and the scaler.
  if (!v->kept.held() || g.width < 1 || g.height < 1) return;
  NativeVideoFrame f{g.x, g.y, g.width, g.height, nullptr, 0, 0, nullptr};
  if (!v->sink.lend || !v->sink.lend(v->sink.user, &f)) return;
  // Once lend has succeeded the buffer must go back to the sink: through post if the conversion
  // worked, through discard if there were no pixels or it failed.
  if (f.pixels && picture_convert(&v->scaler, v->kept.frame, static_cast<uint8_t*>(f.pixels),
                                  display_pixel_format(f.format), f.bytes_per_row, g.width, g.height, g.smooth)) {
    if (v->sink.post) v->sink.post(v->sink.user, &f);
  } else if (v->sink.discard) {
    v->sink.discard(v->sink.user, &f);
  }
}

// Playing pictures wait while paused: one that fell due as the video was
// paused waits for the resume, so that what a pause leaves on screen stays.
bool show_picture(NativeVideo* v, Picture* p, bool when_paused = true)
{
  std::lock_guard<std::mutex> hold(v->picture_lock);
  // The state is read under picture_lock on purpose. native_video_pause sets the state first and
  // then passes through picture_lock, so a picture either is posted before the pause returns or is
  // held back here. On false the caller still owns the picture.
  if (!when_paused && run_now(v) == VIDEO_PAUSED) return false;
  // The picture is kept even if the sink lends no buffer, so that a later redraw can still show
  // it.
  v->kept.take(*p);
  post_kept_locked(v);
  return true;
}

// The next picture: what positioning decoded ahead, then the decoder's.
bool next_picture(NativeVideo* v, Picture* p)
{
  // ahead_at is the next slot to show, and 2 means that none is left. An empty slot ends the run
  // too: with only ahead[0] filled, the second call goes on to the decoder.
  if (v->ahead_at < 2 && v->ahead[v->ahead_at].held()) {
    p->take(v->ahead[v->ahead_at++]);
    return true;
  }
  v->ahead_at = 2;
  return picture_decoder_next(&v->pictures, PacketSource{v, read_video_queued}, p);
}

// Waits until the picture is due: PACE_SHOW or PACE_LATE with the clock
// then in *now_us, or -1 on a stop.
int wait_until_due(NativeVideo* v, const Picture& p, int64_t last_out_us, int64_t* now_us)
{
  Hold hold(v->lock);
  for (;;) {
    if (v->stopping) return -1;
    if (v->free_running) {
      *now_us = p.time_us;
      return PACE_SHOW;
    }
    // No timeout is needed here, since both resume and stop_threads notify wake.
    if (v->run != VIDEO_PLAYING) {
      v->wake.wait(hold);
      continue;
    }
    *now_us = clock_locked(v);
    // The clock is read afresh on each round, because a pause, a resume or the end of the sound
    // may have changed it during the sleep.
    PaceDecision d = video_pace(*now_us, p.time_us, v->pictures.frame_us, last_out_us);
    if (d.action != PACE_WAIT) return d.action;
    // A wait of 33000 us is slept in steps of at most 10000, since the sound's clock need not run
    // at the speed of the system's.
    v->wake.wait_for(hold, std::chrono::microseconds(std::min(d.wait_us, kClockPollUs)));
  }
}

// After the last picture: waits for the sound to play out, then the end.
void finish_playing(NativeVideo* v, int64_t pictures_end_us)
{
  {
    Hold hold(v->lock);
    for (;;) {
      if (v->stopping) return;
      // A pause during the tail of the sound keeps the thread here; the end is declared only while
      // playing.
      if (v->run == VIDEO_PLAYING) {
        clock_locked(v);  // notices the sound's end
        if (!v->sound_live) break;
      }
      v->wake.wait_for(hold, std::chrono::microseconds(kClockPollUs));
    }
    int64_t end_us = pictures_end_us;
    // The longer of the two decides, capped at the announced duration: pictures to 9.9 s and sound
    // to 10.2 s in a 10 s video end at 10 s.
    if (v->sound_end_frames >= 0) end_us = std::max(end_us, sound_time_us(v, uint64_t(v->sound_end_frames)));
    v->frozen_us = std::min(end_us, v->duration_us);
    v->run = VIDEO_ENDED;
    v->ended_at_end = true;
  }
  // Called on the picture thread with v->lock released, so the sink may ask for the position. It
  // must not stop, start or free the video from here: stop_threads would join the very thread it
  // runs on.
  if (v->sink.end) v->sink.end(v->sink.user);
}

void picture_body(NativeVideo* v)
{
  Picture current, following;
  if (!current.frame || !following.frame) {
    finish_playing(v, 0);  // out of memory: at least the end comes
    return;
  }
  int64_t last_out_us;
  {
    Hold hold(v->lock);
    // Pacing needs a time of last output before the first picture; the clock at the start stands
    // in for it.
    last_out_us = clock_locked(v);
  }
  int64_t pictures_end_us = 0;
  bool have = next_picture(v, &current);
  while (have) {
    int64_t now_us = 0;
    int action = wait_until_due(v, current, last_out_us, &now_us);
    if (action < 0) return;
    // A late picture is dropped only if another one follows. The last picture is therefore shown
    // however late it is.
    if (action == PACE_LATE && next_picture(v, &following)) {
      current.take(following);  // dropped: one that follows is there
      continue;
    }
    const int64_t time_us = current.time_us;
    const int64_t length_us =
        current.frame->pkt_duration > 0 ? stream_time_us(v->pictures.stream, 0, current.frame->pkt_duration) : 0;
    // On a pause the same picture goes round again, and wait_until_due holds it until the resume.
    if (!show_picture(v, &current, false)) continue;
    last_out_us = now_us;
    if (v->free_running) {
      Hold hold(v->lock);
      v->free_clock_us = time_us;
    }
    // The last picture stays for its own length, or for one frame time if it has none: one at
    // 9960000 us lasting 40000 us puts the end at 10000000.
    pictures_end_us = time_us + (length_us > 0 ? length_us : v->pictures.frame_us);
    have = next_picture(v, &current);
  }
  if (v->free_running) {
    Hold hold(v->lock);
    v->free_clock_us = pictures_end_us;
  }
  // A stop during decoding can end the loop as well; finish_playing then sees stopping and returns
  // without reporting an end.
  finish_playing(v, pictures_end_us);
}

// ---- Sound -----------------------------------------------------------------------------

int read_sound(void* engine, void* buffer, int bytes, WorkerThread*)
{
  auto* v = static_cast<NativeVideo*>(engine);
  // Decoded without the lock held, because read_audio_queued takes it itself.
  const int real = sound_decoder_read(&v->sound, PacketSource{v, read_audio_queued}, static_cast<uint8_t*>(buffer),
                                      bytes);
  if (real < 0) return -1;
  Hold hold(v->lock);
  // The first short block fixes the end: with 4096 frames written and data for 100 more, it is
  // 4196. Blocks after it leave the end alone but still count in full as written.
  if (real < bytes && v->sound_end_frames < 0) v->sound_end_frames = v->sound_written_frames + real / kSoundFrameBytes;
  v->sound_written_frames += bytes / kSoundFrameBytes;
  return 0;
}

void audio_body(WorkerThread* w)
{
  auto* v = static_cast<NativeVideo*>(w->data);
  worker_thread_make_stop_event(w);
  // A half is 43 ms of sound: a refill that comes later than that repeats the old one.
  thread_set_time_critical();
  VideoSoundFormat format{v, 2, kSoundRate, kSoundBlockFrames, 64, read_sound};
  {
    Hold hold(v->lock);
    format.volume = v->volume;
  }
  VideoSoundOutput* out = video_sound_create(&format, w);
  if (!out) {
    worker_thread_exit(w, 1);
    return;
  }
  {
    Hold hold(v->lock);
    // From here on the clock, pause, resume and volume reach the output through v->sound_out, each
    // under the lock.
    v->sound_out = out;
  }
  worker_thread_signal_ready(w);
  while (video_sound_step(w, out) == 0) {
    Hold hold(v->lock);
    if (v->sound_end_frames >= 0 && video_sound_played(out) >= uint64_t(v->sound_end_frames)) {
      // Played out: the voice leaves the mixer, the clock goes on without it.
      sound_played_out_locked(v);
      break;
    }
  }
  {
    Hold hold(v->lock);
    // Withdrawn under the lock before the free, so that no other thread can still be using the
    // output when it goes.
    v->sound_out = nullptr;
  }
  video_sound_free(out);
  worker_thread_exit(w, 0);
}

// ---- Threads ---------------------------------------------------------------------------

void stop_threads(NativeVideo* v)
{
  // Runs on the caller's thread without v->lock, since the threads need that lock to see the stop.
  // It leaves v->run alone: each caller sets the state that follows.
  if (!v->threads_up) return;
  {
    Hold hold(v->lock);
    v->stopping = true;
    v->wake.notify_all();
  }
  worker_thread_stop(v->audio_thread);
  v->audio_thread = nullptr;
  // The joinable tests matter when start_threads failed halfway and one or both threads never
  // began.
  if (v->demuxer.joinable()) v->demuxer.join();
  if (v->picture_thread.joinable()) v->picture_thread.join();
  Hold hold(v->lock);
  v->threads_up = false;
  v->video_queue.clear();
  v->audio_queue.clear();
  v->sound_live = v->sound_fed = false;
}

// Seeks and decodes up to target; the pictures wait in ahead.
void position_at(NativeVideo* v, int64_t target_us)
{
  // The threads must be down: this reads the demuxer and uses the decoders directly. A file just
  // opened already stands at its start, so playing from 0 needs no seek.
  if (!(v->fresh && target_us == 0)) demuxer_seek(v->format, v->origin_us, target_us);
  v->fresh = false;
  picture_decoder_flush(&v->pictures);
  if (v->sound_usable) sound_decoder_flush(&v->sound, target_us);
  {
    Hold hold(v->lock);
    // Must come before the decoding below, which fills the audio queue again with the sound that
    // belongs to the new position.
    v->video_queue.clear();
    v->audio_queue.clear();
  }
  picture_decoder_seek(&v->pictures, PacketSource{v, read_video_direct}, target_us, &v->ahead[0], &v->ahead[1]);
  v->ahead_at = 0;
  v->start_from_us = target_us;
  v->positioned = true;
}

ErrorCode start_threads(NativeVideo* v)
{
  // No lock is needed for these: no thread of the driver is running yet.
  v->stopping = false;
  v->demuxer_ended = false;
  v->sound_end_frames = -1;
  v->sound_written_frames = 0;
  v->sound_fed = v->sound_usable && !v->free_running;
  if (v->sound_fed) {
    v->audio_thread = worker_thread_start("video-audio", audio_body, v);
    // No device: the video plays silent.
    if (!v->audio_thread) {
      Hold hold(v->lock);
      v->sound_fed = false;
      // Nobody would take these packets, and they would go on counting towards the queue limits.
      v->audio_queue.clear();
    }
  }
  {
    Hold hold(v->lock);
    v->sound_live = v->audio_thread != nullptr;
    v->sound_base_us = v->start_from_us;
    anchor_clock_locked(v, v->start_from_us);
  }
  // Set before the threads are created, so that the stop_threads in the handler doesn't return
  // early but cleans up what did start.
  v->threads_up = true;
  // The picture thread uses up the pictures in ahead, so a later start has to position again.
  v->positioned = false;
  try {
    v->demuxer = std::thread(demuxer_body, v);
    v->picture_thread = std::thread(picture_body, v);
  } catch (...) {
    stop_threads(v);
    return ERR_THREAD;
  }
  return ERR_NONE;
}

// The picture positioning decoded for the position goes out at once.
void show_ahead_now(NativeVideo* v)
{
  if (v->ahead_at >= 2 || !v->ahead[v->ahead_at].held()) return;
  // Advancing ahead_at keeps the resume from showing this picture twice. when_paused stays true,
  // so the picture goes out although the video is paused.
  show_picture(v, &v->ahead[v->ahead_at++]);
}

ErrorCode load_failure(NativeVideo* v)
{
  // The name belongs to v, so it has to be handed over before the free.
  set_error_arg_string(v->name.c_str());
  native_video_free(v);
  return ERR_LOADVIDEO;
}

ErrorCode setup_failure(NativeVideo* v, int step)
{
  native_video_free(v);
  set_error_arg_index(step);
  return ERR_DIRECTSHOW;
}

}  // namespace

// ---- Opening ---------------------------------------------------------------------------

ErrorCode native_video_open(const char* name, const NativeVideoSource* source, const NativeVideoSink* sink,
                            NativeVideo** out, NativeVideoInfo* info)
{
  *out = nullptr;
  auto* v = new (std::nothrow) NativeVideo;
  if (!v) return ERR_MEM;
  try {
    v->name = name ? name : "";
  } catch (...) {
    delete v;
    return ERR_MEM;
  }
  v->source = *source;
  if (sink) v->sink = *sink;
  v->clock = NativeVideoClock{nullptr, monotonic_now_us};
  // Each Picture brings its own frame; a null one means that its allocation failed.
  if (!v->kept.frame || !v->ahead[0].frame || !v->ahead[1].frame) return setup_failure(v, FFMPEG_STEP_PACKET);

  int opened = ffmpeg_input_open(&v->input, &source->io, nullptr);
  // A file that can't be recognised is reported by name, a step that failed by its number.
  // picture_decoder_open below follows the same split with negative and positive results.
  if (opened == FFMPEG_INPUT_UNKNOWN) return load_failure(v);
  if (opened != FFMPEG_INPUT_OK) return setup_failure(v, opened);
  v->format = v->input.format;
  v->video_index = av_find_best_stream(v->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (v->video_index < 0) return load_failure(v);
  const AVStream* st = v->format->streams[v->video_index];
  const int32_t width = st->codecpar->width, height = st->codecpar->height;
  if (width < 1 || height < 1 || !geometry_fits(width, height)) return load_failure(v);
  v->origin_us = v->format->start_time != AV_NOPTS_VALUE ? v->format->start_time : 0;
  int step = picture_decoder_open(&v->pictures, st, v->origin_us, source->decoder_threads);
  if (step < 0) return load_failure(v);
  if (step > 0) return setup_failure(v, step);

  // Lengths the file doesn't state stay 0, and video_timing works with what is left.
  VideoLengths lengths{};
  if (v->format->duration != AV_NOPTS_VALUE) lengths.container_us = v->format->duration;
  if (st->duration != AV_NOPTS_VALUE) lengths.stream_us = av_rescale_q(st->duration, st->time_base, AV_TIME_BASE_Q);
  lengths.rate_num = st->avg_frame_rate.num;
  lengths.rate_den = st->avg_frame_rate.den;
  lengths.nb_frames = st->nb_frames;
  const VideoTiming timing = video_timing(lengths);
  if (timing.duration_ms <= 0) return load_failure(v);
  // From units of 100 ns to microseconds: 100000000 becomes 10000000, that is 10 s.
  v->duration_us = timing.duration_100ns / 10;

  // Naming the video stream as related makes FFmpeg prefer sound from the same program.
  const int audio = av_find_best_stream(v->format, AVMEDIA_TYPE_AUDIO, -1, v->video_index, nullptr, 0);
  // Sound that can't be decoded doesn't fail the open. audio_index then stays -1, and the loop
  // below discards that stream too.
  if (audio >= 0 && sound_decoder_open(&v->sound, v->format->streams[audio], v->origin_us) == 0) {
    v->audio_index = audio;
    v->sound_usable = true;
  }
  // The demuxer need not hand over what nothing plays.
  for (unsigned i = 0; i < v->format->nb_streams; i++)
    if (static_cast<int>(i) != v->video_index && static_cast<int>(i) != v->audio_index)
      v->format->streams[i]->discard = AVDISCARD_ALL;

  *info = NativeVideoInfo{width, height, timing.duration_ms, timing.time_per_frame, timing.frame_count, 1,
                          v->sound_usable ? 1 : 0};
  v->info = *info;
  *out = v;
  return ERR_NONE;
}

void native_video_free(NativeVideo* v)
{
  if (!v) return;
  // The threads go first because they use everything released below; the input goes after the
  // decoders set up from its streams.
  stop_threads(v);
  native_video_grab_free(v);
  sws_freeContext(v->scaler);
  sound_decoder_close(&v->sound);
  picture_decoder_close(&v->pictures);
  ffmpeg_input_close(&v->input);
  delete v;
}

void native_video_set_clock(NativeVideo* v, const NativeVideoClock* clock)
{
  // The running threads read free_running without the lock, so the clock can change only between
  // runs.
  if (v->threads_up) return;
  // A null clock means the system's clock. A clock without a function means free running: pictures
  // go out without waiting, and there is no sound.
  v->free_running = clock && !clock->now_us;
  v->clock = clock && clock->now_us ? *clock : NativeVideoClock{nullptr, monotonic_now_us};
}

// ---- Playing ---------------------------------------------------------------------------

ErrorCode native_video_start(NativeVideo* v, int32_t x, int32_t y, int32_t width, int32_t height, int smooth,
                             int volume)
{
  if (!geometry_fits(width, height)) return ERR_MEM;
  native_video_set_volume(v, volume);
  const VideoRun run = run_now(v);
  // A start while already playing or paused only moves the picture and sets the volume; a paused
  // video stays paused.
  if (run == VIDEO_PLAYING || run == VIDEO_PAUSED) return native_video_set_geometry(v, x, y, width, height, smooth);
  {
    std::lock_guard<std::mutex> hold(v->picture_lock);
    v->geometry = NativeVideoGeometry{x, y, width, height, smooth};
  }
  if (run == VIDEO_ENDED) {
    // The threads of an ended run have still to be joined, even if they have finished. The join
    // also makes it valid to read ended_at_end, which the picture thread writes.
    stop_threads(v);
    if (v->ended_at_end) {
      v->start_from_us = 0;
      v->positioned = false;
    }
  }
  if (!v->positioned) position_at(v, v->start_from_us);
  {
    Hold hold(v->lock);
    // Must precede start_threads: the picture thread would otherwise read the frozen clock and
    // sleep in wait_until_due with nobody to wake it.
    v->run = VIDEO_PLAYING;
    v->ended_at_end = false;
  }
  ErrorCode code = start_threads(v);
  if (code) native_video_stop(v);
  return code;
}

void native_video_stop(NativeVideo* v)
{
  stop_threads(v);
  {
    Hold hold(v->lock);
    v->run = VIDEO_STOPPED;
    v->frozen_us = 0;
  }
  v->ended_at_end = false;
  v->start_from_us = 0;
  v->positioned = false;
  v->ahead[0].clear();
  v->ahead[1].clear();
  std::lock_guard<std::mutex> hold(v->picture_lock);
  if (v->sink.withdraw) v->sink.withdraw(v->sink.user);
}

void native_video_pause(NativeVideo* v)
{
  Hold hold(v->lock);
  if (v->run != VIDEO_PLAYING) return;
  // The sound stops before the clock is read, so that the frozen position is the place where it
  // was halted.
  if (v->sound_out) video_sound_pause(v->sound_out, 1);
  // Has to come before the change of state, since clock_locked returns the old frozen_us once the
  // run is no longer playing.
  v->frozen_us = clock_locked(v);
  v->run = VIDEO_PAUSED;
  v->wake.notify_all();
  // show_picture takes picture_lock and then lock. Holding lock while taking picture_lock here
  // could deadlock with it.
  hold.unlock();
  // A picture on its way out when the pause came is posted before we return.
  std::lock_guard<std::mutex> barrier(v->picture_lock);
}

void native_video_resume(NativeVideo* v)
{
  if (run_now(v) != VIDEO_PAUSED) return;
  // A seek while paused leaves the threads down, with the pictures waiting in ahead; start_threads
  // goes on from start_from_us.
  if (!v->threads_up) {
    {
      Hold hold(v->lock);
      v->run = VIDEO_PLAYING;
    }
    if (start_threads(v)) native_video_stop(v);
    return;
  }
  Hold hold(v->lock);
  // The time spent paused doesn't count: a pause at 3 s that lasts a minute resumes at 3 s.
  anchor_clock_locked(v, v->frozen_us);
  v->run = VIDEO_PLAYING;
  if (v->sound_out) video_sound_pause(v->sound_out, 0);
  v->wake.notify_all();
}

void native_video_seek(NativeVideo* v, int64_t ms)
{
  const int64_t target_us = std::max<int64_t>(ms, 0) * 1000;
  const VideoRun run = run_now(v);
  if (run == VIDEO_STOPPED) {
    // While stopped a seek is only remembered; the decoding waits for the next start.
    v->start_from_us = target_us;
    v->positioned = false;
    return;
  }
  stop_threads(v);
  position_at(v, target_us);
  if (run == VIDEO_PLAYING) {
    if (start_threads(v)) native_video_stop(v);
    return;
  }
  // Paused or ended: the state stays, but a start after an ended video now plays from the target
  // instead of from 0.
  v->ended_at_end = false;
  {
    Hold hold(v->lock);
    v->frozen_us = target_us;
  }
  show_ahead_now(v);
}

int64_t native_video_position(NativeVideo* v)
{
  Hold hold(v->lock);
  // While stopped this is the remembered seek target, which the clamp limits to the duration.
  const int64_t us = v->run == VIDEO_STOPPED ? v->start_from_us : clock_locked(v);
  return std::clamp<int64_t>(us, 0, v->duration_us) / 1000;
}

void native_video_set_volume(NativeVideo* v, int volume)
{
  Hold hold(v->lock);
  // Kept even without an output: audio_body picks it up when it creates one.
  v->volume = std::clamp(volume, 0, 64);
  if (v->sound_out) video_sound_set_volume(v->sound_out, v->volume);
}

ErrorCode native_video_set_geometry(NativeVideo* v, int32_t x, int32_t y, int32_t width, int32_t height, int smooth)
{
  if (!geometry_fits(width, height)) return ERR_MEM;
  std::lock_guard<std::mutex> hold(v->picture_lock);
  v->geometry = NativeVideoGeometry{x, y, width, height, smooth};
  if (v->sink.withdraw) v->sink.withdraw(v->sink.user);
  const VideoRun run = run_now(v);
  // While playing, the next picture lands in the new place by itself. Paused or ended none will
  // come, so the kept one is posted again.
  if (run == VIDEO_PAUSED || run == VIDEO_ENDED) post_kept_locked(v);
  return ERR_NONE;
}

void native_video_redraw(NativeVideo* v)
{
  std::lock_guard<std::mutex> hold(v->picture_lock);
  post_kept_locked(v);
}
