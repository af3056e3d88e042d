// The port frame without sockets: the name hash, the frame check table, and
// the owner's answer and queue.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/ports.h"

namespace {

// A byte source in memory: `at` counts the bytes already handed out, so the header and the payload
// can be fetched by separate reads. It never passes data.size().
struct Bytes {
  std::string data;
  size_t at = 0;
};

// All or nothing: when fewer than n bytes are left, nothing is copied and `at` stays. Comparing n
// with the remainder avoids at + n, which could wrap for a huge n.
bool read_from(void* ctx, void* buffer, size_t n)
{
  auto* b = static_cast<Bytes*>(ctx);
  if (b->data.size() - b->at < n) return false;
  std::memcpy(buffer, b->data.data() + b->at, n);
  b->at += n;
  return true;
}

// Low byte first whatever the host's byte order: 0x12345678 becomes 78 56 34 12.
std::string u32(uint32_t v)
{
  std::string s;
  for (int i = 0; i < 4; i++) s.push_back(static_cast<char>(v >> (8 * i)));
  return s;
}

// The length is passed apart from the payload so that a case can claim a length its bytes don't
// have.
std::string frame(uint32_t tag, uint32_t length, const std::string& payload)
{
  return u32(tag) + u32(length) + payload;
}

TEST(PortFrame, NameHashIsFnv1a64InHex)
{
  // Reference values of FNV-1a 64.
  EXPECT_EQ(port_name_hash(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(port_name_hash("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(port_name_hash("foobar"), 0x85944171f73967e8ull);
  char name[17];
  port_socket_name("a", name);
  EXPECT_STREQ(name, "af63dc4c8601ec8c");
  port_socket_name("../../etc/passwd", name);
  EXPECT_EQ(std::strspn(name, "0123456789abcdef"), 16u);  // a name never becomes a path
}

TEST(PortFrame, ReaderChecksTagLengthAndZeros)
{
  // The explicit 11 (4 + 1 + 5 + 1) keeps both zeros; without a count the string would end after
  // "port".
  const std::string ok("port\0hello\0", 11);
  struct Case {
    const char* name;
    std::string bytes;
    int status;
  };
  // The frame over the limit carries no payload at all. A reader that tried to fetch it before
  // checking the length would report PORT_FRAME_SHORT instead.
  const Case cases[] = {
      {"a whole frame", frame(PORT_TAG, 11, ok), PORT_FRAME_OK},
      {"an empty text", frame(PORT_TAG, 6, std::string("port\0\0", 6)), PORT_FRAME_OK},
      {"short header", u32(PORT_TAG) + "ab", PORT_FRAME_SHORT},
      {"wrong tag", frame(0xAF1609AE, 11, ok), PORT_FRAME_BAD_TAG},
      {"over 1 MiB, refused unread", frame(PORT_TAG, PORT_FRAME_MAX + 1, ""), PORT_FRAME_TOO_LONG},
      {"length beyond the bytes sent", frame(PORT_TAG, 40, ok), PORT_FRAME_SHORT},
      {"no zero after the text", frame(PORT_TAG, 10, std::string("port\0hello", 10)), PORT_FRAME_BAD_PAYLOAD},
      {"no zero after the name", frame(PORT_TAG, 5, std::string("port\0", 5)), PORT_FRAME_BAD_PAYLOAD},
      {"one byte", frame(PORT_TAG, 1, std::string("\0", 1)), PORT_FRAME_BAD_PAYLOAD},
      {"nothing", frame(PORT_TAG, 0, ""), PORT_FRAME_BAD_PAYLOAD},
  };
  for (const Case& c : cases) {
    Bytes b{c.bytes};
    std::string payload;
    EXPECT_EQ(port_frame_read(read_from, &b, &payload), c.status) << c.name;
    if (c.status == PORT_FRAME_OK) {
      // The payload starts after tag and length, four bytes each, and keeps its zeros.
      EXPECT_EQ(payload, c.bytes.substr(8)) << c.name;
    }
  }
}

TEST(PortFrame, BuildIsWhatTheReaderTakes)
{
  std::string f;
  ASSERT_TRUE(port_frame_build("my port", "open \"a b\"", &f));
  // 7 bytes of name, 10 of text and a zero after each make 19.
  EXPECT_EQ(f, frame(PORT_TAG, 19, std::string("my port\0open \"a b\"\0", 19)));
  Bytes b{f};
  std::string payload;
  EXPECT_EQ(port_frame_read(read_from, &b, &payload), PORT_FRAME_OK);
  // The text alone fills the limit, so the name and the two zeros push the payload over it.
  std::string big(PORT_FRAME_MAX, 'x');
  EXPECT_FALSE(port_frame_build("p", big.c_str(), &f));
}

TEST(PortFrame, OwnerAnswersOnlyForItsName)
{
  port_set_owned_name("");
  const std::string msg("alpha\0hi there\0", 15);
  EXPECT_EQ(port_message_receive(msg.data(), msg.size()), 0) << "no port";
  port_set_owned_name("alpha");
  struct Case {
    const char* name;
    std::string payload;
    int answer;
  };
  // The name has to match in full: neither a longer nor a shorter one gets a 1. The probe and the
  // message are both answered 1, but only the message may reach the queue.
  const Case cases[] = {
      {"another name of the same hash", std::string("alphabet\0hi\0", 12), 0},
      {"a prefix of the name", std::string("alph\0hi\0", 8), 0},
      {"the probe", std::string("alpha\0__TESTPORT\0", 17), 1},
      {"no zero at the end", std::string("alpha\0hi", 8), 0},
      {"a message", msg, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(port_message_receive(c.payload.data(), c.payload.size()), c.answer) << c.name;
  // Five characters and the terminator fit. The rest of "hi there" is lost, since the next take
  // finds nothing.
  char text[6];
  ASSERT_EQ(port_message_take(text, sizeof text), 1);
  EXPECT_STREQ(text, "hi th");  // cut to the buffer, terminated
  EXPECT_EQ(port_message_take(text, sizeof text), 0) << "the probe is not queued";
  // The owned name outlives the test, so it is cleared for whichever test runs next.
  port_set_owned_name("");
}

}  // namespace
