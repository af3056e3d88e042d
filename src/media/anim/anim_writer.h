// Writing anims frame by frame into a file: an animated GIF (ANMFMT_GIF), an
// AVI of Motion-JPEG frames (ANMFMT_MJPEG), or a format a saver plug-in
// registered. SaveAnim and the anim streams (BeginAnimStream,
// WriteAnimFrame, FinishAnimStream) share the writer and the frame
// preparation: a palette for GIF and the savers that take no true colour.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "core/objects/object_registry.h"
#include "media/anim/anim_savers.h"

struct BitmapHandle;

constexpr int32_t ANMFMT_GIF = 0, ANMFMT_MJPEG = 1;

// An open output file; as an anim stream (OBJ_ANIMSTREAM) it sits in
// anim_stream_list, new ones at the tail. Zeroed when allocated.
struct AnimStreamRecord {
  ObjectHeader header;  // next links anim_stream_list
  int32_t width, height;  // of every frame written
  int32_t format;
  uint32_t palette;   // frames are reduced to a palette before writing
  uint32_t usealpha;  // frames are written with their alpha channel
  void* writer;       // the GifWriter, the AviWriter or the saver's stream
  AnimSaverPlugin saver;  // other formats: the plug-in
  int32_t saver_format;   // the format's index in the plug-in's list
  uint32_t saver_flags;   // and its flags
};

struct AnimWriterOptions {
  int quality = 90, fps = 25, usealpha = 0;
};

struct AnimFrameOptions {
  int dither = 0, colours = 256;
  uint32_t transparency = 0xFFFFFFFFu;  // a colour made transparent, NOCOLOR for none
  int optimize = 1, delay = 0;          // milliseconds
};

// Opens the writer of the format: ERR_UNKNOWNANMOUT, ERR_SAVERALPHA,
// ERR_SAVEANIM (the saver took no stream), the writers' errors. name is the
// file name an AVI keeps in its INAM text. Nothing is left open on failure.
ErrorCode anim_writer_open(AnimStreamRecord* r, const char* file, const char* name, int width, int height,
                           int format, const AnimWriterOptions& options);
// Prepares and writes one frame of the record's size, with its mask or
// alpha plane (either may be NULL): ERR_MEM, ERR_LOCKBMAP, ERR_SAVEANIM and
// the writers' errors.
ErrorCode anim_writer_frame(AnimStreamRecord* r, const BitmapHandle* bitmap, const BitmapHandle* mask,
                            const BitmapHandle* alpha, const AnimFrameOptions& options);
// Finishes the file and closes it: the writer's error, else 0.
ErrorCode anim_writer_finish(AnimStreamRecord* r);
