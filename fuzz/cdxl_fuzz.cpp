// The CDXL decoder on arbitrary bytes from memory: open, every packet in
// order, each picture and sound decoded, then seeks and a packet after each.
// Seeds: files of tests/media/make_cdxl.py (fuzz/seeds/cdxl).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/video/cdxl.h"

namespace {

// Pictures of more than a million pixels only cost time.
constexpr int64_t kMaxPixels = 1 << 20;
constexpr int kMaxPackets = 512;

// A result other than 0 or -1 skips the packet but still counts towards limit, so the loop ends
// even when next_packet never returns -1.
void read_packets(const VideoDecoderOps* ops, void* h, const VideoFormat& f, std::vector<uint32_t>& pixels,
                  std::vector<int16_t>& sound, int limit)
{
  for (int n = 0; n < limit; n++) {
    VideoPacket p{};
    const int r = ops->next_packet(h, &p);
    if (r == -1) return;
    if (r != 0) continue;
    if (p.audio) {
      // The room is given in bytes, two for each sample: 131072 samples make 262144.
      AudioFrameInfo a{sound.data(), int32_t(sound.size() * 2), 0, 0};
      ops->decode_audio(h, p.packet, &a);
    } else {
      uint8_t* planes[3] = {reinterpret_cast<uint8_t*>(pixels.data()), nullptr, nullptr};
      int32_t strides[3] = {};
      VideoFrameInfo info{planes, strides, 0, 0, -1, -1};
      ops->decode_video(h, p.packet, &info);
      // The sum is volatile so that the two reads are not optimised away.
      volatile uint32_t sum = pixels[0] + pixels[size_t(f.width) * f.height - 1];
      (void)sum;
    }
    ops->free_packet(p.packet);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // Both sides are read high byte first, so 01 40 means 320. An input too short to hold them goes
  // on to the decoder.
  if (size >= 18 && int64_t(data[14] << 8 | data[15]) * (data[16] << 8 | data[17]) > kMaxPixels) return 0;
  // The decoder reads from a heap copy, which the callback deletes before the record that points
  // to it.
  auto* copy = new MemorySource{new uint8_t[size], size};
  std::copy(data, data + size, const_cast<uint8_t*>(copy->data));
  const CdxlSource source{copy->source(), 1, [](void* ctx) {
                            auto* m = static_cast<MemorySource*>(ctx);
                            delete[] m->data;
                            delete m;
                          }};
  VideoFormat f{};
  void* h = cdxl_open_source(source, &f);
  if (!h) return 0;
  const VideoDecoderOps* ops = cdxl_decoder_ops();
  // Room for 64 more pixels a row than the picture has: 320 x 200 takes 384 * 200 = 76800 values.
  std::vector<uint32_t> pixels((size_t(f.width) + 64) * size_t(f.height));
  std::vector<int16_t> sound(131072);
  read_packets(ops, h, f, pixels, sound, kMaxPackets);
  // The last two are the largest signed and unsigned 32-bit values.
  for (uint32_t ms : {0u, 1u, 999u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    ops->seek(h, ms, 0);
    read_packets(ops, h, f, pixels, sound, 2);
  }
  (void)ops->frame_count(h);
  (void)ops->format_name(h);
  ops->close(h);
  return 0;
}
