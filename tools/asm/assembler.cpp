#include "assembler.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

namespace {

// ---------------------------------------------------------------------------
// Tokens of one line: words (mnemonics, registers, numbers, labels, key=value)
// and string literals. Commas and blanks separate tokens.
struct Token {
  std::string text;  // word text, or the decoded bytes of a string literal
  bool quoted = false;
};

struct AsmError {
  int line;
  std::string text;
};

[[noreturn]] void fail(int line, std::string text) { throw AsmError{line, std::move(text)}; }

bool is_ident_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool is_ident_char(char c) { return is_ident_start(c) || (c >= '0' && c <= '9') || c == '.'; }
bool is_identifier(std::string_view s) {
  if (s.empty() || !is_ident_start(s[0])) return false;
  return std::all_of(s.begin(), s.end(), is_ident_char);
}
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return r;
}

// Splits a line into tokens; a ';' outside a string starts a comment.
std::vector<Token> tokenize(std::string_view line, int lineno) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
      ++i;
      continue;
    }
    if (c == ';') break;
    if (c == '"') {
      Token t;
      t.quoted = true;
      ++i;
      for (;;) {
        if (i >= line.size()) fail(lineno, "unterminated string literal");
        char d = line[i++];
        if (d == '"') break;
        if (d != '\\') {
          t.text.push_back(d);
          continue;
        }
        if (i >= line.size()) fail(lineno, "unterminated string literal");
        char e = line[i++];
        switch (e) {
          case 'n': t.text.push_back('\n'); break;
          case 't': t.text.push_back('\t'); break;
          case 'r': t.text.push_back('\r'); break;
          case 'a': t.text.push_back('\a'); break;
          case 'b': t.text.push_back('\b'); break;
          case 'f': t.text.push_back('\f'); break;
          case 'v': t.text.push_back('\v'); break;
          case '\\': t.text.push_back('\\'); break;
          case '"': t.text.push_back('"'); break;
          case '\'': t.text.push_back('\''); break;
          case 'x': {
            int h1 = i < line.size() ? hex_value(line[i]) : -1;
            int h2 = i + 1 < line.size() ? hex_value(line[i + 1]) : -1;
            if (h1 < 0 || h2 < 0) fail(lineno, "\\x needs two hexadecimal digits");
            t.text.push_back(char(h1 * 16 + h2));
            i += 2;
            break;
          }
          default:
            if (e >= '0' && e <= '9') {
              int v = e - '0';
              for (int k = 0; k < 2 && i < line.size() && line[i] >= '0' && line[i] <= '9'; ++k)
                v = v * 10 + (line[i++] - '0');
              if (v > 255) fail(lineno, "decimal escape above 255");
              t.text.push_back(char(v));
            } else {
              fail(lineno, std::string("unknown escape \\") + e);
            }
        }
      }
      out.push_back(std::move(t));
      continue;
    }
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != ',' &&
           line[i] != ';' && line[i] != '"' && line[i] != '\r')
      ++i;
    out.push_back(Token{std::string(line.substr(start, i - start)), false});
  }
  return out;
}

// Integer in decimal or 0x hexadecimal, with an optional sign.
bool parse_int(std::string_view s, int64_t& v) {
  bool neg = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  uint64_t u = 0;
  std::from_chars_result r;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
    r = std::from_chars(s.data() + 2, s.data() + s.size(), u, 16);
  else
    r = std::from_chars(s.data(), s.data() + s.size(), u, 10);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || u > (uint64_t(1) << 62)) return false;
  v = neg ? -int64_t(u) : int64_t(u);
  return true;
}

