// The converter from whatever a sound decoder delivers to one fixed packed
// format, rate and channel count. It follows the frames, not the decoder's
// latest state: a chained or damaged file may change its format midway.
#pragma once

#include <cstdint>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

struct SoundConverter {
  SwrContext* swr = nullptr;
  int in_format = -1, in_rate = 0;  // the input the converter was made for
  AVChannelLayout in_layout{};
  int out_channels = 2;
  AVSampleFormat out_format = AV_SAMPLE_FMT_S16;
  int out_rate = 48000;
};

// Rates no sound card plays mark a damaged header.
constexpr int kMaxSoundRate = 384000;

// Makes the converter for this input; false when that fails (the converter
// is then empty).
bool sound_converter_make(SoundConverter* c, const AVChannelLayout* layout, AVSampleFormat format, int rate);
// Appends the frame's samples, converted, to out (frame NULL: what the
// converter still holds); made anew when the frame's input differs. The
// frames appended, or -1.
int sound_converter_run(SoundConverter* c, const AVFrame* frame, std::vector<uint8_t>* out);
int sound_converter_frame_bytes(const SoundConverter* c);
void sound_converter_free(SoundConverter* c);
