/*
 * Converts decoded audio frames with libswresample and appends the result to a byte vector.
 * sound_converter_run compares each frame with the stored input description and calls
 * sound_converter_make again when they differ, so the context and that description have to change
 * together. A null swr means there is no converter yet.
 */
#include "platform/ffmpeg/sound_convert.h"

bool sound_converter_make(SoundConverter* c, const AVChannelLayout* layout, AVSampleFormat format, int rate)
{
  swr_free(&c->swr);
  if (rate <= 0 || rate > kMaxSoundRate || layout->nb_channels <= 0) return false;
  AVChannelLayout in{};
  // A layout without usable positions still has a channel count, so the default layout for that
  // count stands in.
  if (layout->order == AV_CHANNEL_ORDER_UNSPEC || !av_channel_layout_check(layout)) {
    av_channel_layout_default(&in, layout->nb_channels);
  } else if (av_channel_layout_copy(&in, layout) < 0) {
    return false;
  }
  AVChannelLayout out{};
  av_channel_layout_default(&out, c->out_channels);
  int r = swr_alloc_set_opts2(&c->swr, &out, c->out_format, c->out_rate, &in, format, rate, 0, nullptr);
  av_channel_layout_uninit(&in);
  av_channel_layout_uninit(&out);
  av_channel_layout_uninit(&c->in_layout);
  // The layout is kept as it was given, not as substituted above; otherwise the next equal frame
  // would compare as different and rebuild the converter.
  if (r < 0 || swr_init(c->swr) < 0 || av_channel_layout_copy(&c->in_layout, layout) < 0) {
    swr_free(&c->swr);
    return false;
  }
  c->in_format = format;
  c->in_rate = rate;
  return true;
}

int sound_converter_frame_bytes(const SoundConverter* c)
{
  return c->out_channels * av_get_bytes_per_sample(c->out_format);
}

int sound_converter_run(SoundConverter* c, const AVFrame* f, std::vector<uint8_t>* out)
{
  if (f && (!c->swr || f->format != c->in_format || f->sample_rate != c->in_rate ||
            av_channel_layout_compare(&f->ch_layout, &c->in_layout) != 0)) {
    if (!sound_converter_make(c, &f->ch_layout, static_cast<AVSampleFormat>(f->format), f->sample_rate)) return -1;
  }
  if (!c->swr) return f ? -1 : 0;
  const int in_samples = f ? f->nb_samples : 0;
  // The input goes in even when nothing comes out yet: the converter keeps it.
  int room = swr_get_out_samples(c->swr, in_samples);
  if (room < 0) return -1;
  room = room > 0 ? room : 1;
  const size_t bpf = static_cast<size_t>(sound_converter_frame_bytes(c));
  const size_t at = out->size();
  out->resize(at + static_cast<size_t>(room) * bpf);
  uint8_t* dst = out->data() + at;
  int n = swr_convert(c->swr, &dst, room, f ? const_cast<const uint8_t**>(f->extended_data) : nullptr, in_samples);
  // Cuts the estimated room back to what was written; after a failure out has its old length
  // again.
  out->resize(at + static_cast<size_t>(n < 0 ? 0 : n) * bpf);
  return n;
}

void sound_converter_free(SoundConverter* c)
{
  swr_free(&c->swr);
  av_channel_layout_uninit(&c->in_layout);
}
