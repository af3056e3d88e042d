// SaveSample's writers: RIFF WAVE (format 0) here, every other format
// through the sample savers of plug-ins, which the plug-in host installs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/error_codes.h"

struct SampleRecord;

constexpr int32_t SMPFMT_WAVE = 0;

// The 40-byte record a sample-saver plug-in gets.
struct SampleSaverRecord {
  const void* data;
  int32_t length;     // bytes
  int32_t frames;
  int32_t channels;
  int32_t bits;
  int32_t frequency;  // the sample's pitch
  uint32_t flags;     // 2: signed data (formats other than 0 and 1); 1: 16-bit big-endian
  int32_t format;     // the requested format id
  uint8_t zero[4];
};
static_assert(sizeof(SampleSaverRecord) == 40 && offsetof(SampleSaverRecord, length) == 8 &&
                  offsetof(SampleSaverRecord, flags) == 28 && offsetof(SampleSaverRecord, format) == 32,
              "the plug-in interface fixes this layout");

// The host's saver: 1 when a plug-in that is not disabled registered the
// format (with *code ERR_SAVESAMPLE when it failed), 0 when none did.
using SampleSaverHook = int (*)(const char* file, const SampleSaverRecord* record, ErrorCode* code);
void sample_set_saver_hook(SampleSaverHook hook);

// Writes the sample to file in format: ERR_UNKNOWNSMPOUT without a writer;
// ERR_WRITEFILE (file named), ERR_WRITE, ERR_CLOSEFILE, ERR_MEM. A plain
// file is written beside the target and replaces it only when complete.
ErrorCode sample_save(const SampleRecord* sample, const char* file, int32_t format);
