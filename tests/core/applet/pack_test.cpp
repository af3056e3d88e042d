#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/applet/pack.h"
#include "base/mem.h"

namespace {

std::vector<uint8_t> pack(const std::string& text, const char* magic = PAK_MAGIC_FILE)
{
  void* out = nullptr;
  size_t size = 0;
  EXPECT_EQ(pak_pack_buffer(magic, text.data(), text.size(), &out, &size), ERR_NONE);
  std::vector<uint8_t> v(static_cast<uint8_t*>(out), static_cast<uint8_t*>(out) + size);
  mem_free(out);
  return v;
}

ErrorCode unpack(const std::vector<uint8_t>& data, std::string* text, uint64_t* consumed = nullptr,
                 const char* magic = PAK_MAGIC_FILE)
{
  void* out = nullptr;
  size_t size = 0;
  ErrorCode code = pak_unpack_buffer(magic, data.data(), data.size(), &out, &size, consumed);
  if (code == ERR_NONE && text) text->assign(static_cast<char*>(out), size);
  mem_free(out);
  return code;
}

std::string big_text()
{
  std::string s;
  for (int i = 0; i < 70000; i++) s.push_back(static_cast<char>('a' + (i * 7919) % 26));
  return s;
}

TEST(Pack, RoundTripsAcrossBlockSizes)
{
  for (const std::string& text : {std::string(), std::string("x"), std::string(16384, 'q'),
                                  std::string(16385, 'r'), big_text()}) {
    std::vector<uint8_t> packed = pack(text);
    ASSERT_GE(packed.size(), PAK_HEADER_SIZE);
    EXPECT_EQ(std::memcmp(packed.data(), "PMPK\0\0\0\0", 8), 0);
    std::string back;
    uint64_t consumed = 0;
    ASSERT_EQ(unpack(packed, &back, &consumed), ERR_NONE) << text.size();
    EXPECT_EQ(back, text);
    EXPECT_EQ(consumed, packed.size());
  }
}

TEST(Pack, EmptySourceIsHeaderAndEmptyStream)
{
  std::vector<uint8_t> packed = pack("");
  // Header, then a complete zlib stream of nothing (2-byte header, empty
  // block, 4-byte checksum).
  EXPECT_EQ(packed.size(), PAK_HEADER_SIZE + 8);
}

TEST(Pack, FailuresGiveTheirCodes)
{
  std::vector<uint8_t> good = pack(big_text());
  std::vector<uint8_t> wrong_magic = good;
  wrong_magic[1] = 'X';
  std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
  std::vector<uint8_t> corrupt = good;
  corrupt[8] ^= 0xFF;  // the zlib header
  std::vector<uint8_t> short_header(good.begin(), good.begin() + 3);
  struct Case {
    const char* name;
    const std::vector<uint8_t>* data;
    ErrorCode code;
  } cases[] = {
      {"wrong magic", &wrong_magic, ERR_PAKFORMAT},
      {"truncated stream", &truncated, ERR_ZLIBDATA},
      {"corrupt stream", &corrupt, ERR_ZLIBDATA},
      {"short header", &short_header, ERR_READ},
  };
  for (const Case& c : cases) EXPECT_EQ(unpack(*c.data, nullptr), c.code) << c.name;
  // The magic is the caller's: a packed applet is not a compressed file.
  EXPECT_EQ(unpack(pack("abc", PAK_MAGIC_APPLET), nullptr), ERR_PAKFORMAT);
}

TEST(Pack, ReservedBytesAreSkippedWhateverTheyHold)
{
  std::vector<uint8_t> packed = pack("hello");
  for (int i = 4; i < 8; i++) packed[i] = 0xA5;
  std::string back;
  ASSERT_EQ(unpack(packed, &back), ERR_NONE);
  EXPECT_EQ(back, "hello");
}

TEST(Pack, SmallMemoryBufferGetsTheBeginning)
{
  std::string text = big_text();
  std::vector<uint8_t> packed = pack(text, PAK_MAGIC_APPLET);
  struct Src {
    const std::vector<uint8_t>* v;
    size_t pos = 0;
    static size_t read(void* c, void* buf, size_t n)
    {
      auto* s = static_cast<Src*>(c);
      size_t left = s->v->size() - s->pos;
      if (n > left) n = left;
      std::memcpy(buf, s->v->data() + s->pos, n);
      s->pos += n;
      return n;
    }
    static int at_end(void* c)
    {
      auto* s = static_cast<Src*>(c);
      return s->pos >= s->v->size();
    }
  } src{&packed};
  char head[2048];
  uint64_t got = 0;
  ASSERT_EQ(pak_unpack_stream(PAK_MAGIC_APPLET, PakInput{&src, Src::read, Src::at_end}, nullptr,
                              head, sizeof head, &got, nullptr),
            ERR_NONE);
  EXPECT_EQ(got, sizeof head);
  EXPECT_EQ(std::string(head, sizeof head), text.substr(0, sizeof head));
}

TEST(Pack, BytesAfterTheStreamAreNotConsumed)
{
  std::vector<uint8_t> packed = pack("payload");
  size_t stream_end = packed.size();
  packed.insert(packed.end(), {'I', 0, 0, 0});
  uint64_t consumed = 0;
  std::string back;
  ASSERT_EQ(unpack(packed, &back, &consumed), ERR_NONE);
  EXPECT_EQ(consumed, stream_end);
}

TEST(Pack, ZlibResultsMapToCodes)
{
  struct {
    int z;
    ErrorCode code;
  } cases[] = {{-1, ERR_ZLIBIO},      {-2, ERR_ZLIBSTREAM}, {-3, ERR_ZLIBDATA},
               {-4, ERR_MEM},         {-6, ERR_ZLIBVERSION}, {-5, ERR_UNKNOWN}, {42, ERR_UNKNOWN}};
  for (auto c : cases) EXPECT_EQ(zlib_error_code(c.z), c.code) << c.z;
}

}  // namespace
