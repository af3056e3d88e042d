// Two small services of the video engine's refresh and audio threads: the
// sound device needs nothing before a video's sound plays, and the refresh
// thread waits for its next frame or its stop.
#pragma once

struct PlatformEvent;
struct WorkerThread;

// 0: the device is ready as it is (an audio adapter needs nothing either).
int video_engine_audio_ready(void* engine, void* display);
// The refresh thread's wait token; always 1 (there is nothing to make).
int video_frame_wait_open();
// Waits up to milliseconds for frame or for the thread's stop: 2 the frame
// event, 1 the stop, 0 the time ran out.
int video_frame_wait(int token, int milliseconds, PlatformEvent* frame, WorkerThread* thread);
