// The "math" library: elementary functions over doubles, integer and bit
// operations on 32-bit values, clamping and wrapping, and three random
// sources. Integer arguments are read by the argument reader (truncated,
// low 32 bits); unsigned results are pushed as 0 .. 4294967295.
#include "stdlib/math/math_library.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/runtime/library_registry.h"
#include "base/math_util.h"
#include "base/mem.h"
#include "base/rand48.h"
#include "platform/clock.h"
#include "platform/random.h"

namespace {

constexpr double kRadian = 0.017453292519943295;

int push(VmState* s, double value)
{
  vm_push_number(s, value);
  return 1;
}

double number(VmState* s, int index) { return arg_check_number(s, index); }
uint32_t bits(VmState* s, int index) { return static_cast<uint32_t>(arg_check_int(s, index)); }

// One-argument functions of a double.
template <double (*F)(double)>
int unary(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  return push(s, F(number(s, 1)));
}

template <double (*F)(double, double)>
int binary(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  return push(s, F(number(s, 1), number(s, 2)));
}

double add(double a, double b) { return a + b; }
double sub(double a, double b) { return a - b; }
double mul(double a, double b) { return a * b; }
double log_base(double x, double base) { return std::log10(x) / std::log10(base); }
double ld(double x) { return std::log10(x) / std::log10(2.0); }
double deg(double x) { return x / kRadian; }
double rad(double x) { return x * kRadian; }
double abs_value(double x) { return std::fabs(x); }
double frac(double x)
{
  double whole;
  return std::modf(x, &whole);
}
double sgn(double x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }
double int_value(double x)
{
  // Outside the 32-bit range (and for NaN) the result is the lowest integer.
  if (!(x >= -2147483648.0 && x < 2147483648.0)) return -2147483648.0;
  return number_to_i32(x);
}
double round_value(double x) { return round_to_int(x); }

// Width in bits of a type code (LONG 1, SHORT 6, BYTE 7); 0 for any other.
int type_width(int type) { return type == 1 ? 32 : type == 6 ? 16 : type == 7 ? 8 : 0; }
uint32_t width_mask(int width) { return width == 32 ? 0xFFFFFFFFu : (1u << width) - 1; }

int divide_like(VmState* s, double (*f)(double, double))
{
  arg_check_count(s, 2, 2, 0, 0);
  double a = number(s, 1), b = number(s, 2);
  if (b == 0) return ERR_ZERODIVISION;
  return push(s, f(a, b));
}

int extreme(VmState* s, bool smallest)
{
  arg_check_count(s, 2, -1, 0, 0);
  double best = number(s, 1);
  for (int i = 2, n = vm_get_top(s); i <= n; i++) {
    double v = number(s, i);
    if (smallest ? v < best : v > best) best = v;
  }
  return push(s, best);
}

// Reads (v, bit) and checks the bit number.
bool read_bit(VmState* s, uint32_t* value, uint32_t* mask)
{
  arg_check_count(s, 2, 2, 0, 0);
  *value = bits(s, 1);
  int bit = arg_check_int(s, 2);
  if (bit < 0 || bit > 31) return false;
  *mask = 1u << bit;
  return true;
}

int rotate(VmState* s, bool left)
{
  arg_check_count(s, 2, 3, 0, 0);
  uint32_t v = bits(s, 1);
  uint32_t n = bits(s, 2);
  int width = type_width(arg_opt_int(s, 3, 1));
  if (width == 0) return ERR_WRONGUSAGE;
  uint32_t mask = width_mask(width);
  v &= mask;
  int k = static_cast<int>((n & 31) % static_cast<uint32_t>(width));
  if (k != 0) {
    if (!left) k = width - k;
    v = ((v << k) | (v >> (width - k))) & mask;
  }
  return push(s, v);
}

int cmd_abs(VmState* s) { return unary<abs_value>(s); }
int cmd_sin(VmState* s) { return unary<std::sin>(s); }
int cmd_cos(VmState* s) { return unary<std::cos>(s); }
int cmd_tan(VmState* s) { return unary<std::tan>(s); }
int cmd_asin(VmState* s) { return unary<std::asin>(s); }
int cmd_acos(VmState* s) { return unary<std::acos>(s); }
int cmd_atan(VmState* s) { return unary<std::atan>(s); }
int cmd_atan2(VmState* s) { return binary<std::atan2>(s); }
int cmd_ceil(VmState* s) { return unary<std::ceil>(s); }
int cmd_floor(VmState* s) { return unary<std::floor>(s); }
int cmd_mod(VmState* s) { return divide_like(s, std::fmod); }

int cmd_frexp(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  int exponent = 0;
  double mantissa = std::frexp(number(s, 1), &exponent);
  vm_push_number(s, mantissa);
  vm_push_number(s, exponent);
  return 2;
}

int cmd_ldexp(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  double x = number(s, 1);
  return push(s, std::ldexp(x, arg_check_int(s, 2)));
}

int cmd_sqrt(VmState* s) { return unary<std::sqrt>(s); }
int cmd_min(VmState* s) { return extreme(s, true); }
int cmd_max(VmState* s) { return extreme(s, false); }
int cmd_log(VmState* s) { return binary<log_base>(s); }
int cmd_ld(VmState* s) { return unary<ld>(s); }
int cmd_ln(VmState* s) { return unary<std::log>(s); }
int cmd_exp(VmState* s) { return unary<std::exp>(s); }
int cmd_deg(VmState* s) { return unary<deg>(s); }
int cmd_pow(VmState* s) { return binary<std::pow>(s); }
int cmd_rad(VmState* s) { return unary<rad>(s); }

int cmd_rnd(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  int n = arg_check_int(s, 1);
  if (n < 0) return ERR_WRONGUSAGE;
  return push(s, std::trunc(rand48_next() * n));
}

int cmd_rndf(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  return push(s, rand48_next());
}

int cmd_add(VmState* s) { return binary<add>(s); }
int cmd_sub(VmState* s) { return binary<sub>(s); }
int cmd_div(VmState* s) { return divide_like(s, [](double a, double b) { return a / b; }); }
int cmd_mul(VmState* s) { return binary<mul>(s); }
int cmd_round(VmState* s) { return unary<round_value>(s); }
int cmd_int(VmState* s) { return unary<int_value>(s); }
int cmd_frac(VmState* s) { return unary<frac>(s); }

int cmd_shr(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  uint32_t v = bits(s, 1);
  return push(s, v >> (bits(s, 2) & 31));
}

int cmd_shl(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  uint32_t v = bits(s, 1);
  return push(s, static_cast<uint32_t>(v << (bits(s, 2) & 31)));
}

int cmd_rt(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  double x = number(s, 1), n = number(s, 2);
  if (n == 0) return ERR_ZERODIVISION;
  if (n < 0) return ERR_WRONGUSAGE;
  return push(s, std::pow(x, 1 / n));
}

int cmd_wrap(VmState* s)
{
  arg_check_count(s, 3, 3, 0, 0);
  double x = number(s, 1), low = number(s, 2), high = number(s, 3);
  if (x < low) return push(s, x - low + high);
  if (x >= high) return push(s, x - high + low);
  return push(s, x);
}

int cmd_limit(VmState* s)
{
  arg_check_count(s, 3, 3, 0, 0);
  double x = number(s, 1), low = number(s, 2), high = number(s, 3);
  return push(s, x < low ? low : x > high ? high : x);
}

int cmd_bit_set(VmState* s)
{
  uint32_t v, mask;
  if (!read_bit(s, &v, &mask)) return ERR_WRONGUSAGE;
  return push(s, v | mask);
}

int cmd_bit_test(VmState* s)
{
  uint32_t v, mask;
  if (!read_bit(s, &v, &mask)) return ERR_WRONGUSAGE;
  return push(s, (v & mask) ? 1 : 0);
}

int cmd_bit_clear(VmState* s)
{
  uint32_t v, mask;
  if (!read_bit(s, &v, &mask)) return ERR_WRONGUSAGE;
  return push(s, v & ~mask);
}

int cmd_bit_xor(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  uint32_t a = bits(s, 1);
  return push(s, a ^ bits(s, 2));
}

int cmd_bit_complement(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  return push(s, static_cast<uint32_t>(~bits(s, 1)));
}

int cmd_sgn(VmState* s) { return unary<sgn>(s); }

int cmd_sar(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  auto v = static_cast<int32_t>(bits(s, 1));
  return push(s, v >> (bits(s, 2) & 31));
}

int cmd_ror(VmState* s) { return rotate(s, false); }
int cmd_rol(VmState* s) { return rotate(s, true); }

int cmd_cast(VmState* s)
{
  arg_check_count(s, 3, 3, 0, 0);
  uint32_t v = bits(s, 1);
  bool is_signed = number(s, 2) != 0;
  int width = type_width(arg_check_int(s, 3));
  if (width == 0) return ERR_WRONGUSAGE;
  uint32_t u = v & width_mask(width);
  if (!is_signed) return push(s, u);
  uint32_t sign = 1u << (width - 1);
  return push(s, static_cast<int32_t>((u ^ sign) - sign));
}

int cmd_hypot(VmState* s) { return binary<std::hypot>(s); }

int cmd_endian_swap(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  uint32_t v = bits(s, 1);
  int width = arg_check_int(s, 2);
  if (width == 16) return push(s, ((v & 0xFF) << 8) | ((v >> 8) & 0xFF));
  if (width == 32) return push(s, __builtin_bswap32(v));
  return ERR_WRONGUSAGE;
}

struct FreeBlock {
  void operator()(void* p) const { mem_free(p); }
};

int cmd_rnd_strong(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  int type = arg_check_int(s, 1);
  uint32_t param = bits(s, 2);
  if (type == 1) {
    uint32_t r;
    if (!secure_random_bytes(&r, sizeof r)) return ERR_RANDOMIZE;
    // param + 1 in 64 bits: -1 (4294967295) keeps every value of r.
    return push(s, static_cast<double>(r % (static_cast<uint64_t>(param) + 1)));
  }
  if (type != 3) return ERR_WRONGUSAGE;
  std::unique_ptr<char, FreeBlock> block(static_cast<char*>(mem_alloc(param, 0)));
  if (!block) return ERR_MEM;
  if (!secure_random_bytes(block.get(), param)) return ERR_RANDOMIZE;
  vm_push_lstring(s, block.get(), param);
  return 1;
}

const CommandTable kMathCommands[] = {
    {"Abs", cmd_abs},
    {"Sin", cmd_sin},
    {"Cos", cmd_cos},
    {"Tan", cmd_tan},
    {"ASin", cmd_asin},
    {"ACos", cmd_acos},
    {"ATan", cmd_atan},
    {"ATan2", cmd_atan2},
    {"Ceil", cmd_ceil},
    {"Floor", cmd_floor},
    {"Mod", cmd_mod},
    {"FrExp", cmd_frexp},
    {"LdExp", cmd_ldexp},
    {"Sqrt", cmd_sqrt},
    {"Min", cmd_min},
    {"Max", cmd_max},
    {"Log", cmd_log},
    {"Ld", cmd_ld},
    {"Ln", cmd_ln},
    {"Exp", cmd_exp},
    {"Deg", cmd_deg},
    {"Pow", cmd_pow},
    {"Rad", cmd_rad},
    {"Rnd", cmd_rnd},
    {"RndF", cmd_rndf},
    {"Add", cmd_add},
    {"Sub", cmd_sub},
    {"Div", cmd_div},
    {"Mul", cmd_mul},
    {"Round", cmd_round},
    {"Int", cmd_int},
    {"Frac", cmd_frac},
    {"Shr", cmd_shr},
    {"Shl", cmd_shl},
    {"Rt", cmd_rt},
    {"Wrap", cmd_wrap},
    {"Limit", cmd_limit},
    {"BitSet", cmd_bit_set},
    {"BitTest", cmd_bit_test},
    {"BitClear", cmd_bit_clear},
    {"BitXor", cmd_bit_xor},
    {"BitComplement", cmd_bit_complement},
    {"Sgn", cmd_sgn},
    {"Sar", cmd_sar},
    {"Ror", cmd_ror},
    {"Rol", cmd_rol},
    {"Cast", cmd_cast},
    {"Hypot", cmd_hypot},
    {"EndianSwap", cmd_endian_swap},
    {"RndStrong", cmd_rnd_strong},
    {nullptr, nullptr},
};

const ConstantTable kMathConstants[] = {
    {"PI", nullptr, 3.141592653589793},
    {nullptr, nullptr, 0},
};

}  // namespace

ErrorCode math_library_open(VmState* s)
{
  // Called with the globals table on the top.
  register_commands(s, nullptr, kMathCommands, 0);
  ErrorCode code = register_library(kMathCommands, "math");
  if (code) return code;
  register_constants(s, kMathConstants, 0);
  uint32_t seed = number_to_u32(unix_time_seconds());
  platform_random_seed(seed);
  rand48_seed(seed);
  return ERR_NONE;
}
