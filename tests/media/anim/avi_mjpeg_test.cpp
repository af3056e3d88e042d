// Motion-JPEG frames made plain JPEG streams: where the standard Huffman
// tables go, what stays as it was, and the frames that are no JPEG stream.
// (The players' tests decode real frames with and without tables.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/anim/avi_mjpeg.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes operator+(Bytes a, const Bytes& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A segment: marker and payload, with its length in front of the payload.
Bytes segment(uint8_t marker, const Bytes& payload)
{
  const size_t length = payload.size() + 2;
  return Bytes{0xFF, marker, uint8_t(length >> 8), uint8_t(length)} + payload;
}

const Bytes kSoi{0xFF, 0xD8}, kEoi{0xFF, 0xD9};
const Bytes kApp0 = segment(0xE0, {'A', 'V', 'I', '1', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
const Bytes kQuant = segment(0xDB, Bytes(65, 1));
const Bytes kFrame = segment(0xC0, {8, 0, 16, 0, 16, 1, 1, 0x11, 0});
const Bytes kTables = segment(0xC4, {0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5});
// The scan, with a stuffed 0xFF 0x00 and fill bytes in its data.
const Bytes kScan = segment(0xDA, {1, 1, 0, 0, 63, 0}) + Bytes{0x12, 0xFF, 0x00, 0x34, 0xFF, 0xFF} + kEoi;

Bytes complete(const Bytes& frame)
{
  Bytes out(frame.size() + MJPEG_DHT_BYTES);
  out.resize(mjpeg_complete_stream(frame.data(), frame.size(), out.data()));
  return out;
}

Bytes as_jfif(Bytes b)
{
  std::copy_n("JFIF", 4, b.begin() + 6);
  return b;
}

TEST(MotionJpeg, StandardTablesGoBeforeTheScan)
{
  const Bytes head = kSoi + kApp0 + kQuant + kFrame;
  const Bytes got = complete(head + kScan);
  ASSERT_EQ(got.size(), head.size() + MJPEG_DHT_BYTES + kScan.size());
  EXPECT_EQ(Bytes(got.begin(), got.begin() + long(head.size())), as_jfif(head));
  EXPECT_EQ(Bytes(got.end() - long(kScan.size()), got.end()), kScan);
  // One DHT segment of length 418: four tables of 12, 12, 162 and 162 codes.
  const uint8_t* dht = got.data() + head.size();
  EXPECT_EQ(dht[0], 0xFF);
  EXPECT_EQ(dht[1], 0xC4);
  EXPECT_EQ(dht[2] << 8 | dht[3], 418);
  size_t at = 4;
  for (auto [id, codes] : {std::pair{0x00, 12}, {0x01, 12}, {0x10, 162}, {0x11, 162}}) {
    EXPECT_EQ(dht[at], id);
    int sum = 0;
    for (int i = 1; i <= 16; i++) sum += dht[at + i];
    EXPECT_EQ(sum, codes) << id;
    at += 17 + size_t(sum);
  }
  EXPECT_EQ(at, MJPEG_DHT_BYTES);
}

TEST(MotionJpeg, FramesWithTablesStayAsTheyAre)
{
  for (const Bytes& frame : {kSoi + kApp0 + kTables + kFrame + kScan, kSoi + kTables + kScan,
                             kSoi + kApp0 + kQuant + kTables + Bytes{0xFF, 0xFF} + kFrame + kScan})
    EXPECT_EQ(complete(frame), frame[6] == 'A' ? as_jfif(frame) : frame);
}

TEST(MotionJpeg, FramesThatAreNoJpegStream)
{
  const Bytes cut = kSoi + kApp0 + kQuant;
  for (const Bytes& frame : {Bytes{}, Bytes{0xFF}, Bytes{0xFF, 0xD9} + kScan, kSoi + Bytes{0xFF, 0xDB, 0x00},
                             kSoi + segment(0xDB, {1, 2}) + Bytes{0xFF, 0xE1, 0x00, 0x01},
                             Bytes(cut.begin(), cut.end() - 1)})
    EXPECT_EQ(complete(frame).size(), 0u) << frame.size();
}

}  // namespace
