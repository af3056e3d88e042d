// Anim saver plug-ins (capability SAVEANIM): the record their WriteAnimFrame
// gets, and the seam through which the plug-in host shows its SAVEANIM
// plug-ins with the formats they registered (RegisterAnimSaver) and their
// three entry points. The anim writers look a format code up there. Until
// a host installs the seam no format beyond the built-in ones exists.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pantomime/plugin.h"

// Handed to WriteAnimFrame; the host zeroes it (40 bytes).
struct AnimSaverFrame {
  const void* pixels;      // palette indices (a byte per pixel) in palette mode, else 0xAARRGGBB words
  const uint32_t* palette; // 0x00RRGGBB per colour in palette mode, else NULL
  int32_t bytes_per_row;   // width in palette mode, else width x 4
  int32_t colours;         // palette mode, else 0
  int32_t transparent;     // the transparent palette index, with ANIMSAVER_TRANSPARENT
  int32_t delay;           // milliseconds
  uint32_t flags;          // ANIMSAVER_ALPHA, ANIMSAVER_TRANSPARENT
  uint32_t format;         // the format code
};
static_assert(sizeof(AnimSaverFrame) == 40 && offsetof(AnimSaverFrame, palette) == 8 &&
                  offsetof(AnimSaverFrame, bytes_per_row) == 16 && offsetof(AnimSaverFrame, colours) == 20 &&
                  offsetof(AnimSaverFrame, transparent) == 24 && offsetof(AnimSaverFrame, delay) == 28 &&
                  offsetof(AnimSaverFrame, flags) == 32 && offsetof(AnimSaverFrame, format) == 36,
              "the plug-in interface fixes this layout");

constexpr uint32_t ANIMSAVER_ALPHA = 1;        // the true-colour pixels carry alpha
constexpr uint32_t ANIMSAVER_TRANSPARENT = 2;  // a transparent index is set

// Flags of a registered format.
constexpr uint32_t ANIMSAVER_TRUECOLOR = 1;  // takes true-colour frames
constexpr uint32_t ANIMSAVER_HASALPHA = 4;   // takes an alpha channel

// Flags handed to BeginAnimStream.
constexpr uint32_t ANIMSTREAM_PALETTE = 1;  // frames come as palette indices
constexpr uint32_t ANIMSTREAM_ALPHA = 4;    // frames carry alpha

// One SAVEANIM plug-in as the host shows it.
struct AnimSaverPlugin {
  const void* plugin;  // its PluginInfo
  int32_t disabled;
  int32_t foreign;  // of the foreign code kind: never called, its calls fail
  const PluginSaverFormat* formats;  // ended by a format code of 0
  // File name, width, height, ANIMSTREAM_* flags, quality, fps: a stream handle or NULL.
  void* (*begin_stream)(const char* file, int32_t width, int32_t height, uint32_t flags, int32_t quality,
                        int32_t fps);
  int32_t (*write_frame)(void* stream, AnimSaverFrame* frame);  // non-zero on success
  void (*finish_stream)(void* stream);
};

// Returns non-zero to end the walk.
using AnimSaverVisitor = int (*)(const AnimSaverPlugin* saver, void* context);
struct AnimSaverHost {
  // Visits the SAVEANIM plug-ins in list order until the visitor returns non-zero.
  void (*walk)(AnimSaverVisitor visit, void* context);
};
// NULL removes the host.
void anim_set_saver_host(const AnimSaverHost* host);

// The first plug-in, not disabled, whose formats hold the code: true with
// the plug-in (copied) and the format's index and flags.
bool anim_saver_find(uint32_t format, AnimSaverPlugin* out, int32_t* index, uint32_t* flags);
// The entry points, refusing for a foreign plug-in or a missing entry.
void* anim_saver_begin(const AnimSaverPlugin* saver, const char* file, int width, int height, uint32_t flags,
                       int quality, int fps);
bool anim_saver_write(const AnimSaverPlugin* saver, void* stream, AnimSaverFrame* frame);
void anim_saver_finish(const AnimSaverPlugin* saver, void* stream);
