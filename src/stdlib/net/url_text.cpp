#include "stdlib/net/url_text.h"

#include <cstring>

namespace {

constexpr const char* kEscaped = "\"<>%\\^[]`+$,";

bool must_escape(unsigned char c) { return c <= 32 || c > 122 || std::strchr(kEscaped, c) != nullptr; }

int hex_value(char c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool starts_with_nocase(std::string_view text, std::string_view prefix)
{
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); i++) {
    char a = text[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != prefix[i]) return false;
  }
  return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of a leading "scheme://", 0 when there is none.
size_t scheme_length(const std::string& url)
{
  size_t i = 0;
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (url.empty() || !alpha(url[0])) return 0;
  while (i < url.size() && (alpha(url[i]) || is_digit(url[i]) || url[i] == '+' || url[i] == '-' || url[i] == '.'))
    i++;
  return url.compare(i, 3, "://") == 0 ? i + 3 : 0;
}

}  // namespace

std::string url_escape(std::string_view text)
{
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (must_escape(c)) {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

bool url_unescape_safe(std::string_view text, std::string* out)
{
  out->clear();
  out->reserve(text.size());
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] != '%') {
      out->push_back(text[i]);
      continue;
    }
    int digits = 0, value = 0;
    while (digits < 2 && i + 1 + digits < text.size()) {
      int h = hex_value(text[i + 1 + digits]);
      if (h < 0) break;
      value = value * 16 + h;
      digits++;
    }
    if (digits == 0) return false;
    auto c = static_cast<unsigned char>(value);
    if (value >= 33 && value <= 122 && !must_escape(c))
      out->push_back(static_cast<char>(c));
    else
      out->append(text.substr(i, 1 + digits));
    i += digits;
  }
  return true;
}

bool url_has_control_byte(std::string_view text)
{
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 32 || c == 127) return true;
  }
  return false;
}

ErrorCode url_split(std::string_view url, UrlParts* out)
{
  *out = UrlParts{};
  if (url_has_control_byte(url)) return ERR_BADURL;
  std::string_view rest;
  if (starts_with_nocase(url, "http://")) {
    out->scheme = URL_HTTP;
    out->port = 80;
    rest = url.substr(7);
  } else if (starts_with_nocase(url, "ftp://")) {
    out->scheme = URL_FTP;
    out->port = 21;
    rest = url.substr(6);
  } else {
    return ERR_UNKPROTOCOL;
  }
  size_t slash = rest.find('/');
  std::string hostpart(rest.substr(0, slash));
  out->path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  out->authority = hostpart;
  if (out->scheme == URL_FTP && out->path.size() > 7 &&
      out->path.compare(out->path.size() - 7, 6, ";type=") == 0) {
    char type = out->path.back();
    if (type != 'a' && type != 'i') return ERR_BADURL;
    out->ftp_type = type;
    out->path.resize(out->path.size() - 7);
  }
  size_t at = hostpart.rfind('@');
  if (at != std::string::npos) {
    size_t colon = hostpart.find(':');
    if (colon == std::string::npos || colon == 0 || hostpart.find('@') < colon || colon + 1 == at)
      return ERR_BADURL;
    out->user = hostpart.substr(0, colon);
    out->password = hostpart.substr(colon + 1, at - colon - 1);
    if (out->user.size() > 255 || out->password.size() > 255) return ERR_BADURL;
    out->has_credentials = true;
    hostpart.erase(0, at + 1);
  }
  size_t colon = hostpart.find(':');
  if (colon != std::string::npos) {
    if (colon + 1 >= hostpart.size() || !is_digit(hostpart[colon + 1])) return ERR_BADURL;
    long port = 0;
    for (size_t i = colon + 1; i < hostpart.size() && is_digit(hostpart[i]); i++) {
      port = port * 10 + (hostpart[i] - '0');
      if (port > 65535) return ERR_BADURL;
    }
    out->port = static_cast<int>(port);
    hostpart.resize(colon);
  }
  out->host = hostpart;
  return ERR_NONE;
}

std::string url_authority_without_credentials(const std::string& authority)
{
  size_t at = authority.rfind('@');
  return at == std::string::npos ? authority : authority.substr(at + 1);
}

std::string url_resolve(const std::string& base, const std::string& location)
{
  if (scheme_length(location) > 0) return location;
  size_t scheme_end = scheme_length(base);
  if (location.compare(0, 2, "//") == 0) return base.substr(0, scheme_end >= 2 ? scheme_end - 2 : 0) + location;
  size_t path_start = base.find('/', scheme_end);
  if (path_start == std::string::npos) path_start = base.size();
  std::string origin = base.substr(0, path_start);
  if (location.empty()) return base;
  if (location[0] == '/') return origin + location;
  size_t query = base.find('?', path_start);
  std::string path = base.substr(path_start, query == std::string::npos ? std::string::npos : query - path_start);
  if (location[0] == '?') return origin + (path.empty() ? "/" : path) + location;
  size_t last = path.rfind('/');
  std::string dir = last == std::string::npos ? "/" : path.substr(0, last + 1);
  return origin + dir + location;
}
