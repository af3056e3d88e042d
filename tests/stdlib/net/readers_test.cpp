// The HTTP response and FTP reply readers on answers held in memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error/error.h"
#include "stdlib/net/ftp_reply.h"
#include "stdlib/net/http_reader.h"

namespace {

// Feeds fixed byte strings through the HTTP and FTP readers and compares what comes out with
// tables of expected results. Two helpers do the driving: each builds a MemoryPeer over the bytes,
// clears the stored error argument, runs the reader and packs code, number, text and error detail
// into one struct. The HTTP helper chains status, headers and body, stopping at the first error,
// while the FTP helper makes a single call. The remaining tests call the line parsers directly,
// without a peer.
struct Response {
  ErrorCode code;
  int status;
  std::string body;
  int detail;  // the stored "%d" of an error
};

// Reads a response the way the URL client does.
Response read_response(const std::string& bytes)
{
  MemoryPeer peer(bytes);
  std::vector<char> status_line(HTTP_STATUS_LINE_SIZE), line(HTTP_HEADER_LINE_SIZE);
  Response r{ERR_NONE, 0, "", 0};
  // The error argument outlives a call, so it is cleared first; otherwise a case could report the
  // detail left behind by the case before it.
  set_error_arg_index(0);
  // Interim answers are passed over here: in the case with two "100 Continue" heads the status
  // that comes back is 201. The caller supplies both line buffers, and a status line of over 2000
  // characters ends in ERR_MEM.
  r.code = http_read_final_status(peer, status_line.data(), line.data(), &r.status);
  // This is the head before any header has been seen. The 404 case has no headers, so its body
  // runs until the peer has no more bytes.
  HttpHead head{-1, false, false, {}};
  // Each later step needs the peer to stand just behind the part before it, so an error skips the
  // rest and its code is the one kept.
  if (!r.code) r.code = http_read_headers(peer, line.data(), &head);
  if (!r.code) r.code = http_read_body(peer, line.data(), head);
  // The body is taken after a failure too, which lets a case check what had arrived: a 5-byte
  // chunk cut after "hel" gives ERR_RECVCLOSED and the body "hel".
  r.body = peer.body;
  r.detail = error_arg_index();
  return r;
}

TEST(HttpReader, StatusHeadersAndBodies)
{
  // Sizes are tried on both sides of the signed 64-bit limit. Length 9223372036854775807 is
  // accepted and then fails as closed after "xy", while one more is refused with detail 3000
  // before any body is read. Chunk sizes are hexadecimal, so "A;ext" announces 10 bytes.
  struct Case {
    std::string bytes;
    ErrorCode code;
    int status;
    std::string body;
    int detail;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef", ERR_NONE, 200, "abc", 0},
      {"HTTP/1.0 404 Nope\n\nall of it", ERR_NONE, 404, "all of it", 0},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\nA;ext\r\n0123456789\r\n0\r\n",
       ERR_NONE, 200, "hello0123456789", 0},
      {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 100 Continue\r\nA: b\r\n\r\nHTTP/1.1 201 Made\r\n\r\nx",
       ERR_NONE, 201, "x", 0},
      {"HTTP/1.1 200 OK\r\nCONTENT-LENGTH:2\r\n\r\nxyz", ERR_NONE, 200, "xy", 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: 9223372036854775807\r\n\r\nxy", ERR_RECVCLOSED, 200, "xy", 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: 9223372036854775808\r\n\r\nxy", ERR_HTTPERROR, 200, "", 3000},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7fffffffffffffff\r\nab", ERR_RECVCLOSED, 200, "ab", 0},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n8000000000000000\r\n", ERR_HTTPERROR, 200, "", 3000},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n;5\r\n", ERR_HTTPERROR, 200, "", 3000},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", ERR_RECVCLOSED, 200, "hel", 0},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: compress\r\n\r\n", ERR_HTTPTE, 200, "", 0},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: identity\r\n\r\nid", ERR_NONE, 200, "id", 0},
      {"HTTP/1.1 200 OK\r\nX: 1\r\n", ERR_RECVCLOSED, 200, "", 0},
      {"http/1.1 200 OK\r\n\r\n", ERR_HTTPERROR, 0, "", 1001},
      {"HTTP/ 200 OK\r\n\r\n", ERR_HTTPERROR, 0, "", 1002},
      {"HTTP/1.1\r\n\r\n", ERR_HTTPERROR, 0, "", 1003},
      {"HTTP/1.1 200 " + std::string(2000, 'x') + "\r\n\r\n", ERR_MEM, 0, "", 0},
      {"", ERR_RECVCLOSED, 0, "", 0},
  };
  for (const Case& c : cases) {
    Response r = read_response(c.bytes);
    // Failure messages show only the first 60 bytes, because one case carries a 2000-character
    // status line.
    std::string what = c.bytes.substr(0, 60);
    EXPECT_EQ(r.code, c.code) << what;
    EXPECT_EQ(r.status, c.status) << what;
    EXPECT_EQ(r.body, c.body) << what;
    // The detail has a meaning here only for ERR_HTTPERROR; the zeros in the other rows are not
    // compared.
    if (c.code == ERR_HTTPERROR) {
      EXPECT_EQ(r.detail, c.detail) << what;
    }
  }
}

