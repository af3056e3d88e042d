// The built-in video decoder: CDXL files, equally sized chunks of a 32-byte
// big-endian header, a palette of 0x0RGB words, bit planes (palette or HAM
// colours) and optional signed 8-bit mono sound. Pictures come out as ARGB
// output in the engine's pixel format (bytes A, R, G, B), sound as 16-bit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/applet/byte_reader.h"
#include "media/video/engine/video_decoder.h"

// What the decoder reads from: the file layer, or memory (the fuzzer). A
// size of UINT64_MAX is unknown.
struct CdxlSource {
  ByteSource bytes;
  int seekable;
  void (*close)(void* ctx);  // may be NULL
};

// The decoder's table: OpenVideo opens the file through the file layer
// (no file adapter).
const VideoDecoderOps* cdxl_decoder_ops();
// OpenVideo over a source the decoder then owns (closed with the decoder,
// also when the open fails). NULL when it is no CDXL.
void* cdxl_open_source(const CdxlSource& source, VideoFormat* format);
