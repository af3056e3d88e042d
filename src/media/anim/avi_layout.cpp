#include "media/anim/avi_layout.h"

#include <cstring>

#include "media/anim/avi_writer.h"

const char* const AVI_SOFTWARE_TEXT = "Pantomime by Corvane Works";
const char* const AVI_COMMENT_TEXT = "Motion-JPEG video with a silent audio track";

namespace {

constexpr uint32_t kAudioListSize = 16476, kVideoListSize = 16500;
constexpr uint32_t kFixedHeaderSize = 33120;  // the header list without its texts
constexpr uint32_t kIndexSize = 16376;  // either index chunk without its header
constexpr uint32_t kHasIndex = 0x10;

// A text as the INFO list holds it: its bytes and terminating zero, padded to even.
uint32_t text_size(const char* text) { return (uint32_t(std::strlen(text)) + 2) & ~1u; }

void text_chunk(LeBytes& b, const char* id, const char* text)
{
  const uint32_t length = uint32_t(std::strlen(text)) + 1;
  b.tag(id);
  b.u32(length);
  b.bytes(text, length);
  if (length & 1) b.u8(0);
}

// The avih rate: average bytes of a video chunk per second.
uint32_t max_bytes_per_second(const AviWriter* w)
{
  if (!w->frames) return 0;
  return uint32_t(int64_t(w->total_video_bytes / uint64_t(w->frames)) * 1000000 / int64_t(w->microseconds_per_frame));
}

// The header both index chunks begin with: the longs per entry, the index
// type (0 an index of indexes, 1 of chunks), the entries in use and the
// chunk id of the stream's data.
void index_header(LeBytes& b, const char* id, uint16_t longs, uint8_t type, uint32_t entries, int stream)
{
  b.tag(id);
  b.u32(kIndexSize);
  b.u16(longs);
  b.u8(0);  // sub-type
  b.u8(type);
  b.u32(entries);
  b.tag(avi_stream_chunk_id(stream));
}

void super_index(LeBytes& b, const AviWriter* w, int stream)
{
  index_header(b, "indx", 4, 0, uint32_t(w->super_index_count), stream);
  b.zeros(12);
  for (const AviSuperIndexEntry& e : w->super_indexes[stream]) {
    b.u64(e.offset);
    b.u32(e.size);
    b.u32(e.duration);
  }
}

}  // namespace

const char* avi_stream_chunk_id(int stream) { return stream == 0 ? "00wb" : "01dc"; }

void avi_header_list(const AviWriter* w, std::vector<uint8_t>* out)
{
  const uint32_t texts = text_size(w->name) + text_size(AVI_SOFTWARE_TEXT) + text_size(AVI_COMMENT_TEXT);
  const uint32_t rate = uint32_t(w->sample_rate), block = uint32_t(w->block_align);
  LeBytes b(out);
  b.tag("LIST");
  b.u32(kFixedHeaderSize + texts);
  b.tag("hdrl");

  b.tag("avih");
  b.u32(56);
  b.u32(w->microseconds_per_frame);
  b.u32(max_bytes_per_second(w));
  b.u32(0);  // padding granularity
  b.u32(kHasIndex);
  b.u32(uint32_t(w->frames));
  b.u32(0);  // initial frames
  b.u32(2);  // streams
  b.u32(0);  // suggested buffer size
  b.u32(uint32_t(w->width));
  b.u32(uint32_t(w->height));
  b.zeros(16);

  b.tag("LIST");
  b.u32(kAudioListSize);
  b.tag("strl");
  b.tag("strh");
  b.u32(56);
  b.tag("auds");
  b.zeros(4);  // handler
  b.u32(0);    // flags
  b.u16(0);    // priority
  b.u16(0);    // language
  b.u32(0);    // initial frames
  b.u32(block);  // scale
  b.u32(rate * block);
  b.u32(0);  // start
  b.u32(uint32_t(w->total_samples));
  b.u32(uint32_t(w->samples_per_frame) * block);  // suggested buffer size
  b.u32(0xFFFFFFFFu);  // quality
  b.u32(block);  // sample size
  b.zeros(8);  // frame rectangle
  b.tag("strf");
  b.u32(16);
  b.u16(1);  // PCM
  b.u16(uint16_t(w->channels));
  b.u32(rate);
  b.u32(rate * block);
  b.u16(uint16_t(block));
  b.u16(uint16_t(w->bits));
  super_index(b, w, 0);

  b.tag("LIST");
  b.u32(kVideoListSize);
  b.tag("strl");
  b.tag("strh");
  b.u32(56);
  b.tag("vids");
  b.tag("MJPG");
  b.u32(0);  // flags
  b.u16(0);  // priority
  b.u16(0);  // language
  b.u32(0);  // initial frames
  b.u32(w->microseconds_per_frame);  // scale
  b.u32(1000000);  // rate
  b.u32(0);  // start
  b.u32(uint32_t(w->frames));
  b.u32(w->largest_chunk);
  b.u32(0);  // quality
  b.u32(0);  // sample size
  b.u16(0);
  b.u16(0);
  b.u16(uint16_t(w->width));
  b.u16(uint16_t(w->height));
  b.tag("strf");
  b.u32(40);
  b.u32(40);
  b.u32(uint32_t(w->width));
  b.u32(uint32_t(w->height));
  b.u16(1);   // planes
  b.u16(24);  // bit count
  b.tag("MJPG");
  b.u32(uint32_t(w->width) * uint32_t(w->height) * 3);
  b.zeros(16);
  super_index(b, w, 1);

  b.tag("LIST");
  b.u32(16);
  b.tag("odml");
  b.tag("dmlh");
  b.u32(4);
  b.u32(uint32_t(w->frames));

  b.tag("LIST");
  b.u32(28 + texts);
  b.tag("INFO");
  text_chunk(b, "INAM", w->name);
  text_chunk(b, "ISFT", AVI_SOFTWARE_TEXT);
  text_chunk(b, "ICMT", AVI_COMMENT_TEXT);
}

void avi_standard_index(const AviWriter* w, int stream, std::vector<uint8_t>* out)
{
  LeBytes b(out);
  index_header(b, stream == 0 ? "ix00" : "ix01", 2, 1, uint32_t(w->entries_used), stream);
  b.u64(w->group_base);
  b.u32(0);
  for (int i = 0; i < AVI_STANDARD_INDEX_ENTRIES; i++) {
    const AviStandardIndexEntry e = i < w->entries_used ? w->standard_indexes[stream][i] : AviStandardIndexEntry{};
    b.u32(e.offset);
    b.u32(e.size);
  }
}
