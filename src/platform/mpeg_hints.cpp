#include "platform/mpeg_hints.h"

#include <cstring>
#include <vector>

namespace {

uint32_t be32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

// kbit/s by [row][index]; rows: MPEG-1 layers I, II, III; MPEG-2 layer I;
// MPEG-2 layers II and III.
constexpr int16_t kBitRates[5][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};

struct Header {
  bool sync;
  int version;  // 0 MPEG-2.5, 1 reserved, 2 MPEG-2, 3 MPEG-1
  int layer;    // 1..3, 0 reserved
  int index;
  bool mono;
};

Header parse(const uint8_t* p)
{
  uint32_t h = be32(p);
  Header r;
  r.sync = (h & 0xFFE00000u) == 0xFFE00000u;
  r.version = static_cast<int>(h >> 19 & 3);
  int bits = static_cast<int>(h >> 17 & 3);
  r.layer = bits ? 4 - bits : 0;
  r.index = static_cast<int>(h >> 12 & 15);
  r.mono = (h >> 6 & 3) == 3;
  return r;
}

int samples_per_frame(const Header& h)
{
  if (h.layer == 1) return 384;
  if (h.layer == 3 && h.version != 3) return 576;
  return 1152;
}

// Bytes of side information between a layer III header and a Xing tag.
int side_info_bytes(const Header& h) { return h.version == 3 ? (h.mono ? 17 : 32) : (h.mono ? 9 : 17); }

// Samples per frame of the frame that holds a tag at offset at: the header
// sits before the tag at a distance given by the kind of tag.
int tag_frame_samples(const uint8_t* block, int at, bool xing, int fallback)
{
  if (xing) {
    for (int side : {32, 17, 9}) {
      int h = at - 4 - side;
      if (h < 0) continue;
      Header hd = parse(block + h);
      if (hd.sync && hd.layer == 3 && hd.version != 1 && side_info_bytes(hd) == side) return samples_per_frame(hd);
    }
  } else if (at >= 36) {
    Header hd = parse(block + at - 36);
    if (hd.sync && hd.layer && hd.version != 1) return samples_per_frame(hd);
  }
  return fallback;
}

}  // namespace

int64_t id3v2_tag_size(const uint8_t* d, int64_t n)
{
  if (n < 10 || std::memcmp(d, "ID3", 3) != 0 || d[3] == 0xFF || d[4] == 0xFF) return 0;
  for (int i = 6; i < 10; i++)
    if (d[i] >= 0x80) return 0;
  int64_t size = int64_t{d[6]} << 21 | int64_t{d[7]} << 14 | int64_t{d[8]} << 7 | d[9];
  return size + 10 + (d[5] & 0x10 ? 10 : 0);
}

MpegFrameInfo mpeg_frame_info(const uint8_t* p)
{
  Header h = parse(p);
  if (!h.sync || h.layer == 0 || h.version == 1) return {0, 0};
  int spf = samples_per_frame(h);
  // MPEG-2.5 has no row of its own; indexes 0 (free) and 15 (bad) name no rate.
  if (h.version == 0 || h.index == 0 || h.index == 15) return {0, spf};
  int row = h.version == 3 ? h.layer - 1 : (h.layer == 1 ? 3 : 4);
  return {kBitRates[row][h.index], spf};
}

void mpeg_length_hints(HintReadAt read_at, void* user, int64_t file_size, MpegHints* hints)
{
  *hints = {};
  std::vector<uint8_t> block(MPEG_HINT_BLOCK);
  int n = read_at(user, 0, block.data(), MPEG_HINT_BLOCK);
  if (n <= 1024) return;
  int64_t tag = id3v2_tag_size(block.data(), n);
  hints->tag_size = tag;
  // Only a tag longer than the block moves the header test to its end.
  if (tag && n < tag + 4) n = read_at(user, tag, block.data(), MPEG_HINT_BLOCK);
  if (n < 4) return;
  MpegFrameInfo first = mpeg_frame_info(block.data());
  hints->bit_rate = first.bit_rate;
  if (file_size < 0) return;
  hints->audio_bytes = file_size - tag;
  int fallback = first.samples_per_frame ? first.samples_per_frame : 1152;
  for (int i = 0; i + 32 <= n; i++) {
    const uint8_t* p = block.data() + i;
    if (std::memcmp(p, "Xing", 4) == 0) {
      if (!(be32(p + 4) & 1)) continue;
      hints->frames = int64_t{be32(p + 8)} * tag_frame_samples(block.data(), i, true, fallback);
      return;
    }
    if (std::memcmp(p, "VBRI", 4) == 0) {
      hints->frames = int64_t{be32(p + 14)} * tag_frame_samples(block.data(), i, false, fallback);
      return;
    }
  }
}
