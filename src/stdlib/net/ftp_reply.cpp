#include "stdlib/net/ftp_reply.h"

#include <cstring>

#include "core/error/error.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool three_digits(const char* line) { return is_digit(line[0]) && is_digit(line[1]) && is_digit(line[2]); }

// The leading number of text (at most 9 digits are taken).
int leading_number(const char* text)
{
  int n = 0;
  for (int i = 0; i < 9 && is_digit(text[i]); i++) n = n * 10 + (text[i] - '0');
  return n;
}

// Reads a decimal number of at most 19 digits at text[*pos]; false on overflow.
bool read_u64(const std::string& text, size_t* pos, uint64_t* out)
{
  uint64_t n = 0;
  int digits = 0;
  size_t p = *pos;
  for (; p < text.size() && is_digit(text[p]); p++) {
    if (++digits > 19) return false;
    n = n * 10 + static_cast<uint64_t>(text[p] - '0');
  }
  if (digits == 0) return false;
  *pos = p;
  *out = n;
  return true;
}

}  // namespace

ErrorCode ftp_read_reply(PeerReader& peer, int* code, std::string* text)
{
  char line[FTP_LINE_SIZE];
  ErrorCode e = peer.line(line, sizeof line);
  if (e) return e;
  *code = leading_number(line);
  bool multi = three_digits(line) && line[3] == '-';
  while (multi) {
    if ((e = peer.line(line, sizeof line)) != ERR_NONE) return e;
    if (!three_digits(line) || (line[3] != '-' && line[3] != ' ')) continue;  // free text
    if (leading_number(line) != *code) {
      set_error_arg_index(1);
      return ERR_FTPERROR;
    }
    multi = line[3] == '-';
  }
  text->assign(line);
  return ERR_NONE;
}

int ftp_parse_pasv(const std::string& text, uint8_t numbers[6])
{
  size_t p = 4;
  int count = 0;
  while (count < 6 && p < text.size()) {
    while (p < text.size() && !is_digit(text[p])) p++;
    if (p >= text.size()) break;
    uint64_t n = 0;
    if (!read_u64(text, &p, &n) || n > 255) return 0;
    numbers[count++] = static_cast<uint8_t>(n);
    size_t comma = text.find(',', p);
    if (comma == std::string::npos) break;
    p = comma + 1;
  }
  return count == 6;
}

int ftp_parse_size(const std::string& text, uint64_t* size)
{
  size_t p = 3;
  while (p < text.size() && text[p] == ' ') p++;
  return read_u64(text, &p, size) ? 1 : 0;
}

int ftp_parse_bytes_note(const std::string& text, uint64_t* size)
{
  // The reply's own code is no size.
  const size_t first = 4;
  size_t end = text.size();
  while (end > first && !is_digit(text[end - 1])) end--;
  if (end <= first) return 0;
  size_t start = end;
  while (start > first && is_digit(text[start - 1])) start--;
  if (text.compare(end, 6, " bytes") != 0) return 0;
  size_t p = start;
  return read_u64(text, &p, size) ? 1 : 0;
}
