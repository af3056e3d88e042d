// This program's port and its listener thread, reached by raw socket
// clients: a message is queued and answered 1, a frame the listener refuses
// is answered 0 and queues nothing, a replaced port's socket goes.
// (Two players talking: tests/e2e/ports_test.cpp.)
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/ports.h"
#include "support/run_in_folder.h"

namespace {

namespace fs = std::filesystem;

std::string u32(uint32_t v)
{
  std::string s;
  for (int i = 0; i < 4; i++) s.push_back(static_cast<char>(v >> (8 * i)));
  return s;
}

// Points XDG_RUNTIME_DIR at the test's folder, so the sockets are created where socket_of looks
// and not among those of the user's session.
class Port : public pm_test::FolderTest {
 protected:
  Port() : FolderTest("pm_port") {}
  void SetUp() override
  {
    FolderTest::SetUp();
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  }
  void TearDown() override
  {
    // Closed first, while the variable and the folder that the socket lives in are still there.
    port_close();
    unsetenv("XDG_RUNTIME_DIR");
    FolderTest::TearDown();
  }
  fs::path socket_of(const char* name) const
  {
    // 16 hex digits and the terminator.
    char file[17];
    port_socket_name(name, file);
    return dir_ / "pantomime-ports" / file;
  }
  // Connects to name's socket, sends bytes, returns the answer byte (-1: none).
  int ask(const char* name, const std::string& bytes) const
  {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = socket_of(name).string();
    // One byte more than the size brings the terminating zero along.
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int answer = -1;
    // MSG_NOSIGNAL turns a connection the listener has already closed into a failed send;
    // otherwise SIGPIPE would end the test program.
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
      // Unsigned, so that an answer byte of 255 can't be mistaken for the -1 that means no answer.
      unsigned char byte;
      if (recv(fd, &byte, 1, 0) == 1) answer = byte;
    }
    close(fd);
    return answer;
  }
};

TEST_F(Port, TheListenerQueuesWhatIsForItsName)
{
  ASSERT_EQ(create_port("unit"), ERR_NONE);
  std::string frame;
  ASSERT_TRUE(port_frame_build("unit", "hello there", &frame));
  // The answer also serves as the synchronisation: the message is taken right after it without a
  // wait, so the listener has to queue before it answers.
  EXPECT_EQ(ask("unit", frame), 1);
  char text[64];
  ASSERT_EQ(port_message_take(text, sizeof text), 1);
  EXPECT_STREQ(text, "hello there");
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Each entry breaks one rule. The first sends just the eight header bytes, so its 0 must come
  // from the length alone; "unix" has the length of "unit", so only comparing the names tells them
  // apart.
  const Case refused[] = {
      {"over 1 MiB", u32(PORT_TAG) + u32(PORT_FRAME_MAX + 1)},
      {"wrong tag", u32(0x12345678) + u32(7) + std::string("unit\0x\0", 7)},
      {"no zero after the text", u32(PORT_TAG) + u32(6) + std::string("unit\0x", 6)},
      {"another name", u32(PORT_TAG) + u32(7) + std::string("unix\0x\0", 7)},
  };
  for (const Case& c : refused) EXPECT_EQ(ask("unit", c.bytes), 0) << c.name;
  EXPECT_EQ(port_message_take(text, sizeof text), 0);
}

TEST_F(Port, ASenderThatStopsHalfwayIsAnsweredAfterTwoSeconds)
{
  ASSERT_EQ(create_port("unit"), ERR_NONE);
  auto start = std::chrono::steady_clock::now();
  // The header promises 20 bytes and 4 follow. ask() keeps its socket open while it waits for the
  // answer, so the listener sees no end of stream and only its own time limit can end the read.
  EXPECT_EQ(ask("unit", u32(PORT_TAG) + u32(20) + "unit"), 0);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The lower bound proves that the listener waited for the rest; the upper one leaves a slow
  // machine two seconds to spare.
  EXPECT_GE(seconds, 1.5);
  EXPECT_LT(seconds, 4.0);
  // The listener serves the next one.
  std::string frame;
  ASSERT_TRUE(port_frame_build("unit", "next", &frame));
  EXPECT_EQ(ask("unit", frame), 1);
}

TEST_F(Port, ASecondPortReplacesTheFirst)
{
  ASSERT_EQ(create_port("first"), ERR_NONE);
  EXPECT_TRUE(fs::exists(socket_of("first")));
  // The same name again is an error, whereas a different name closes the old port and takes its
  // place.
  EXPECT_EQ(create_port("first"), ERR_PORTNOTAVAIL);
  ASSERT_EQ(create_port("second"), ERR_NONE);
  EXPECT_FALSE(fs::exists(socket_of("first")));
  // A program can't send to its own port.
  EXPECT_EQ(send_port_message("second", "x"), ERR_WRONGUSAGE);
  std::string frame;
  ASSERT_TRUE(port_frame_build("second", "hi", &frame));
  EXPECT_EQ(ask("second", frame), 1);
  // TearDown closes once more, so port_close must also work with no port open.
  port_close();
  EXPECT_FALSE(fs::exists(socket_of("second")));
  EXPECT_EQ(create_port(""), ERR_CREATEPORT);
  EXPECT_EQ(create_port(std::string(200, 'n').c_str()), ERR_MEM);
}

}  // namespace
