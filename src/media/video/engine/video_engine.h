// The engine as the video library installs it, and what its parts share.
#pragma once

#include <cstdint>

#include "base/error_codes.h"

struct VmState;
struct VideoEngine;
struct DisplayRecord;
struct VideoEngineOps;
struct VideoDecoderOps;
struct VideoOpenInfo;

// The table for video_engine_install.
const VideoEngineOps* video_engine_table();

// An engine over a decoder table of the caller's (tests).
ErrorCode video_engine_open_with(const VideoDecoderOps* ops, const char* file, VideoEngine** out, VideoOpenInfo* info);

// Stops when started, closes the decoder, frees every buffer and the record.
void video_engine_destroy(VideoEngine* e);
// The decoded picture at source size in a new buffer ((width + 64) x height)
// and its stride; NULL without memory.
uint32_t* frame_copy(VideoEngine* e, int32_t* stride);

// DumpVideo: every picture onto display at (x, y) and, with a base name,
// into "<base><n>.<extension>" files and "<base>.wav".
ErrorCode video_engine_dump(VideoEngine* e, VmState* s, DisplayRecord* display, int32_t x, int32_t y,
                            const char* base_name, int format, const char* extension);

// What a pause, resume or seek runs on the script thread every 10 ms while
// it waits for the threads (tests); NULL: the system's poll, whose quit ends
// the wait with ERR_USERABORT.
using EngineWaitPoll = ErrorCode (*)(VmState* s);
void video_engine_set_wait_poll(EngineWaitPoll poll);
