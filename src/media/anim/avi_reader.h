// The RIFF AVI reader of anims (reader kind 3): the video stream of an AVI
// file, uncompressed 24-bit or Motion-JPEG, decoded one frame at a time into
// 0x00RRGGBB pixels, top row first. Frames are found through the legacy
// "idx1" index when the file has one, else by walking the "movi" list.
// Audio streams are passed over; frames carry no delays.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/applet/byte_reader.h"

struct FileHandle;

constexpr int AVI_MAX_STREAMS = 16;

enum AviVideoKind : int32_t { AVI_UNCOMPRESSED = 0, AVI_MJPEG = 1 };

// One frame of the idx1 index: the offset as the file gives it (absolute or
// from the "movi" type) and the chunk size.
struct AviIndexEntry {
  uint32_t offset, size;
};

struct AviReader {
  FileHandle* file;  // owned
  ByteSource source;
  int32_t kind;  // AviVideoKind
  int32_t width, height;  // from avih; the video strf agrees
  int32_t streams;  // avih stream count
  int32_t stream_headers;  // strh chunks seen
  uint16_t planes, bit_count;  // of the video strf
  uint32_t compression;  // the video strf's code (the strh handler code decides the kind)
  uint64_t movi_start;  // the first chunk inside the movi list
  uint64_t next_chunk;  // where the walk reads its next chunk header
  int32_t position;  // the video frame the walk is at
  int32_t frames;  // avih total frames
  uint32_t stream_types[AVI_MAX_STREAMS], handler_codes[AVI_MAX_STREAMS];
  int32_t video_stream;  // -1 until a "vids" strf is seen
  // The video stream's idx1 entries, at most frames of them.
  AviIndexEntry* index;
  int32_t index_used;
  // The chunk as read, and the JPEG stream made of it.
  uint8_t* chunk;
  size_t chunk_capacity;
  uint8_t* frame_buffer;
  size_t frame_buffer_size;
};

// Takes the file over: a reader with the frame size and count, or NULL
// (the file closed) when the file is no AVI this reader plays.
AviReader* avi_reader_open(FileHandle* file, int* width, int* height, int* frames);
// New mem_alloc pixels of frame index (from 0), or NULL when it cannot be
// found, has the wrong size, is no JPEG stream or does not decode.
uint32_t* avi_reader_load_frame(AviReader* reader, int index);
// Frees the reader and closes its file (NULL allowed).
void avi_reader_free(AviReader* reader);
