// The four playback threads of an engine, started in the order video
// server, audio server (with sound only), decoder, refresh, and stopped in
// the order refresh, decoder, video server, audio server.
#pragma once

#include "base/error_codes.h"

struct VideoEngine;
struct WorkerThread;

// ERR_THREAD when one does not start (those started are stopped again).
ErrorCode engine_threads_start(VideoEngine* e);
void engine_threads_stop(VideoEngine* e);

// The sound feed's read: exactly bytes of 16-bit PCM, silence where none is
// ready; 0, or -1 once the calling thread was asked to stop.
int video_engine_read_audio(void* engine, void* buffer, int bytes, WorkerThread* thread);
