#include "stdlib/net/http_reader.h"

#include <cstring>

#include "core/error/error.h"

namespace {

ErrorCode http_error(int detail)
{
  set_error_arg_index(detail);
  return ERR_HTTPERROR;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c)
{
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The value after "name:" and the blanks behind it, when line starts with the name.
bool field_value(std::string_view line, std::string_view name, std::string_view* value)
{
  if (line.size() < name.size() + 1) return false;
  for (size_t i = 0; i < name.size(); i++)
    if (lower(line[i]) != name[i]) return false;
  if (line[name.size()] != ':') return false;
  size_t p = name.size() + 1;
  while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) p++;
  *value = line.substr(p);
  return true;
}

bool equals_nocase(std::string_view a, std::string_view b)
{
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (lower(a[i]) != b[i]) return false;
  return true;
}

std::string_view trim_end(std::string_view v)
{
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
  return v;
}

constexpr uint64_t kMaxLength = UINT64_MAX >> 1;  // fits a signed 64-bit count

}  // namespace

ErrorCode http_parse_status(const char* line, int* status)
{
  *status = 0;
  if (std::strncmp(line, "HTTP/", 5) != 0) return http_error(1001);
  const char* p = line + 5;
  if (!is_digit(*p)) return http_error(1002);
  while (is_digit(*p) || *p == '.') p++;
  if (*p != ' ') return http_error(1003);
  while (*p == ' ') p++;
  int value = 0;
  for (int digits = 0; is_digit(*p) && digits < 9; p++, digits++) value = value * 10 + (*p - '0');
  *status = value;
  return ERR_NONE;
}

ErrorCode http_parse_header(std::string_view line, HttpHead* head)
{
  std::string_view value;
  if (field_value(line, "content-length", &value)) {
    uint64_t n = 0;
    for (size_t i = 0; i < value.size() && is_digit(value[i]); i++) {
      uint64_t digit = static_cast<uint64_t>(value[i] - '0');
      if (n > (kMaxLength - digit) / 10) return http_error(3000);
      n = n * 10 + digit;
    }
    head->content_length = static_cast<int64_t>(n);
  } else if (field_value(line, "transfer-encoding", &value)) {
    value = trim_end(value);
    if (equals_nocase(value, "chunked"))
      head->chunked = true;
    else if (!equals_nocase(value, "identity"))
      return ERR_HTTPTE;
  } else if (field_value(line, "location", &value)) {
    head->has_location = true;
    head->location.assign(trim_end(value));
  }
  return ERR_NONE;
}

ErrorCode http_parse_chunk_size(const char* line, uint64_t* size)
{
  *size = 0;
  if (hex_value(*line) < 0) return http_error(3000);
  uint64_t n = 0;
  for (const char* p = line; hex_value(*p) >= 0; p++) {
    if (n > (kMaxLength >> 4)) return http_error(3000);
    n = n * 16 + static_cast<uint64_t>(hex_value(*p));
  }
  *size = n;
  return ERR_NONE;
}

ErrorCode http_read_status(PeerReader& peer, char* line_buffer, int* status)
{
  ErrorCode code = peer.line(line_buffer, HTTP_STATUS_LINE_SIZE);
  if (code) return code;
  return http_parse_status(line_buffer, status);
}

ErrorCode http_read_headers(PeerReader& peer, char* line_buffer, HttpHead* head)
{
  for (;;) {
    ErrorCode code = peer.line(line_buffer, HTTP_HEADER_LINE_SIZE);
    if (code) return code;
    if (!line_buffer[0]) return ERR_NONE;
    if ((code = http_parse_header(line_buffer, head)) != ERR_NONE) return code;
  }
}

ErrorCode http_read_final_status(PeerReader& peer, char* status_line, char* header_line, int* status)
{
  ErrorCode code = http_read_status(peer, status_line, status);
  while (!code && *status == 100) {
    HttpHead interim{-1, false, false, {}};
    if ((code = http_read_headers(peer, header_line, &interim)) != ERR_NONE) break;
    code = http_read_status(peer, status_line, status);
  }
  return code;
}

ErrorCode http_read_body(PeerReader& peer, char* line_buffer, const HttpHead& head)
{
  if (head.chunked) {
    for (;;) {
      ErrorCode code = peer.line(line_buffer, HTTP_HEADER_LINE_SIZE);
      if (code) return code;
      uint64_t size = 0;
      if ((code = http_parse_chunk_size(line_buffer, &size)) != ERR_NONE) return code;
      if (size == 0) return ERR_NONE;  // trailers are not read
      if ((code = peer.bytes(size, true)) != ERR_NONE) return code;
      if ((code = peer.bytes(2, false)) != ERR_NONE) return code;
    }
  }
  if (head.content_length > 0) return peer.bytes(static_cast<uint64_t>(head.content_length), true);
  return peer.rest();
}