TEST(HttpReader, LocationIsKeptWithoutItsBlanks)
{
  HttpHead head{-1, false, false, {}};
  EXPECT_EQ(http_parse_header("Location:   /next?x=1  ", &head), ERR_NONE);
  EXPECT_TRUE(head.has_location);
  EXPECT_EQ(head.location, "/next?x=1");
  // The same head is used again on purpose: a name that merely ends in "Location" must leave the
  // stored target alone.
  EXPECT_EQ(http_parse_header("X-Location: /other", &head), ERR_NONE);
  EXPECT_EQ(head.location, "/next?x=1");
}

struct Reply {
  ErrorCode code;
  int number;
  std::string text;
  int detail;
};

Reply read_reply(const std::string& bytes)
{
  MemoryPeer peer(bytes);
  Reply r{ERR_NONE, 0, "", 0};
  set_error_arg_index(0);
  r.code = ftp_read_reply(peer, &r.number, &r.text);
  r.detail = error_arg_index();
  return r;
}

TEST(FtpReply, SingleAndMultiLineReplies)
{
  // A reply opened by "230-" ends at a line with the same number and a blank. Free text, indented
  // digits and "230x" are passed over, but another number at the line start, as in "231 other", is
  // an error with detail 1.
  struct Case {
    std::string bytes;
    ErrorCode code;
    int number;
    const char* text;
    int detail;
  } cases[] = {
      {"220 ready\r\n", ERR_NONE, 220, "220 ready", 0},
      {"230-Welcome\r\n230-more\r\n230 in\r\n", ERR_NONE, 230, "230 in", 0},
      {"230-Welcome\r\nfree text\r\n  211 indented\r\n230x not an end\r\n230 in\r\n", ERR_NONE, 230, "230 in", 0},
      {"230-Welcome\r\n231 other\r\n", ERR_FTPERROR, 230, "", 1},
      {"230-Welcome\r\n231-other\r\n230 in\r\n", ERR_FTPERROR, 230, "", 1},
      {"230-Welcome\r\nno end", ERR_RECVCLOSED, 230, "", 0},
      {"hello\r\n", ERR_NONE, 0, "hello", 0},
      {"22\r\n", ERR_NONE, 22, "22", 0},
      {"", ERR_RECVCLOSED, 0, "", 0},
      {std::string(1100, '2') + "\r\n", ERR_MEM, 0, "", 0},
  };
  for (const Case& c : cases) {
    Reply r = read_reply(c.bytes);
    std::string what = c.bytes.substr(0, 40);
    EXPECT_EQ(r.code, c.code) << what;
    // Number and text are compared for successful replies only, so the 230 in the failing rows is
    // not checked.
    if (c.code == ERR_NONE) {
      EXPECT_EQ(r.number, c.number) << what;
      EXPECT_EQ(r.text, c.text) << what;
    }
    if (c.code == ERR_FTPERROR) {
      EXPECT_EQ(r.detail, c.detail) << what;
    }
  }
}

TEST(FtpReply, PassiveAddressesAndSizes)
{
  // The six numbers are the first ones after the reply code, with or without parentheses; a
  // seventh is ignored. Fewer than six, or a number above 255, fails, and then n is not compared.
  struct Pasv {
    const char* text;
    bool ok;
    uint8_t n[6];
  } pasv[] = {
      {"227 Entering Passive Mode (127,0,0,1,4,210)", true, {127, 0, 0, 1, 4, 210}},
      {"227 =10,9,9,9,0,21 and 7 more", true, {10, 9, 9, 9, 0, 21}},
      {"227 (1,2,3,4,5,6,7)", true, {1, 2, 3, 4, 5, 6}},
      {"227 (1,2,3,4,5)", false, {}},
      {"227 (1,2,3,4,5,256)", false, {}},
      {"227 (1,2,3,4,5,99999999999999999999)", false, {}},
      {"227 no numbers", false, {}},
      {"227", false, {}},
  };
  for (const Pasv& p : pasv) {
    uint8_t n[6] = {};
    EXPECT_EQ(ftp_parse_pasv(p.text, n), p.ok ? 1 : 0) << p.text;
    if (p.ok) {
      for (int i = 0; i < 6; i++) EXPECT_EQ(n[i], p.n[i]) << p.text << " " << i;
    }
  }
  uint64_t size = 0;
  // The size is larger than 32 bits can hold, so a narrower type inside the parser would show up
  // here.
  EXPECT_EQ(ftp_parse_size("213 123456789012", &size), 1);
  EXPECT_EQ(size, 123456789012u);
  EXPECT_EQ(ftp_parse_size("213 ", &size), 0);
  EXPECT_EQ(ftp_parse_bytes_note("150 Opening BINARY mode for f (2048 bytes)", &size), 1);
  EXPECT_EQ(size, 2048u);
  // The number counts only when the word "bytes" follows it, and "bytes" without a number is not
  // enough either.
  EXPECT_EQ(ftp_parse_bytes_note("150 Here (2048 octets)", &size), 0);
  EXPECT_EQ(ftp_parse_bytes_note("150 bytes", &size), 0);
}

}  // namespace
