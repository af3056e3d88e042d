// Eval: the value of an arithmetic expression given as text, read by a
// priority-climbing parser over a small lexer, with optional named variables.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "base/mem.h"
#include "stdlib/string/number_text.h"
#include "stdlib/string/string_commands.h"

namespace {

constexpr int TOKEN_NUMBER = 265;
constexpr int TOKEN_NOT = 264;
constexpr int kNameMax = 64;
// Nested sub-expressions (parentheses, unary operators, right operands)
// allowed below the whole expression, so that no text can exhaust the stack.
constexpr int kDepthMax = 200;

// Operator words in lookup order; word i is token 256 + i.
const char* const kWords[] = {"<<", ">>", "..", "<>", "<=", ">=", "and", "or", "not"};

enum BinaryOp {
  OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_IDIV, OP_MOD, OP_SHL, OP_SHR, OP_BOR, OP_BAND, OP_BXOR,
  OP_POW, OP_CONCAT, OP_NE, OP_EQ, OP_LT, OP_LE, OP_GT, OP_GE, OP_AND, OP_OR, OP_NONE,
};

struct Priority {
  int left, right;
};
constexpr Priority kPriority[] = {
    {10, 10}, {10, 10}, {11, 11}, {11, 11}, {11, 11}, {11, 11}, {9, 9}, {9, 9}, {6, 6}, {8, 8}, {7, 7},
    {14, 13}, {5, 4},   {3, 3},   {3, 3},   {3, 3},   {3, 3},   {3, 3}, {3, 3}, {2, 2}, {1, 1},
};
constexpr int kUnaryPriority = 12;

BinaryOp binary_op(int token)
{
  switch (token) {
    case '+': return OP_ADD;
    case '-': return OP_SUB;
    case '*': return OP_MUL;
    case '/': return OP_DIV;
    case '\\': return OP_IDIV;
    case '%': return OP_MOD;
    case 256: return OP_SHL;
    case 257: return OP_SHR;
    case '|': return OP_BOR;
    case '&': return OP_BAND;
    case '~': return OP_BXOR;
    case '^': return OP_POW;
    case 258: return OP_CONCAT;
    case 259: return OP_NE;
    case '=': return OP_EQ;
    case '<': return OP_LT;
    case 260: return OP_LE;
    case '>': return OP_GT;
    case 261: return OP_GE;
    case 262: return OP_AND;
    case 263: return OP_OR;
    default: return OP_NONE;
  }
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(char c) { return is_letter(c) || is_digit(c); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

struct FreeBlock {
  void operator()(void* p) const { mem_free(p); }
};

struct EvalLexer {
  int token = 0;
  double number = 0;
  const char* text = nullptr;
  size_t length = 0;
  size_t pos = 0;  // length + 1 once the terminator was read
  const char* names = nullptr;  // each ended by a zero byte
  const double* values = nullptr;
  int count = 0;
  int depth = 0;
  ErrorCode error = ERR_NONE;
};

// Compares word (n bytes) without regard to case with the text at the read
// position, which must not go on with a letter or digit.
bool word_at(const EvalLexer& lx, const char* word, size_t n)
{
  if (lx.length - lx.pos < n) return false;
  for (size_t i = 0; i < n; i++)
    if (lower(lx.text[lx.pos + i]) != lower(word[i])) return false;
  return lx.pos + n == lx.length || !is_alnum(lx.text[lx.pos + n]);
}

bool next_token(EvalLexer& lx)
{
  while (lx.pos < lx.length && (lx.text[lx.pos] == ' ' || lx.text[lx.pos] == '\t')) lx.pos++;
  if (lx.pos >= lx.length) {  // the terminating zero byte
    lx.token = 0;
    lx.pos = lx.length + 1;
    return true;
  }
  char c = lx.text[lx.pos];
  if (is_digit(c) || c == '$') {
    int error = 0;
    size_t used = number_text_read(lx.text + lx.pos, lx.length - lx.pos, &lx.number, &error);
    if (!used) {
      lx.error = static_cast<ErrorCode>(error);
      return false;
    }
    lx.pos += used;
    lx.token = TOKEN_NUMBER;
    return true;
  }
  for (int i = 0; i < static_cast<int>(sizeof kWords / sizeof kWords[0]); i++) {
    size_t n = std::strlen(kWords[i]);
    if (word_at(lx, kWords[i], n)) {
      lx.pos += n;
      lx.token = 256 + i;
      return true;
    }
  }
  const char* name = lx.names;
  for (int i = 0; i < lx.count; i++) {
    size_t n = std::strlen(name);
    if (word_at(lx, name, n)) {
      lx.pos += n;
      lx.token = TOKEN_NUMBER;
      lx.number = lx.values[i];
      return true;
    }
    name += n + 1;
  }
  lx.token = static_cast<unsigned char>(c);
  lx.pos++;
  return true;
}

bool fail(EvalLexer& lx, ErrorCode code)
{
  lx.error = code;
  return false;
}

bool combine(EvalLexer& lx, BinaryOp op, double a, double b, double* out)
{
  switch (op) {
    case OP_ADD: *out = a + b; return true;
    case OP_SUB: *out = a - b; return true;
    case OP_MUL: *out = a * b; return true;
    case OP_DIV:
      if (b == 0) return fail(lx, ERR_ZERODIVISION);
      *out = a / b;
      return true;
    case OP_IDIV:
    case OP_MOD: {
      // 64-bit, so that -2147483648 \ -1 has its true quotient.
      int64_t x = number_to_i32(a), y = number_to_i32(b);
      if (y == 0) return fail(lx, ERR_ZERODIVISION);
      *out = static_cast<double>(op == OP_IDIV ? x / y : x % y);
      return true;
    }
    case OP_SHL: *out = static_cast<uint32_t>(number_to_u32(a) << (number_to_u32(b) & 31)); return true;
    case OP_SHR: *out = number_to_u32(a) >> (number_to_u32(b) & 31); return true;
    case OP_BOR: *out = number_to_u32(a) | number_to_u32(b); return true;
    case OP_BAND: *out = number_to_u32(a) & number_to_u32(b); return true;
    case OP_BXOR: *out = number_to_u32(a) ^ number_to_u32(b); return true;
    case OP_POW: *out = std::pow(a, b); return true;
    case OP_CONCAT: return fail(lx, ERR_WRONGOPCST);
    case OP_NE: *out = a != b; return true;
    case OP_EQ: *out = a == b; return true;
    case OP_LT: *out = a < b; return true;
    case OP_LE: *out = a <= b; return true;
    case OP_GT: *out = a > b; return true;
    case OP_GE: *out = a >= b; return true;
    case OP_AND: *out = a == 0 || b == 0 ? 0 : b; return true;
    case OP_OR: *out = a != 0 ? a : b; return true;
    case OP_NONE: break;
  }
  return fail(lx, ERR_WRONGOPCST);
}

bool subexpr(EvalLexer& lx, int limit, double* out);

bool nested(EvalLexer& lx, int limit, double* out)
{
  if (lx.depth >= kDepthMax) return fail(lx, ERR_STACK);
  lx.depth++;
  bool ok = subexpr(lx, limit, out);
  lx.depth--;
  return ok;
}

bool operand(EvalLexer& lx, double* out)
{
  int token = lx.token;
  if (token == '(') {
    if (!next_token(lx) || !nested(lx, -1, out)) return false;
    if (lx.token != ')') return fail(lx, ERR_UNMPARENTHESES);
    return next_token(lx);
  }
  if (token == TOKEN_NUMBER) {
    *out = lx.number;
    return next_token(lx);
  }
  if (token == '-' || token == '~' || token == TOKEN_NOT) {
    double v;
    if (!next_token(lx) || !nested(lx, kUnaryPriority, &v)) return false;
    *out = token == '-' ? -v : token == '~' ? static_cast<double>(~number_to_u32(v)) : (v == 0 ? 1 : 0);
    return true;
  }
  return fail(lx, ERR_VALUEEXPECTED);
}

bool subexpr(EvalLexer& lx, int limit, double* out)
{
  double v;
  if (!operand(lx, &v)) return false;
  for (BinaryOp op; (op = binary_op(lx.token)) != OP_NONE && kPriority[op].left > limit;) {
    double right;
    if (!next_token(lx) || !nested(lx, kPriority[op].right, &right)) return false;
    if (!combine(lx, op, v, right, &v)) return false;
  }
  *out = v;
  return true;
}

bool valid_name(const char* name, size_t length)
{
  if (length == 0 || length > kNameMax || std::strlen(name) != length) return false;
  if (!is_letter(name[0]) && name[0] != '_') return false;
  for (size_t i = 1; i < length; i++)
    if (!is_alnum(name[i]) && name[i] != '!' && name[i] != '$' && name[i] != '_') return false;
  return true;
}

// The variables of the options table at index 2: a first pass counts and
// checks them, a second copies names and values into blocks of their own.
struct Variables {
  std::unique_ptr<char, FreeBlock> names;
  std::unique_ptr<double, FreeBlock> values;
  int count = 0;
};

ErrorCode read_variables(VmState* s, Variables* vars)
{
  int base = vm_get_top(s);
  vm_push_string(s, "variables");
  vm_get_table(s, 2);
  int list = base + 1;
  if (vm_type(s, list) == VM_TNIL) return ERR_NONE;
  if (vm_type(s, list) != VM_TTABLE) return ERR_WRONGUSAGE;
  size_t name_bytes = 0;
  int count = 0;
  char* names = nullptr;
  double* values = nullptr;
  for (int pass = 0; pass < 2; pass++) {
    for (int i = 0;; i++) {
      vm_set_top(s, list);
      vm_raw_get_index(s, list, i);
      int entry = list + 1;
      if (vm_type(s, entry) == VM_TNIL) break;
      if (vm_type(s, entry) != VM_TTABLE) return ERR_WRONGUSAGE;
      vm_push_string(s, "name");
      vm_get_table(s, entry);
      size_t length = vm_strlen(s, -1);
      const char* name = vm_type(s, -1) == VM_TSTRING ? vm_to_string(s, -1) : nullptr;
      if (!name || !valid_name(name, length)) return ERR_WRONGUSAGE;
      if (pass == 0) {
        name_bytes += length + 1;
        count++;
      } else {
        // A metamethod may answer differently the second time.
        if (i >= count || length + 1 > name_bytes) return ERR_WRONGUSAGE;
        std::memcpy(names, name, length + 1);
        names += length + 1;
        name_bytes -= length + 1;
        double value = 0;
        opt_get_double(s, entry, "value", &value, nullptr);
        values[i] = value;
        vars->count = i + 1;
      }
    }
    if (pass == 0 && count > 0) {
      vars->names.reset(static_cast<char*>(mem_alloc(name_bytes, 0)));
      vars->values.reset(static_cast<double*>(mem_alloc(sizeof(double) * static_cast<size_t>(count), 0)));
      if (!vars->names || !vars->values) return ERR_MEM;
      names = vars->names.get();
      values = vars->values.get();
    }
    if (count == 0) break;
  }
  vm_set_top(s, base);
  return ERR_NONE;
}

}  // namespace

int cmd_eval(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  EvalLexer lx;
  lx.text = arg_check_string(s, 1, &lx.length);
  Variables vars;
  if (!arg_is_absent(s, 2) && vm_type(s, 2) != VM_TNIL) {
    arg_check_table(s, 2);
    if (ErrorCode code = read_variables(s, &vars)) return code;
  }
  lx.names = vars.names.get();
  lx.values = vars.values.get();
  lx.count = vars.count;
  double value = 0;
  if (!next_token(lx) || !subexpr(lx, -1, &value)) return lx.error;
  if (lx.pos != lx.length + 1) return ERR_SYNTAXERROR;
  vm_push_number(s, value);
  return 1;
}
