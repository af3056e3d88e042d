// Lexer of the test language: source text -> tokens with their lines.
#pragma once

#include <string>
#include <string_view>

#include "tlc_error.h"

enum class Tok {
  Eof, Name, Number, String,
  // keywords
  And, Break, Do, Else, Elseif, End, False, For, Function, If, In, Local, Nil, Not, Or,
  Repeat, Return, Then, True, Until, While,
  // operators and punctuation
  Plus, Minus, Star, Slash, SlashSlash, Percent, Caret, Amp, Pipe, Tilde, Shl, Shr,
  DotDot, Dots, Eq, Ne, Lt, Le, Gt, Ge, Assign, LParen, RParen, LBrace, RBrace,
  LBracket, RBracket, Semi, Colon, Comma, Dot,
};

struct Token {
  Tok kind = Tok::Eof;
  int line = 1;
  double number = 0;
  std::string text;  // name or string contents
};

// Text of a token kind for messages ("'end'", "<name>").
std::string tok_name(Tok kind);

class Lexer {
 public:
  explicit Lexer(std::string_view src);
  // Reads the next token; throws TlcFail on a malformed one.
  Token next();
  int line() const { return line_; }

 private:
  int peek(size_t ahead = 0) const { return pos_ + ahead < src_.size() ? (unsigned char)src_[pos_ + ahead] : -1; }
  void newline();
  // Level of a long bracket "[==[" at the current position, -1 when there is none.
  int long_bracket_level() const;
  std::string read_long(int level, bool is_comment);
  std::string read_string(char quote);
  double read_number();
  [[noreturn]] void fail(const std::string& msg) const { throw TlcFail{line_, msg}; }

  std::string_view src_;
  size_t pos_ = 0;
  int line_ = 1;
};
