/*
 * Builds MPEG audio files in memory and checks what the hint reader finds in them: bit rate,
 * samples per frame, tag size and length. A test first makes the whole file with file_with_header,
 * then writes an ID3 tag or a Xing or VBRI count over it. Those writers overwrite existing bytes
 * and do not grow the vector, so it must be long enough beforehand. hints_of then passes the
 * vector to the reader through the read_at callback. The frames field of the result counts
 * samples, that is the stored frame count times the samples per frame.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/mpeg_hints.h"

namespace {

enum { V25 = 0, V2 = 2, V1 = 3 };
enum { L3 = 1, L2 = 2, L1 = 3 };

void put_be32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
  for (int i = 0; i < 4; i++) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

uint32_t header(int version, int layer, int index, bool mono = false)
{
  // Eleven sync bits, version, layer, the bit for "no checksum", then the bit-rate index:
  // header(V1, L3, 9) gives 0xFFFB9000. The fields are not masked, so an index above 15 would
  // spill into its neighbour.
  return 0xFFE00000u | uint32_t(version) << 19 | uint32_t(layer) << 17 | 1u << 16 | uint32_t(index) << 12 |
         (mono ? 3u << 6 : 0u);
}

// A file of n bytes of filler with a frame header at `at`.
std::vector<uint8_t> file_with_header(size_t n, size_t at, uint32_t h)
{
  std::vector<uint8_t> f(n, 0x55);
  put_be32(f, at, h);
  return f;
}

void put_xing(std::vector<uint8_t>& f, size_t frame, int side, uint32_t flags, uint32_t count)
{
  // The tag follows the four header bytes and the side information, whose size depends on version
  // and channel mode. Bit 0 of the flags says that a frame count is present.
  size_t at = frame + 4 + side;
  std::memcpy(&f[at], "Xing", 4);
  put_be32(f, at + 4, flags);
  put_be32(f, at + 8, count);
}

void put_vbri(std::vector<uint8_t>& f, size_t frame, uint32_t count)
{
  // Unlike Xing, VBRI stands at a fixed distance from the frame start, whatever the version.
  size_t at = frame + 36;
  std::memcpy(&f[at], "VBRI", 4);
  std::memset(&f[at + 4], 0, 10);
  put_be32(f, at + 14, count);
}

// An ID3v2.3 tag header of body bytes (synchsafe), with or without footer.
void put_id3(std::vector<uint8_t>& f, uint32_t body, bool footer = false)
{
  // Each size byte carries seven bits: a body of 20000 is stored as 0, 1, 28, 32, since 16384 + 28
  // * 128 + 32 = 20000.
  const uint8_t h[10] = {'I', 'D', '3', 3, 0, uint8_t(footer ? 0x10 : 0), uint8_t(body >> 21 & 0x7F),
                         uint8_t(body >> 14 & 0x7F), uint8_t(body >> 7 & 0x7F), uint8_t(body & 0x7F)};
  std::memcpy(f.data(), h, 10);
}

int read_at(void* user, int64_t offset, uint8_t* buffer, int size)
{
  auto* f = static_cast<std::vector<uint8_t>*>(user);
  // The negative test must come first, because the cast would turn such an offset into a huge one.
  // Reads at or past the end give 0, and one across the end is cut short.
  if (offset < 0 || static_cast<size_t>(offset) >= f->size()) return 0;
  size_t n = std::min(static_cast<size_t>(size), f->size() - static_cast<size_t>(offset));
  std::memcpy(buffer, f->data() + offset, n);
  return static_cast<int>(n);
}

// The default -2 means the vector's own length, which leaves -1 free to be passed on as an unknown
// size.
MpegHints hints_of(std::vector<uint8_t>& f, int64_t size = -2)
{
  MpegHints h;
  mpeg_length_hints(read_at, &f, size == -2 ? static_cast<int64_t>(f.size()) : size, &h);
  return h;
}

}  // namespace

TEST(MpegHints, FrameHeaderBitRatesAndFrameSizes) {
  struct Case {
    const char* what;
    uint32_t header;
    int32_t bit_rate, samples;
  };
  // A missing bit rate does not cost the frame size: free format and index 15 still give 1152. A
  // reserved field or a broken sync clears both.
  const Case cases[] = {
      {"MPEG-1 layer III", header(V1, L3, 9), 128, 1152},
      {"MPEG-1 layer II", header(V1, L2, 14), 384, 1152},
      {"MPEG-1 layer I", header(V1, L1, 1), 32, 384},
      {"MPEG-2 layer III", header(V2, L3, 8), 64, 576},
      {"MPEG-2 layer II", header(V2, L2, 14), 160, 1152},
      {"MPEG-2 layer I", header(V2, L1, 14), 256, 384},
      {"MPEG-2.5: no rate of its own", header(V25, L3, 8), 0, 576},
      {"free format", header(V1, L3, 0), 0, 1152},
      {"bad index", header(V1, L3, 15), 0, 1152},
      {"reserved version", header(1, L3, 9), 0, 0},
      {"reserved layer", header(V1, 0, 9), 0, 0},
      {"no sync", 0xFFC00000u | (header(V1, L3, 9) & 0xFFFFF), 0, 0},
  };
  for (const Case& c : cases) {
    uint8_t b[4] = {uint8_t(c.header >> 24), uint8_t(c.header >> 16), uint8_t(c.header >> 8), uint8_t(c.header)};
    MpegFrameInfo info = mpeg_frame_info(b);
    EXPECT_EQ(info.bit_rate, c.bit_rate) << c.what;
    EXPECT_EQ(info.samples_per_frame, c.samples) << c.what;
  }
}

TEST(MpegHints, XingAndVbriFrameCounts) {
  struct Case {
    const char* what;
    uint32_t header;
    int side;  // -1: VBRI
    uint32_t flags, count;
    int64_t frames;
  };
  const Case cases[] = {
      {"Xing, MPEG-1 stereo", header(V1, L3, 9), 32, 0xF, 1000, 1000 * 1152},
      {"Xing, MPEG-1 mono", header(V1, L3, 9, true), 17, 0x1, 10, 10 * 1152},
      {"Xing, MPEG-2 stereo", header(V2, L3, 8), 17, 0x3, 1000, 1000 * 576},
      {"Xing, MPEG-2.5 mono", header(V25, L3, 8, true), 9, 0x1, 7, 7 * 576},
      {"Xing without its frame flag", header(V1, L3, 9), 32, 0xE, 1000, 0},
      {"Xing counting 0 frames", header(V1, L3, 9), 32, 0xF, 0, 0},
      {"VBRI, MPEG-1", header(V1, L3, 9), -1, 0, 500, 500 * 1152},
      {"VBRI, MPEG-2", header(V2, L3, 8), -1, 0, 500, 500 * 576},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> f = file_with_header(40000, 0, c.header);
    if (c.side < 0) put_vbri(f, 0, c.count);
    else put_xing(f, 0, c.side, c.flags, c.count);
    MpegHints h = hints_of(f);
    EXPECT_EQ(h.frames, c.frames) << c.what;
    // Without a tag the whole file counts as audio, the frame holding the count included.
    EXPECT_EQ(h.audio_bytes, 40000) << c.what;
  }
}

TEST(MpegHints, LongId3TagMovesTheHeaderTestToItsEnd) {
  const uint32_t tag_body = 20000;
  std::vector<uint8_t> f = file_with_header(60000, 10 + tag_body, header(V1, L3, 11));
  put_id3(f, tag_body);
  put_xing(f, 10 + tag_body, 32, 1, 321);
  MpegHints h = hints_of(f);
  // The tag size includes its own ten-byte header, so the audio starts at 20010 and 39990 bytes
  // remain.
  EXPECT_EQ(h.tag_size, 20010);
  EXPECT_EQ(h.bit_rate, 192);
  EXPECT_EQ(h.frames, 321 * 1152);
  EXPECT_EQ(h.audio_bytes, 60000 - 20010);
}

TEST(MpegHints, ShortId3TagLeavesTheHeaderTestOnTheTag) {
  // The tag's own bytes give no bit rate; the Xing count after it is found
  // in the same block, with the frame size of the header before it.
  std::vector<uint8_t> f = file_with_header(30000, 110, header(V2, L3, 8));
  put_id3(f, 100);
  put_xing(f, 110, 17, 1, 50);
  MpegHints h = hints_of(f);
  EXPECT_EQ(h.tag_size, 110);
  EXPECT_EQ(h.bit_rate, 0);
  EXPECT_EQ(h.frames, 50 * 576);
}

TEST(MpegHints, TagFooterAddsTenBytes) {
  std::vector<uint8_t> f(20000, 0);
  put_id3(f, 300, true);
  // Ten bytes of header, 300 of body and ten of footer; the stored body size leaves out the other
  // two.
  EXPECT_EQ(id3v2_tag_size(f.data(), 10), 320);
  f[8] = 0x80;  // not synchsafe: no tag
  EXPECT_EQ(id3v2_tag_size(f.data(), 10), 0);
}

TEST(MpegHints, NothingFromShortFilesOrUnknownSizes) {
  std::vector<uint8_t> small = file_with_header(1024, 0, header(V1, L3, 9));
  put_xing(small, 0, 32, 1, 10);
  MpegHints h = hints_of(small);
  EXPECT_EQ(h.bit_rate, 0);
  EXPECT_EQ(h.frames, 0);

  std::vector<uint8_t> f = file_with_header(5000, 0, header(V1, L3, 9));
  put_xing(f, 0, 32, 1, 10);
  // The bit rate needs just the header, but with an unknown size the frame count is held back
  // although the file contains one.
  h = hints_of(f, -1);
  EXPECT_EQ(h.bit_rate, 128);
  EXPECT_EQ(h.frames, 0);

  // A tag past the end of the file: the second read gives nothing.
  std::vector<uint8_t> cut(2000, 0);
  put_id3(cut, 100000);
  h = hints_of(cut);
  EXPECT_EQ(h.bit_rate, 0);
  EXPECT_EQ(h.frames, 0);
}

TEST(MpegHints, ScanStopsThirtyTwoBytesBeforeTheBlockEnd) {
  std::vector<uint8_t> f = file_with_header(MPEG_HINT_BLOCK + 100, 0, header(V1, L3, 9));
  // A tag here has 31 bytes left in the block and is passed over; one byte earlier it has 32 and
  // is found. The file runs on for 100 bytes more, so the block sets the limit and not the file's
  // end.
  size_t late = MPEG_HINT_BLOCK - 31;
  std::memcpy(&f[late], "VBRI", 4);
  EXPECT_EQ(hints_of(f).frames, 0);
  std::memcpy(&f[late - 1], "VBRI", 4);
  put_be32(f, late - 1 + 14, 3);
  EXPECT_EQ(hints_of(f).frames, 3 * 1152);
}
