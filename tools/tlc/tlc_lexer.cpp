#include "tlc_lexer.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

struct Keyword {
  const char* text;
  Tok kind;
};
constexpr Keyword kKeywords[] = {
    {"and", Tok::And},       {"break", Tok::Break},   {"do", Tok::Do},         {"else", Tok::Else},
    {"elseif", Tok::Elseif}, {"end", Tok::End},       {"false", Tok::False},   {"for", Tok::For},
    {"function", Tok::Function}, {"if", Tok::If},     {"in", Tok::In},         {"local", Tok::Local},
    {"nil", Tok::Nil},       {"not", Tok::Not},       {"or", Tok::Or},         {"repeat", Tok::Repeat},
    {"return", Tok::Return}, {"then", Tok::Then},     {"true", Tok::True},     {"until", Tok::Until},
    {"while", Tok::While},
};

struct Symbol {
  const char* text;
  Tok kind;
};
// Longest spellings first so that "..." wins over ".." and ".".
constexpr Symbol kSymbols[] = {
    {"...", Tok::Dots}, {"..", Tok::DotDot}, {"//", Tok::SlashSlash}, {"<<", Tok::Shl}, {">>", Tok::Shr},
    {"==", Tok::Eq},    {"~=", Tok::Ne},     {"<=", Tok::Le},         {">=", Tok::Ge},  {"+", Tok::Plus},
    {"-", Tok::Minus},  {"*", Tok::Star},    {"/", Tok::Slash},       {"%", Tok::Percent}, {"^", Tok::Caret},
    {"&", Tok::Amp},    {"|", Tok::Pipe},    {"~", Tok::Tilde},       {"<", Tok::Lt},   {">", Tok::Gt},
    {"=", Tok::Assign}, {"(", Tok::LParen},  {")", Tok::RParen},      {"{", Tok::LBrace}, {"}", Tok::RBrace},
    {"[", Tok::LBracket}, {"]", Tok::RBracket}, {";", Tok::Semi},     {":", Tok::Colon}, {",", Tok::Comma},
    {".", Tok::Dot},
};

bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_hex(int c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int hex_value(int c) { return is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

}  // namespace

std::string tok_name(Tok kind) {
  switch (kind) {
    case Tok::Eof: return "<end of file>";
    case Tok::Name: return "<name>";
    case Tok::Number: return "<number>";
    case Tok::String: return "<string>";
    default: break;
  }
  for (const auto& k : kKeywords)
    if (k.kind == kind) return std::string("'") + k.text + "'";
  for (const auto& s : kSymbols)
    if (s.kind == kind) return std::string("'") + s.text + "'";
  return "?";
}

Lexer::Lexer(std::string_view src) : src_(src) {
  // A first line starting with '#' is a shell line, not code.
  if (src_.size() >= 1 && src_[0] == '#')
    while (pos_ < src_.size() && src_[pos_] != '\n' && src_[pos_] != '\r') pos_++;
}

void Lexer::newline() {
  // "\r\n" and "\n\r" count as one line break.
  int c = peek();
  pos_++;
  int d = peek();
  if ((d == '\n' || d == '\r') && d != c) pos_++;
  line_++;
}

int Lexer::long_bracket_level() const {
  if (peek() != '[') return -1;
  size_t n = 1;
  while (peek(n) == '=') n++;
  return peek(n) == '[' ? int(n - 1) : -1;
}

std::string Lexer::read_long(int level, bool is_comment) {
  int start_line = line_;
  pos_ += size_t(level) + 2;
  // A line break right after the opening bracket is not part of the text.
  if (peek() == '\r' || peek() == '\n') newline();
  std::string out;
  for (;;) {
    int c = peek();
    if (c < 0)
      throw TlcFail{start_line, is_comment ? "unfinished long comment" : "unfinished long string"};
    if (c == ']') {
      size_t n = 1;
      while (peek(n) == '=') n++;
      if (peek(n) == ']' && int(n - 1) == level) {
        pos_ += n + 1;
        return out;
      }
      out += ']';
      pos_++;
    } else if (c == '\n' || c == '\r') {
      newline();
      out += '\n';
    } else {
      out += char(c);
      pos_++;
    }
  }
}

std::string Lexer::read_string(char quote) {
  pos_++;
  std::string out;
  for (;;) {
    int c = peek();
    if (c < 0 || c == '\n' || c == '\r') fail("unfinished string");
    pos_++;
    if (c == quote) return out;
    if (c != '\\') {
      out += char(c);
      continue;
    }
    int e = peek();
    switch (e) {
      case 'a': out += '\a'; pos_++; break;
      case 'b': out += '\b'; pos_++; break;
      case 'f': out += '\f'; pos_++; break;
      case 'n': out += '\n'; pos_++; break;
      case 'r': out += '\r'; pos_++; break;
      case 't': out += '\t'; pos_++; break;
      case 'v': out += '\v'; pos_++; break;
      case '\\': out += '\\'; pos_++; break;
      case '"': out += '"'; pos_++; break;
      case '\'': out += '\''; pos_++; break;
      case '\n':
      case '\r':
        newline();
        out += '\n';
        break;
      case 'x': {
        pos_++;
        if (!is_hex(peek()) || !is_hex(peek(1))) fail("\\x needs two hexadecimal digits");
        out += char(hex_value(peek()) * 16 + hex_value(peek(1)));
        pos_ += 2;
        break;
      }
      default: {
        if (!is_digit(e)) fail("unknown escape sequence in string");
        int v = 0;
        for (int i = 0; i < 3 && is_digit(peek()); i++) v = v * 10 + (peek() - '0'), pos_++;
        if (v > 255) fail("escape value above 255 in string");
        out += char(v);
        break;
      }
    }
  }
}

double Lexer::read_number() {
  size_t start = pos_;
  if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
    pos_ += 2;
    if (!is_hex(peek())) fail("malformed number");
    double v = 0;
    while (is_hex(peek())) v = v * 16 + hex_value(peek()), pos_++;
    if (is_alpha(peek()) || peek() == '.') fail("malformed number");
    return v;
  }
  while (is_digit(peek())) pos_++;
  if (peek() == '.' && peek(1) != '.') {
    pos_++;
    while (is_digit(peek())) pos_++;
  }
  if (peek() == 'e' || peek() == 'E') {
    pos_++;
    if (peek() == '+' || peek() == '-') pos_++;
    if (!is_digit(peek())) fail("malformed number");
    while (is_digit(peek())) pos_++;
  }
  if (is_alpha(peek()) || peek() == '.') fail("malformed number");
  double v = 0;
  const char* first = src_.data() + start;
  const char* last = src_.data() + pos_;
  // ".5" has no leading digit; from_chars wants one.
  std::string tmp;
  if (*first == '.') {
    tmp = "0" + std::string(first, last);
    first = tmp.data();
    last = tmp.data() + tmp.size();
  }
  auto [ptr, ec] = std::from_chars(first, last, v);
  if (ptr != last) fail("malformed number");
  if (ec == std::errc::result_out_of_range) v = HUGE_VAL;
  return v;
}

Token Lexer::next() {
  for (;;) {
    int c = peek();
    if (c < 0) return Token{Tok::Eof, line_, 0, {}};
    if (c == '\n' || c == '\r') {
      newline();
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
      pos_++;
      continue;
    }
    if (c == '-' && peek(1) == '-') {
      pos_ += 2;
      int level = long_bracket_level();
      if (level >= 0) {
        read_long(level, true);
      } else {
        while (peek() >= 0 && peek() != '\n' && peek() != '\r') pos_++;
      }
      continue;
    }
    Token t;
    t.line = line_;
    if (is_alpha(c)) {
      size_t start = pos_;
      while (is_alpha(peek()) || is_digit(peek())) pos_++;
      t.text.assign(src_.substr(start, pos_ - start));
      t.kind = Tok::Name;
      for (const auto& k : kKeywords)
        if (t.text == k.text) t.kind = k.kind;
      return t;
    }
    if (is_digit(c) || (c == '.' && is_digit(peek(1)))) {
      t.kind = Tok::Number;
      t.number = read_number();
      return t;
    }
    if (c == '"' || c == '\'') {
      t.kind = Tok::String;
      t.text = read_string(char(c));
      return t;
    }
    if (c == '[') {
      int level = long_bracket_level();
      if (level >= 0) {
        t.kind = Tok::String;
        t.text = read_long(level, false);
        return t;
      }
    }
    for (const auto& s : kSymbols) {
      size_t n = std::strlen(s.text);
      if (src_.compare(pos_, n, s.text) == 0) {
        pos_ += n;
        t.kind = s.kind;
        return t;
      }
    }
    if (c >= 32 && c < 127) fail(std::string("unexpected character '") + char(c) + "'");
    fail("unexpected byte " + std::to_string(c));
  }
}