// Number literal: decimal (C locale), 0x hexadecimal integer, inf, nan, or
// bits:HHHH... giving the exact IEEE-754 bit pattern.
bool parse_number(std::string_view s, double& d) {
  if (s.size() > 5 && lower(s.substr(0, 5)) == "bits:") {
    uint64_t bits = 0;
    auto body = s.substr(5);
    if (body.empty() || body.size() > 16) return false;
    auto r = std::from_chars(body.data(), body.data() + body.size(), bits, 16);
    if (r.ec != std::errc() || r.ptr != body.data() + body.size()) return false;
    std::memcpy(&d, &bits, 8);
    return true;
  }
  bool neg = false;
  std::string_view m = s;
  if (!m.empty() && (m[0] == '-' || m[0] == '+')) {
    neg = m[0] == '-';
    m.remove_prefix(1);
  }
  if (m.empty()) return false;
  std::string lm = lower(m);
  if (lm == "inf") {
    d = neg ? -INFINITY : INFINITY;
    return true;
  }
  if (lm == "nan") {
    d = neg ? -NAN : NAN;
    return true;
  }
  if (lm.size() > 2 && lm[0] == '0' && lm[1] == 'x') {
    uint64_t u = 0;
    auto r = std::from_chars(lm.data() + 2, lm.data() + lm.size(), u, 16);
    if (r.ec != std::errc() || r.ptr != lm.data() + lm.size()) return false;
    d = neg ? -double(u) : double(u);
    return true;
  }
  if (!((m[0] >= '0' && m[0] <= '9') || m[0] == '.')) return false;
  double v = 0;
  auto r = std::from_chars(m.data(), m.data() + m.size(), v, std::chars_format::general);
  if (r.ptr != m.data() + m.size()) return false;
  if (r.ec == std::errc::result_out_of_range) {
    // from_chars leaves v unchanged on overflow/underflow: pick the limit.
    bool tiny = lm.find("e-") != std::string::npos;
    v = tiny ? 0.0 : INFINITY;
  } else if (r.ec != std::errc()) {
    return false;
  }
  d = neg ? -v : v;
  return true;
}

bool same_constant(const AsmConstant& a, const AsmConstant& b) {
  if (a.type != b.type) return false;
  if (a.type == kAsmConstNumber) return std::memcmp(&a.number, &b.number, sizeof(double)) == 0;
  if (a.type == kAsmConstString) return a.text == b.text;
  return true;
}

// ---------------------------------------------------------------------------
// Operand kinds and the written operands of each opcode.
enum class Opd : uint8_t {
  RegA,     // rN into A
  NumA,     // number into A
  RegB,     // rN into B
  NumB,     // number into B
  RkB,      // rN (< 250) or a constant into B
  UpvB,     // uN into B
  RegC,     // rN into C
  NumC,     // number into C
  RkC,      // rN (< 250) or a constant into C
  KBx,      // a constant index into Bx
  NumBx,    // number into Bx
  TargetSbx,  // label or offset into sBx
  TargetJ,    // label or offset into the jump field
  Flags,    // JUMP flags (bits 30-31)
  FuncBx,   // nested function name or index into Bx
};

struct OpSyntax {
  std::vector<Opd> operands;
};

const OpSyntax& op_syntax(AsmOp op) {
  using O = Opd;
  static const std::vector<OpSyntax> table = [] {
    std::vector<OpSyntax> t(kAsmOpCount);
    auto set = [&](AsmOp op, std::vector<O> v) { t[size_t(op)].operands = std::move(v); };
    set(AsmOp::MOVE, {O::RegA, O::RegB});
    set(AsmOp::LOAD_CONST, {O::RegA, O::KBx});
    set(AsmOp::LOAD_BOOL, {O::RegA, O::NumB, O::NumC});
    set(AsmOp::LOAD_NIL, {O::RegA, O::RegB});
    set(AsmOp::GET_UPVALUE, {O::RegA, O::UpvB});
    set(AsmOp::GET_GLOBAL, {O::RegA, O::KBx});
    set(AsmOp::GET_TABLE, {O::RegA, O::RegB, O::RkC});
    set(AsmOp::SET_GLOBAL, {O::RegA, O::KBx});
    set(AsmOp::SET_UPVALUE, {O::RegA, O::UpvB});
    set(AsmOp::SET_TABLE, {O::RegA, O::RkB, O::RkC});
    set(AsmOp::NEW_TABLE, {O::RegA, O::NumB, O::NumC});
    for (AsmOp a : {AsmOp::ADD, AsmOp::SUB, AsmOp::MUL, AsmOp::DIV, AsmOp::INT_DIV, AsmOp::MOD,
                    AsmOp::SHL, AsmOp::SHR, AsmOp::BIT_OR, AsmOp::BIT_AND, AsmOp::BIT_XOR,
                    AsmOp::POW})
      set(a, {O::RegA, O::RkB, O::RkC});
    for (AsmOp a : {AsmOp::NEG, AsmOp::NOT, AsmOp::BIT_NOT}) set(a, {O::RegA, O::RegB});
    set(AsmOp::CONCAT, {O::RegA, O::RegB, O::RegC});
    set(AsmOp::JUMP, {O::TargetJ, O::Flags});
    for (AsmOp a : {AsmOp::EQ, AsmOp::LT, AsmOp::LE}) set(a, {O::NumA, O::RkB, O::RkC});
    set(AsmOp::TEST, {O::RegA, O::RegB, O::NumC});
    for (AsmOp a : {AsmOp::CALL, AsmOp::TAIL_CALL, AsmOp::RETURN, AsmOp::CALL_CODE,
                    AsmOp::TAIL_CALL_CODE})
      set(a, {O::RegA, O::NumB, O::NumC});
    set(AsmOp::FOR_STEP, {O::RegA, O::TargetSbx});
    set(AsmOp::FOR_IN_STEP, {O::RegA, O::NumC});
    set(AsmOp::FOR_IN_PREP, {O::RegA, O::TargetSbx});
    set(AsmOp::SET_LIST, {O::RegA, O::NumBx});
    set(AsmOp::SET_LIST_OPEN, {O::RegA, O::NumBx});
    set(AsmOp::CLOSE, {O::RegA});
    set(AsmOp::CLOSURE, {O::RegA, O::FuncBx});
    set(AsmOp::SELF, {O::RegA, O::RegB, O::RkC});
    return t;
  }();
  return table[size_t(op)];
}

