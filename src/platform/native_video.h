// The "native" video driver: any video file the system's decoders know,
// played into the display. It opens no window of its own: each picture is
// converted straight into a buffer the caller lends (at the shown size, in
// the display's pixel format) and handed back to be shown, so drawing and
// layers may cover a video until its next picture. The sound plays on our
// mixer and is the clock the pictures follow.
//
// Threads while a video plays: a demuxer fills bounded packet queues, a
// picture thread decodes, waits for each picture's time and converts it, and
// an audio thread keeps a looping buffer of two halves on the mixer filled.
// Every call below is made on one thread (the script's); the sink is called
// on the picture thread and on the calling thread.
//
// The frame grab has a decoder of its own on a second reading of the file,
// made at the first grab, so grabbing never disturbs playing.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "platform/native_sound.h"

struct NativeVideo;

// The file, as the caller reads it.
struct NativeVideoSource {
  NativeSoundIo io;  // the player's reading; kept until native_video_free
  // A second, independent reading of the same file for the frame grab; 0 or
  // the ErrorCode to report. The caller closes both after native_video_free.
  void* user;
  ErrorCode (*open_second)(void* user, NativeSoundIo* out);
  int32_t decoder_threads;  // 0: as many as the decoder likes
};

// What an open reports.
struct NativeVideoInfo {
  int32_t width, height;    // >= 1
  int32_t duration_ms;      // > 0
  int64_t time_per_frame;   // 100 ns units; 0 without a frame rate
  int64_t frame_count;      // 0 when unknown
  int32_t seekable;         // 1
  int32_t has_sound;        // the file has a sound stream we can decode
};

// A buffer lent for one picture. The driver fills x, y, width and height
// (the shown rectangle) before it asks; the lender fills the rest.
struct NativeVideoFrame {
  int32_t x, y, width, height;
  void* pixels;          // first pixel of the top row
  int32_t format;        // the display's pixel format code, 0..13
  int32_t bytes_per_row;
  void* token;           // the lender's
};

// Where pictures go. Calls come on the picture thread and on the thread that
// calls the driver, one at a time (the driver holds its picture lock around
// them): they may not call the driver back.
struct NativeVideoSink {
  void* user;
  // Fills the frame's buffer; 0 when the picture is not to be shown now
  // (suspended, out of memory).
  int (*lend)(void* user, NativeVideoFrame* frame);
  // The picture is in the buffer: show it (the buffer belongs to the lender again).
  void (*post)(void* user, NativeVideoFrame* frame);
  // The buffer comes back unused (the conversion failed).
  void (*discard)(void* user, NativeVideoFrame* frame);
  // Pictures posted but not shown yet are of no use any more (the geometry
  // changed): drop them.
  void (*withdraw)(void* user);
  // The video played to its end (its last picture is due and its sound
  // played out): once per run, on the picture thread. Stopping the video
  // waits for this thread, so the call must not wait for the stopping one.
  void (*end)(void* user);
};

// The monotonic clock the pictures follow when there is no sound (or once
// it played out), as a seam for tests and benchmarks.
struct NativeVideoClock {
  void* user;
  // Microseconds of a clock that never goes back. NULL: free running, every
  // picture goes out as soon as it is decoded and the sound is left out.
  int64_t (*now_us)(void* user);
};

// Opens the file. name is used in messages only and taken whole.
// ERR_LOADVIDEO (with the name) when the data hold no video stream the
// decoders know, a side below 1 or a picture over 2^31 - 1 bytes, or no
// duration; ERR_DIRECTSHOW (with our set-up step) when memory ran out on the
// way; ERR_MEM. A sound stream that cannot be decoded only leaves the video
// silent. Nested opens are refused (a playlist reaches no other file).
ErrorCode native_video_open(const char* name, const NativeVideoSource* source, const NativeVideoSink* sink,
                            NativeVideo** out, NativeVideoInfo* info);
// Stops and frees everything, the grab's decoder and pixels too.
void native_video_free(NativeVideo* video);
// NULL restores the system's monotonic clock. Only while stopped.
void native_video_set_clock(NativeVideo* video, const NativeVideoClock* clock);

// ---- Playing ---------------------------------------------------------------------------
// Shows the video at (x, y) at width x height, smoothly scaled or by nearest
// pixels, with volume 0..64. Plays from the last seek's position when it was
// stopped (0 at first), from 0 again when it had ended there; a playing or
// paused video only moves. ERR_MEM when the shown picture would exceed
// 2^31 - 1 bytes (nothing is started).
ErrorCode native_video_start(NativeVideo* video, int32_t x, int32_t y, int32_t width, int32_t height, int smooth,
                             int volume);
// Back to 0: the threads end, the sound is freed.
void native_video_stop(NativeVideo* video);
// Clock and sound stand still; the last picture stays.
void native_video_pause(NativeVideo* video);
void native_video_resume(NativeVideo* video);
// Exact in every state: decoded from the key frame before ms up to the
// picture shown at ms. Playing goes on from there; a paused or ended video
// shows that picture at once; a stopped one plays from there when started.
void native_video_seek(NativeVideo* video, int64_t ms);
// Milliseconds played; where the data ended once it ended (at most the duration).
int64_t native_video_position(NativeVideo* video);
void native_video_set_volume(NativeVideo* video, int volume);
// The shown rectangle and scaling. Once this returns no picture of the old
// geometry is posted (waiting ones are withdrawn), and a paused or ended
// video shows its last picture anew without decoding. ERR_MEM as for start.
ErrorCode native_video_set_geometry(NativeVideo* video, int32_t x, int32_t y, int32_t width, int32_t height,
                                    int smooth);
// Posts the last picture again at the current geometry (a display that
// came back); nothing before the first picture.
void native_video_redraw(NativeVideo* video);

// ---- Frame grabs -----------------------------------------------------------------------
// Mode 0: the picture numbered value from 0, counted on from the last grab
// when it lies ahead; mode 1: the picture shown at value milliseconds (the
// next mode-0 grab then counts from the first picture again). Out: words
// 0x00RRGGBB, width x height with rows of modulo (= width) words, owned by
// the driver until the next grab or the free. ERR_VIDEOFRAME past the end
// of the data, ERR_WRONGUSAGE for another mode, the second reading's error,
// or an open's errors.
ErrorCode native_video_grab_frame(NativeVideo* video, int64_t value, int mode, const uint32_t** pixels,
                                  int32_t* width, int32_t* height, int32_t* modulo);
