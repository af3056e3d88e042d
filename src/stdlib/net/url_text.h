// URL texts of the URL client: percent escapes, the split of a URL into
// scheme, credentials, host, port and path, and the resolution of a
// redirect's Location against the URL it answered.
#pragma once

#include <string>
#include <string_view>

#include "base/error_codes.h"

// Every byte of value 32 or less, above 122, or one of "\"<>%\\^[]`+$,"
// becomes "%" and two lower-case hex digits.
std::string url_escape(std::string_view text);
// Decodes each "%" with one or two hex digits whose value is 33..122 and not
// one of the escaped characters; other escapes stay as they are. False when
// a "%" has no hex digit after it.
bool url_unescape_safe(std::string_view text, std::string* out);

// True when text holds a byte below 32 or the byte 127, which could end a
// request line or add a header or an FTP command.
bool url_has_control_byte(std::string_view text);

enum UrlScheme : int { URL_HTTP = 0, URL_FTP = 1 };

struct UrlParts {
  UrlScheme scheme;
  std::string authority;  // between the scheme and the first "/", as given
  std::string host;
  int port;
  std::string path;  // from the first "/"; "/" when the URL has none
  bool has_credentials;
  std::string user;
  std::string password;
  char ftp_type;  // 'a' or 'i' from a ";type=" suffix, 0 when none
};

// Splits url: ERR_BADURL for a control byte, bad credentials or a bad port,
// ERR_UNKPROTOCOL for a scheme other than "http://" and "ftp://".
ErrorCode url_split(std::string_view url, UrlParts* out);

// The authority without its "user:password@" part.
std::string url_authority_without_credentials(const std::string& authority);

// The absolute URL a Location value names, taken relative to base (an
// absolute URL) when it has no scheme of its own.
std::string url_resolve(const std::string& base, const std::string& location);