bool is_numeric_operand(Opd o) {
  return o == Opd::NumA || o == Opd::NumB || o == Opd::NumC || o == Opd::NumBx || o == Opd::Flags;
}

// ---------------------------------------------------------------------------
struct Fixup {
  enum Kind { Jump, Sbx, Closure, LocalStart, LocalEnd } kind;
  size_t index;  // instruction index, or local index for the local kinds
  std::string name;
  int line;
};

struct FnCtx {
  AsmFunction fn;
  std::string name;
  int open_line = 0;
  bool implicit = false;
  bool has_upvalues = false, has_maxstack = false, has_lines = false, any_line = false;
  int32_t cur_line = 0;
  uint32_t max_upvalue_used = 0;
  uint32_t max_reg_estimate = 0;
  std::vector<int32_t> line_of;  // line per instruction while assembling
  std::map<std::string, size_t> labels;
  std::map<std::string, size_t> nested;
  std::vector<Fixup> fixups;
};

class Assembler {
 public:
  bool run(std::string_view text, AsmFunction& main, AsmChunkFormat& format, std::string& error) {
    try {
      int lineno = 0;
      size_t pos = 0;
      while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        ++lineno;
        line(text.substr(pos, nl - pos), lineno);
        pos = nl + 1;
      }
      finish(std::max(lineno, 1));
    } catch (const AsmError& e) {
      error = "line " + std::to_string(e.line) + ": " + e.text;
      return false;
    }
    main = std::move(main_);
    format = format_;
    return true;
  }

 private:
  AsmChunkFormat format_;
  AsmFunction main_;
  bool main_done_ = false;
  bool main_started_ = false;
  std::vector<std::unique_ptr<FnCtx>> stack_;

  FnCtx& cur(int lineno) {
    if (stack_.empty()) {
      if (main_done_) fail(lineno, "text after the end of the main function");
      open_function("main", lineno, true);
    }
    return *stack_.back();
  }

  void open_function(std::string name, int lineno, bool implicit) {
    if (stack_.empty() && main_done_) fail(lineno, "only one main function per listing");
    auto ctx = std::make_unique<FnCtx>();
    ctx->name = std::move(name);
    ctx->open_line = lineno;
    ctx->implicit = implicit;
    if (!stack_.empty() && !ctx->name.empty()) {
      FnCtx& parent = *stack_.back();
      if (parent.nested.count(ctx->name)) fail(lineno, "function '" + ctx->name + "' defined twice");
      parent.nested[ctx->name] = parent.fn.functions.size();
    }
    main_started_ = true;
    stack_.push_back(std::move(ctx));
  }

  void close_function(int lineno) {
    std::unique_ptr<FnCtx> ctx = std::move(stack_.back());
    stack_.pop_back();
    resolve(*ctx);
    if (stack_.empty()) {
      main_ = std::move(ctx->fn);
      main_done_ = true;
    } else {
      stack_.back()->fn.functions.push_back(std::move(ctx->fn));
    }
  }

  void finish(int lineno) {
    if (!stack_.empty() && !stack_.back()->implicit) {
      const FnCtx& open = *stack_.back();
      fail(open.open_line, "function '" + open.name + "' is not closed by .end");
    }
    if (!stack_.empty()) close_function(lineno);
    if (!main_done_) fail(lineno, "the listing holds no function");
  }

  // ---- one line ------------------------------------------------------------
  void line(std::string_view text, int lineno) {
    std::vector<Token> toks = tokenize(text, lineno);
    size_t i = 0;
    // Leading labels: "name:".
    while (i < toks.size() && !toks[i].quoted && toks[i].text.size() > 1 &&
           toks[i].text.back() == ':') {
      std::string name = toks[i].text.substr(0, toks[i].text.size() - 1);
      if (!is_identifier(name)) fail(lineno, "bad label name '" + name + "'");
      FnCtx& f = cur(lineno);
      if (f.labels.count(name)) fail(lineno, "label '" + name + "' defined twice");
      f.labels[name] = f.fn.code.size();
      ++i;
    }
    if (i >= toks.size()) return;
    if (toks[i].quoted) fail(lineno, "a line must begin with an opcode or a directive");
    std::vector<Token> args(toks.begin() + long(i) + 1, toks.end());
    const std::string& head = toks[i].text;
    if (head[0] == '.')
      directive(lower(head), args, lineno);
    else
      instruction(head, args, lineno);
  }

  // ---- directives ----------------------------------------------------------
  static void want_args(const std::vector<Token>& args, size_t lo, size_t hi, const std::string& d,
                        int lineno) {
    if (args.size() < lo || args.size() > hi)
      fail(lineno, d + " takes " +
                       (lo == hi ? std::to_string(lo) : std::to_string(lo) + "-" + std::to_string(hi)) +
                       " operand(s)");
  }
  static int64_t int_arg(const Token& t, int64_t lo, int64_t hi, const std::string& what, int lineno) {
    int64_t v;
    if (t.quoted || !parse_int(t.text, v)) fail(lineno, what + ": '" + t.text + "' is not an integer");
    if (v < lo || v > hi)
      fail(lineno, what + " " + t.text + " out of range " + std::to_string(lo) + ".." + std::to_string(hi));
    return v;
  }
  static std::string name_arg(const Token& t, const std::string& what, int lineno) {
    if (t.quoted || is_identifier(t.text)) return t.text;
    fail(lineno, what + ": expected a name or a string literal, got '" + t.text + "'");
  }

  void format_directive(const std::vector<Token>& args, int lineno) {
    if (main_started_) fail(lineno, ".format must come before the first function");
    if (args.empty()) fail(lineno, ".format needs key=value operands");
    for (const Token& t : args) {
      size_t eq = t.text.find('=');
      if (t.quoted || eq == std::string::npos) fail(lineno, ".format: expected key=value, got '" + t.text + "'");
      std::string key = lower(t.text.substr(0, eq));
      std::string val = t.text.substr(eq + 1);
      Token vt{val, false};
      auto byte = [&](uint8_t& field) { field = uint8_t(int_arg(vt, 0, 255, ".format " + key, lineno)); };
      if (key == "order") {
        std::string lv = lower(val);
        if (lv == "little")
          format_.order_byte = 1;
        else if (lv == "big")
          format_.order_byte = 0;
        else
          byte(format_.order_byte);
      } else if (key == "int") {
        byte(format_.int_size);
      } else if (key == "size") {
        byte(format_.size_size);
      } else if (key == "instruction") {
        byte(format_.instruction_size);
      } else if (key == "number") {
        byte(format_.number_size);
      } else if (key == "opbits") {
        byte(format_.op_bits);
      } else if (key == "abits") {
        byte(format_.a_bits);
      } else if (key == "bbits") {
        byte(format_.b_bits);
      } else if (key == "cbits") {
        byte(format_.c_bits);
      } else if (key == "signature") {
        if (val.size() != 8) fail(lineno, ".format signature needs 8 hexadecimal digits");
        for (int k = 0; k < 4; ++k) {
          int h1 = hex_value(val[2 * k]), h2 = hex_value(val[2 * k + 1]);
          if (h1 < 0 || h2 < 0) fail(lineno, ".format signature needs 8 hexadecimal digits");
          format_.signature[size_t(k)] = uint8_t(h1 * 16 + h2);
        }
      } else if (key == "test") {
        if (!parse_number(val, format_.test_number)) fail(lineno, ".format test: bad number '" + val + "'");
      } else {
        fail(lineno, ".format: unknown key '" + key + "'");
      }
    }
  }

  void directive(const std::string& d, const std::vector<Token>& args, int lineno) {
    if (d == ".format") return format_directive(args, lineno);
    if (d == ".function") {
      want_args(args, 0, 1, d, lineno);
      std::string name = args.empty() ? std::string() : name_arg(args[0], d, lineno);
      if (stack_.empty() && main_done_) fail(lineno, "only one main function per listing");
      open_function(name, lineno, false);
      return;
    }
    if (d == ".end") {
      want_args(args, 0, 0, d, lineno);
      if (stack_.empty() || stack_.back()->implicit) fail(lineno, ".end without .function");
      close_function(lineno);
      return;
    }
    FnCtx& f = cur(lineno);
    AsmFunction& fn = f.fn;
    if (d == ".source") {
      want_args(args, 1, 1, d, lineno);
      if (!args[0].quoted && lower(args[0].text) == "none")
        fn.source.reset();
      else if (args[0].quoted)
        fn.source = args[0].text;
      else
        fail(lineno, ".source takes a string literal or none");
    } else if (d == ".linedefined") {
      want_args(args, 1, 1, d, lineno);
      fn.line_defined = int32_t(int_arg(args[0], INT32_MIN, INT32_MAX, d, lineno));
    } else if (d == ".upvalues") {
      want_args(args, 1, 1, d, lineno);
      fn.num_upvalues = uint8_t(int_arg(args[0], 0, 255, d, lineno));
      f.has_upvalues = true;
    } else if (d == ".params") {
      want_args(args, 1, 1, d, lineno);
      fn.num_params = uint8_t(int_arg(args[0], 0, 255, d, lineno));
    } else if (d == ".vararg") {
      want_args(args, 0, 1, d, lineno);
      fn.is_vararg = args.empty() ? 1 : uint8_t(int_arg(args[0], 0, 255, d, lineno));
    } else if (d == ".maxstack") {
      want_args(args, 1, 1, d, lineno);
      fn.max_stack = uint8_t(int_arg(args[0], 0, 255, d, lineno));
      f.has_maxstack = true;
    } else if (d == ".const") {
      want_args(args, 1, 2, d, lineno);
      if (args.size() == 2) {
        if (args[0].quoted || lower(args[0].text) != "type")
          fail(lineno, ".const takes one literal, or 'type N' for a bare type byte");
        AsmConstant k;
        k.type = uint8_t(int_arg(args[1], 0, 255, ".const type", lineno));
        if (k.type == kAsmConstNumber || k.type == kAsmConstString)
          fail(lineno, ".const type 3 and 4 need a value: write the literal");
        fn.constants.push_back(k);
      } else {
        AsmConstant k;
        if (!literal(args[0], k)) fail(lineno, ".const: '" + args[0].text + "' is not a constant literal");
        fn.constants.push_back(k);
      }
    } else if (d == ".upvalue") {
      want_args(args, 1, 1, d, lineno);
      fn.upvalue_names.push_back(name_arg(args[0], d, lineno));
    } else if (d == ".local") {
      want_args(args, 3, 3, d, lineno);
      AsmLocal l;
      l.name = name_arg(args[0], d, lineno);
      size_t idx = fn.locals.size();
      for (int k = 1; k <= 2; ++k) {
        const Token& t = args[size_t(k)];
        int32_t& field = k == 1 ? l.start_pc : l.end_pc;
        if (!t.quoted && is_identifier(t.text))
          f.fixups.push_back({k == 1 ? Fixup::LocalStart : Fixup::LocalEnd, idx, t.text, lineno});
        else
          field = int32_t(int_arg(t, INT32_MIN, INT32_MAX, ".local", lineno));
      }
      fn.locals.push_back(std::move(l));
    } else if (d == ".line") {
      want_args(args, 1, 1, d, lineno);
      f.cur_line = int32_t(int_arg(args[0], INT32_MIN, INT32_MAX, d, lineno));
      f.any_line = true;
    } else if (d == ".lines") {
      if (f.has_lines) fail(lineno, ".lines given twice");
      f.has_lines = true;
      for (const Token& t : args) fn.lines.push_back(int32_t(int_arg(t, INT32_MIN, INT32_MAX, d, lineno)));
    } else if (d == ".word") {
      if (args.empty()) fail(lineno, ".word needs at least one value");
      for (const Token& t : args) emit(f, uint32_t(int_arg(t, 0, UINT32_MAX, d, lineno)));
    } else {
      fail(lineno, "unknown directive '" + d + "'");
    }
  }

  // ---- constants -----------------------------------------------------------
  static bool literal(const Token& t, AsmConstant& k) {
    if (t.quoted) {
      k = AsmConstant::str(t.text);
      return true;
    }
    if (lower(t.text) == "nil") {
      k = AsmConstant::nil();
      return true;
    }
    double d;
    if (parse_number(t.text, d)) {
      k = AsmConstant::num(d);
      return true;
    }
    return false;
  }

  // Index of a constant operand: kN, or a literal (first equal constant, else appended).
  static uint32_t constant_index(FnCtx& f, const Token& t, uint32_t max, int lineno) {
    if (!t.quoted && t.text.size() > 1 && (t.text[0] == 'k' || t.text[0] == 'K')) {
      int64_t v;
      if (parse_int(t.text.substr(1), v) && t.text[1] != '-' && t.text[1] != '+') {
        if (v < 0 || v > int64_t(max))
          fail(lineno, "constant index " + t.text + " out of range 0.." + std::to_string(max));
        return uint32_t(v);
      }
    }
    AsmConstant k;
    if (!literal(t, k)) fail(lineno, "expected a constant (literal or kN), got '" + t.text + "'");
    auto& ks = f.fn.constants;
    size_t idx = 0;
    while (idx < ks.size() && !same_constant(ks[idx], k)) ++idx;
    if (idx == ks.size()) ks.push_back(k);
    if (idx > max)
      fail(lineno, "constant index " + std::to_string(idx) + " too large for this operand (max " +
                       std::to_string(max) + ")");
    return uint32_t(idx);
  }

  static bool register_token(const Token& t, int64_t& v) {
    if (t.quoted || t.text.size() < 2 || (t.text[0] != 'r' && t.text[0] != 'R')) return false;
    for (size_t k = 1; k < t.text.size(); ++k)
      if (t.text[k] < '0' || t.text[k] > '9') return false;
    return parse_int(t.text.substr(1), v);
  }

  // ---- instructions --------------------------------------------------------
  void emit(FnCtx& f, uint32_t word) {
    f.fn.code.push_back(word);
    f.line_of.push_back(f.cur_line);
  }

  void note_reg(FnCtx& f, int64_t top) {
    if (top > int64_t(f.max_reg_estimate)) f.max_reg_estimate = uint32_t(std::min<int64_t>(top, 250));
  }

  void instruction(const std::string& mnemonic, const std::vector<Token>& args, int lineno) {
    FnCtx& f = cur(lineno);
    AsmOp op;
    uint32_t flags = 0;
    if (lower(mnemonic) == "gosub") {
      op = AsmOp::JUMP;
      flags = kAsmJumpGosub;
      if (args.size() != 1) fail(lineno, "GOSUB takes 1 operand (a label or an offset)");
    } else if (!asm_op_from_name(mnemonic, op)) {
      fail(lineno, "unknown opcode '" + mnemonic + "'");
    }
    const std::vector<Opd>& syn = op_syntax(op).operands;
    size_t required = syn.size();
    while (required > 0 && is_numeric_operand(syn[required - 1])) --required;
    if (args.size() < required || args.size() > syn.size())
      fail(lineno, std::string(asm_op_name(op)) + " takes " +
                       (required == syn.size() ? std::to_string(syn.size())
                                               : std::to_string(required) + "-" + std::to_string(syn.size())) +
                       " operand(s), got " + std::to_string(args.size()));

    uint32_t a = 0, b = 0, c = 0, bx = 0;
    bool use_bx = false;
    std::optional<Fixup> fix;
    int64_t jump_offset = 0;
    bool is_jump = false, is_sbx = false;
    size_t index = f.fn.code.size();

    auto reg = [&](const Token& t, uint32_t max) -> uint32_t {
      int64_t v;
      if (!register_token(t, v)) fail(lineno, "expected a register rN, got '" + t.text + "'");
      if (v > int64_t(max)) fail(lineno, "register " + t.text + " out of range r0..r" + std::to_string(max));
      note_reg(f, v + 1);
      return uint32_t(v);
    };
    auto num = [&](const Token& t, uint32_t max, const char* what) -> uint32_t {
      return uint32_t(int_arg(t, 0, max, what, lineno));
    };
    auto rk = [&](const Token& t) -> uint32_t {
      int64_t v;
      if (register_token(t, v)) {
        if (v >= int64_t(kAsmRkConst))
          fail(lineno, "register " + t.text + " is past r249: an operand from 250 names a constant (write kN)");
        note_reg(f, v + 1);
        return uint32_t(v);
      }
      return kAsmRkConst + constant_index(f, t, kAsmMaxB - kAsmRkConst, lineno);
    };
    auto target = [&](const Token& t, Fixup::Kind kind) {
      if (!t.quoted && is_identifier(t.text)) {
        fix = Fixup{kind, index, t.text, lineno};
      } else {
        jump_offset = int_arg(t, INT32_MIN, INT32_MAX, "jump offset", lineno);
      }
    };

    for (size_t k = 0; k < args.size(); ++k) {
      const Token& t = args[k];
      switch (syn[k]) {
        case Opd::RegA: a = reg(t, kAsmMaxA); break;
        case Opd::NumA: a = num(t, kAsmMaxA, "A"); break;
        case Opd::RegB: b = reg(t, kAsmMaxB); break;
        case Opd::NumB: b = num(t, kAsmMaxB, "B"); break;
        case Opd::RkB: b = rk(t); break;
        case Opd::UpvB: {
          int64_t v;
          if (t.quoted || t.text.size() < 2 || (t.text[0] != 'u' && t.text[0] != 'U') ||
              !parse_int(t.text.substr(1), v) || t.text[1] == '-' || t.text[1] == '+')
            fail(lineno, "expected an upvalue uN, got '" + t.text + "'");
          if (v < 0 || v > int64_t(kAsmMaxB)) fail(lineno, "upvalue " + t.text + " out of range");
          b = uint32_t(v);
          f.max_upvalue_used = std::max(f.max_upvalue_used, b + 1);
          break;
        }
        case Opd::RegC: c = reg(t, kAsmMaxC); break;
        case Opd::NumC: c = num(t, kAsmMaxC, "C"); break;
        case Opd::RkC: c = rk(t); break;
        case Opd::KBx: bx = constant_index(f, t, kAsmMaxBx, lineno); use_bx = true; break;
        case Opd::NumBx: bx = num(t, kAsmMaxBx, "Bx"); use_bx = true; break;
        case Opd::TargetSbx: target(t, Fixup::Sbx); is_sbx = true; use_bx = true; break;
        case Opd::TargetJ: target(t, Fixup::Jump); is_jump = true; break;
        case Opd::Flags: flags = num(t, 3, "jump flags"); break;
        case Opd::FuncBx:
          use_bx = true;
          if (!t.quoted && is_identifier(t.text))
            fix = Fixup{Fixup::Closure, index, t.text, lineno};
          else
            bx = num(t, kAsmMaxBx, "function index");
          break;
      }
    }
    // Register ranges that the instruction touches, for the default register count.
    switch (op) {
      case AsmOp::CALL: case AsmOp::TAIL_CALL: case AsmOp::CALL_CODE: case AsmOp::TAIL_CALL_CODE:
        note_reg(f, int64_t(a) + b);
        note_reg(f, int64_t(a) + c - 1);
        break;
      case AsmOp::RETURN: note_reg(f, int64_t(a) + b - 1); break;
      case AsmOp::LOAD_NIL: note_reg(f, int64_t(b) + 1); break;
      case AsmOp::FOR_STEP: note_reg(f, int64_t(a) + 3); break;
      case AsmOp::FOR_IN_PREP: note_reg(f, int64_t(a) + 2); break;
      case AsmOp::FOR_IN_STEP: note_reg(f, int64_t(a) + c + 6); break;
      case AsmOp::SET_LIST: note_reg(f, int64_t(a) + (bx % kAsmListBatch) + 2); break;
      case AsmOp::SELF: note_reg(f, int64_t(a) + 2); break;
      case AsmOp::EQ: case AsmOp::LT: case AsmOp::LE: case AsmOp::JUMP: break;
      default: break;
    }

    uint32_t word;
    if (is_jump) {
      check_jump(jump_offset, lineno);
      word = encode_jump(int32_t(jump_offset), flags);
    } else if (is_sbx) {
      check_sbx(jump_offset, lineno);
      word = encode_asbx(op, a, int32_t(jump_offset));
    } else if (use_bx) {
      word = encode_abx(op, a, bx);
    } else {
      word = encode_abc(op, a, b, c);
    }
    if (fix) {
      fix->index = index;
      f.fixups.push_back(*fix);
    }
    emit(f, word);
  }

  static void check_jump(int64_t off, int lineno) {
    if (off < -int64_t(kAsmJumpBias) || off > int64_t(kAsmMaxJ) - kAsmJumpBias)
      fail(lineno, "jump offset " + std::to_string(off) + " out of range");
  }
  static void check_sbx(int64_t off, int lineno) {
    if (off < -int64_t(kAsmSbxBias) || off > int64_t(kAsmMaxBx) - kAsmSbxBias)
      fail(lineno, "loop offset " + std::to_string(off) + " out of range");
  }

  // ---- end of a function ---------------------------------------------------
  void resolve(FnCtx& f) {
    AsmFunction& fn = f.fn;
    for (const Fixup& x : f.fixups) {
      if (x.kind == Fixup::Closure) {
        auto it = f.nested.find(x.name);
        if (it == f.nested.end()) fail(x.line, "no nested function '" + x.name + "' in this function");
        uint32_t& w = fn.code[x.index];
        w = encode_abx(AsmOp::CLOSURE, instr_a(w), uint32_t(it->second));
        continue;
      }
      auto it = f.labels.find(x.name);
      if (it == f.labels.end()) fail(x.line, "undefined label '" + x.name + "'");
      int64_t target = int64_t(it->second);
      if (x.kind == Fixup::LocalStart) {
        fn.locals[x.index].start_pc = int32_t(target);
      } else if (x.kind == Fixup::LocalEnd) {
        fn.locals[x.index].end_pc = int32_t(target);
      } else {
        int64_t off = target - int64_t(x.index) - 1;
        uint32_t& w = fn.code[x.index];
        if (x.kind == Fixup::Jump) {
          check_jump(off, x.line);
          w = encode_jump(int32_t(off), instr_jump_flags(w));
        } else {
          check_sbx(off, x.line);
          w = encode_asbx(AsmOp(instr_op(w)), instr_a(w), int32_t(off));
        }
      }
    }
    if (!f.has_lines && f.any_line) fn.lines = f.line_of;
    if (!f.has_upvalues)
      fn.num_upvalues = uint8_t(std::min<size_t>(255, std::max<size_t>(fn.upvalue_names.size(), f.max_upvalue_used)));
    if (!f.has_maxstack) fn.max_stack = uint8_t(std::max<uint32_t>(2, f.max_reg_estimate));
  }
};

}  // namespace

