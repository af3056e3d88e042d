// The socket layer's pure rules: the time a wait may take, the error texts
// and the dotted-quad reader.
#include <gtest/gtest.h>

#include <cstring>

#include "stdlib/net/inet_address.h"
#include "stdlib/net/socket_layer.h"

namespace {

// Checks functions that need no open socket, each through a table of inputs and expected results.
// The timeout rule gets the current time as an argument, so no test waits. The error tests cover
// two directions: numbers to texts through four lookup functions, and system errno values to the
// 10000-range numbers those texts use. The address test parses a text, compares the raw bytes,
// then formats and parses again.
TEST(SocketTimeout, RetryTimeFollowsBlockAndTotal)
{
  // A negative block or total means no such limit. With block 2, total 10 and start 100, at time
  // 109 one second of the total is left, less than the block, so the answer is 1; at 120 the
  // remainder would be -10 and is raised to 0.
  struct Case {
    double block, total, start, now, expected;
  } cases[] = {
      {-1, -1, 100, 150, -1},   // no limit at all
      {-1, 10, 100, 104, 6},    // what is left of the total
      {-1, 10, 100, 130, 0},    // the total is spent
      {2.5, -1, 100, 999, 2.5}, // one wait's limit
      {2, 10, 100, 101, 2},     // the smaller of the two
      {2, 10, 100, 109, 1},
      {2, 10, 100, 120, 0},
      {0, -1, 100, 100, 0},     // registered sockets: never wait
  };
  for (const Case& c : cases) {
    SocketTimeout t{c.block, c.total, c.start};
    EXPECT_DOUBLE_EQ(timeout_get_retry_at(t, c.now), c.expected) << c.block << " " << c.total << " " << c.now;
  }
}

TEST(SocketErrors, TextsOfStatusesAndErrorNumbers)
{
  // The function is part of the row because the same number reads differently by table: 10061 is
  // "connection refused" for a socket but "Connection refused" for a host lookup.
  struct Case {
    const char* (*table)(int);
    int code;
    const char* text;
  } cases[] = {
      {io_error_text, -1, "timeout"},
      {io_error_text, -2, "closed"},
      {io_error_text, -3, "unknown error"},
      {io_error_text, 0, ""},
      {socket_error_text, -2, "closed"},
      {socket_error_text, 10013, "permission denied"},
      {socket_error_text, 10048, "address already in use"},
      {socket_error_text, 10053, "closed"},
      {socket_error_text, 10054, "closed"},
      {socket_error_text, 10056, "already connected"},
      {socket_error_text, 10060, "timeout"},
      {socket_error_text, 10061, "connection refused"},
      {socket_error_text, 10035, "Resource temporarily unavailable"},
      {socket_error_text, 20099, "Unknown error"},
      {host_error_text, -1, "timeout"},
      {host_error_text, 11001, "host not found"},
      {host_error_text, 11002, "Nonauthoritative host not found"},
      {host_error_text, 10061, "Connection refused"},
      {winsock_error_text, 10004, "Interrupted function call"},
      {winsock_error_text, 10047, "Address family not supported by protocol family"},
      {winsock_error_text, 10092, "Winsock.dll version out of range"},
      {winsock_error_text, 10101, "Graceful shutdown in progress"},
      {winsock_error_text, 11004, "Valid name, no data record of requested type"},
      {winsock_error_text, 10059, "Unknown error"},
      {winsock_error_text, 0, "Unknown error"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.table(c.code), c.text) << c.code;
}

TEST(SocketErrors, SystemErrorsMapToTheirNumbers)
{
  // An errno without a number of its own is moved up by 20000, as EDOM shows, while 0 stays 0.
  struct Case {
    int system, net;
  } cases[] = {
      {EAGAIN, 10035}, {EINPROGRESS, 10036}, {ECONNRESET, 10054}, {EPIPE, 10054},
      {ECONNREFUSED, 10061}, {ETIMEDOUT, 10060}, {EADDRINUSE, 10048}, {EHOSTUNREACH, 10065},
      {ENOTCONN, 10057}, {0, 0}, {EDOM, 20000 + EDOM},
  };
  for (const Case& c : cases) EXPECT_EQ(psock_error_from_system(c.system), c.net) << c.system;
}

TEST(DottedQuad, OnlyFourPlainNumbersParse)
{
  // Each part must be one to three digits' worth of value up to 255, with leading zeros allowed.
  // 4294967297 is 2^32 + 1, which would pass as 1 if the sum wrapped in 32 bits.
  struct Case {
    const char* text;
    bool ok;
    uint8_t bytes[4];
  } cases[] = {
      {"1.2.3.4", true, {1, 2, 3, 4}},
      {"255.255.255.255", true, {255, 255, 255, 255}},
      {"0.0.0.0", true, {0, 0, 0, 0}},
      {"127.000.0.001", true, {127, 0, 0, 1}},
      {"1.2.3.4x", false, {}},
      {"1.2.3", false, {}},
      {"1.2.3.4.5", false, {}},
      {"256.1.1.1", false, {}},
      {"1.2.3.4294967297", false, {}},
      {" 1.2.3.4", false, {}},
      {"1.2.3.4 ", false, {}},
      {"1. 2.3.4", false, {}},
      {"+1.2.3.4", false, {}},
      {"1.-2.3.4", false, {}},
      {"1..3.4", false, {}},
      {"", false, {}},
      {"localhost", false, {}},
  };
  for (const Case& c : cases) {
    uint32_t address = 0xdeadbeef;
    EXPECT_EQ(inet_parse_dotted(c.text, &address), c.ok ? 1 : 0) << c.text;
    if (c.ok) {
      // Comparing memory rather than the integer fixes the layout: the first number of the text
      // lies at the lowest address, whatever the byte order of the machine.
      EXPECT_EQ(std::memcmp(&address, c.bytes, 4), 0) << c.text;
      char back[16];
      inet_format_dotted(address, back);
      uint32_t again = 0;
      EXPECT_EQ(inet_parse_dotted(back, &again), 1);
      EXPECT_EQ(again, address);
    }
  }
}

}  // namespace
