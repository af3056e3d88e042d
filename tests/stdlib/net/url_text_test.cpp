// URL texts: the escapes, the split into parts, and redirect targets.
#include <gtest/gtest.h>

#include <string>

#include "stdlib/net/url_text.h"

namespace {

// Runs the URL functions on tables of texts and compares the results exactly, including the case
// of hex digits and of host names. Escaping and unescaping are tested apart because they are not
// inverses: unescaping leaves some escapes as they stand. Splitting has one table for accepted
// URLs, compared part by part, and one for refused URLs, where only the error code counts.
// Resolving works on whole texts and returns a new URL.
TEST(UrlEscape, EscapesBlanksControlsHighBytesAndTheTwelve)
{
  struct Case {
    // The input is a std::string built with an explicit length, because a C string would end at
    // the zero byte that has to come out as "%00".
    std::string in, out;
  } cases[] = {
      {"plain/path?a=1&b=2#f", "plain/path?a=1&b=2#f"},
      {"a b", "a%20b"},
      {"\"<>%\\^[]`+$,", "%22%3c%3e%25%5c%5e%5b%5d%60%2b%24%2c"},
      {"{|}~", "%7b%7c%7d%7e"},
      {std::string("\x01\x7f\x80\xff", 4), "%01%7f%80%ff"},
      {std::string("nul\0byte", 8), "nul%00byte"},
      {"!z", "!z"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(url_escape(c.in), c.out) << c.in;
}

TEST(UrlUnescape, DecodesOnlyWhatNeedsNoEscape)
{
  // A decoded value stays escaped when it is below 33, above 122 or one of the twelve. "%4g" reads
  // the single digit 4, which is below 33, so the text is kept; "x%414" takes 41 as 'A' and leaves
  // the last 4 as plain text. A percent sign with no hex digit behind it is a failure.
  struct Case {
    const char* in;
    bool ok;
    const char* out;
  } cases[] = {
      {"%41%42c", true, "ABc"},
      {"%20stays", true, "%20stays"},
      {"%7a%7b", true, "z%7b"},       // 122 decodes, 123 does not
      {"%21", true, "!"},             // 33 is the first that decodes
      {"%2b%25", true, "%2b%25"},     // '+' and '%' are among the twelve
      {"%4g", true, "%4g"},           // one digit: value 4, kept
      {"%4", true, "%4"},
      {"%6", true, "%6"},
      {"x%414", true, "xA4"},         // at most two digits
      {"%", false, ""},
      {"a%g", false, ""},
      {"", true, ""},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(url_unescape_safe(c.in, &out), c.ok) << c.in;
    // The output is compared only after success; nothing is expected of it when the call fails.
    if (c.ok) {
      EXPECT_EQ(out, c.out) << c.in;
    }
  }
}

TEST(UrlSplit, PartsOfGoodUrls)
{
  // In "us er:p:a@ss@host" the last '@' ends the credentials and the first ':' ends the user, so
  // the password is "p:a@ss". The port "80x" is read up to the first character that is no digit. A
  // ";type=" ending is cut off for FTP only.
  struct Case {
    const char* url;
    UrlScheme scheme;
    const char* host;
    int port;
    const char* path;
    const char* user;
    const char* password;
    char type;
  } cases[] = {
      {"http://example.org", URL_HTTP, "example.org", 80, "/", "", "", 0},
      {"HTTP://Example.org:8080/a/b?c", URL_HTTP, "Example.org", 8080, "/a/b?c", "", "", 0},
      {"ftp://host/pub/file.bin", URL_FTP, "host", 21, "/pub/file.bin", "", "", 0},
      {"ftp://u:p@host:2121/f;type=a", URL_FTP, "host", 2121, "/f", "u", "p", 'a'},
      {"ftp://host/file;type=i", URL_FTP, "host", 21, "/file", "", "", 'i'},
      {"ftp://host/;type=a", URL_FTP, "host", 21, "/", "", "", 'a'},
      {"http://host/f;type=x", URL_HTTP, "host", 80, "/f;type=x", "", "", 0},  // HTTP keeps it
      {"http://us er:p:a@ss@host/", URL_HTTP, "host", 80, "/", "us er", "p:a@ss", 0},
      {"http://host:80x/", URL_HTTP, "host", 80, "/", "", "", 0},
  };
  for (const Case& c : cases) {
    // A new UrlParts for each row keeps a port, user or type from an earlier URL out of this
    // result.
    UrlParts p;
    ASSERT_EQ(url_split(c.url, &p), ERR_NONE) << c.url;
    EXPECT_EQ(p.scheme, c.scheme) << c.url;
    EXPECT_EQ(p.host, c.host) << c.url;
    EXPECT_EQ(p.port, c.port) << c.url;
    EXPECT_EQ(p.path, c.path) << c.url;
    // Rows without credentials have an empty user, so the expected flag can be derived from that
    // column.
    EXPECT_EQ(p.has_credentials, *c.user != 0) << c.url;
    EXPECT_EQ(p.user, c.user) << c.url;
    EXPECT_EQ(p.password, c.password) << c.url;
    EXPECT_EQ(p.ftp_type, c.type) << c.url;
  }
}

TEST(UrlSplit, BadUrls)
{
  // A port needs at least one digit and must not exceed 65535. Both user and password must be
  // non-empty once there is an '@', and the user may hold no '@' itself. The explicit lengths keep
  // the zero byte and the character after it inside the text.
  struct Case {
    std::string url;
    ErrorCode code;
  } cases[] = {
      {"https://host/", ERR_UNKPROTOCOL},
      {"host/path", ERR_UNKPROTOCOL},
      {"http://host/a\r\nX: y", ERR_BADURL},
      {"http://host/a\tb", ERR_BADURL},
      {std::string("http://host/a\x7f", 14), ERR_BADURL},
      {std::string("ftp://host/a\0b", 14), ERR_BADURL},
      {"http://user@host/", ERR_BADURL},
      {"http://:pw@host/", ERR_BADURL},
      {"http://user:@host/", ERR_BADURL},
      {"http://us@er:pw@host/", ERR_BADURL},
      {"http://host:/", ERR_BADURL},
      {"http://host:x/", ERR_BADURL},
      {"http://host:65536/", ERR_BADURL},
      {"ftp://host/f;type=d", ERR_BADURL},
      {"http://" + std::string(256, 'u') + ":p@host/", ERR_BADURL},
  };
  for (const Case& c : cases) {
    UrlParts p;
    EXPECT_EQ(url_split(c.url, &p), c.code) << c.url;
  }
}

TEST(UrlResolve, LocationsAgainstTheirRequest)
{
  struct Case {
    const char* base;
    const char* location;
    const char* out;
  } cases[] = {
      {"http://h/a/b?q", "http://other/x", "http://other/x"},
      {"http://h/a/b?q", "FTP://f/x", "FTP://f/x"},
      {"http://h:81/a/b?q", "/root", "http://h:81/root"},
      {"http://h/a/b?q", "c", "http://h/a/c"},
      {"http://h/a/b/", "c?d", "http://h/a/b/c?d"},
      {"http://h/a/b?q/z", "?r", "http://h/a/b?r"},
      {"http://h", "x", "http://h/x"},
      {"http://h", "?x", "http://h/?x"},
      {"http://h/a", "//g/p", "http://g/p"},
      {"http://u:p@h/a", "/b", "http://u:p@h/b"},
      {"http://h/a", "", "http://h/a"},
  };
  for (const Case& c : cases) EXPECT_EQ(url_resolve(c.base, c.location), c.out) << c.base << " " << c.location;
}

}  // namespace