bool asm_parse(std::string_view text, AsmFunction& main, AsmChunkFormat& format, std::string& error) {
  Assembler a;
  return a.run(text, main, format, error);
}

bool asm_assemble(std::string_view text, std::vector<uint8_t>& out, std::string& error) {
  AsmFunction main;
  AsmChunkFormat format;
  if (!asm_parse(text, main, format, error)) return false;
  out = encode_chunk(main, format);
  return true;
}

std::string asm_quote(std::string_view bytes) {
  static const char* hex = "0123456789ABCDEF";
  std::string r = "\"";
  for (unsigned char c : bytes) {
    switch (c) {
      case '"': r += "\\\""; break;
      case '\\': r += "\\\\"; break;
      case '\n': r += "\\n"; break;
      case '\t': r += "\\t"; break;
      case '\r': r += "\\r"; break;
      default:
        if (c >= 0x20 && c < 0x7F) {
          r.push_back(char(c));
        } else {
          r += "\\x";
          r.push_back(hex[c >> 4]);
          r.push_back(hex[c & 15]);
        }
    }
  }
  r += '"';
  return r;
}

std::string asm_number_literal(double value) {
  if (std::isnan(value)) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, bits, 16);
    return "bits:" + std::string(buf, r.ptr);
  }
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value);  // shortest form that reads back exactly
  return std::string(buf, r.ptr);
}
