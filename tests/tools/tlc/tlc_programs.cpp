/*
 * Supplies small programs paired with the exact text they must print, so that different runners
 * can check the same language rules. Most rows are literals; two long programs are generated by
 * helpers while the table is being built. The programs rely on a function named print, which the
 * runner has to provide, and a few also need pairs. The finished table is constant and is handed
 * out by reference, so runners share it and adapt copies of the source or the expected text where
 * their environment differs.
 */
#include "tlc_programs.h"

namespace {

// The sum checks that each constant is loaded correctly, wherever it lies in the constant table.
// The whole parts 1 to 300 add up to 45150 and the 300 halves to 150, which gives the expected
// 45300. Halves are exact in binary floating point, so no rounding blurs the result.
std::string many_constants_program() {
  // More constants than an RK operand can name: the high ones go through a register.
  std::string src = "local s = 0\n";
  // Each round appends a different number, from 1.5 to 300.5. Repeated values could share one
  // constant and the table would stay short.
  for (int i = 1; i <= 300; i++) src += "s = s + " + std::to_string(i) + ".5\n";
  return src + "print(s)\n";
}

// A constructor with 70 items, the last one followed by a comma, which the language allows. Items
// are numbered from 0, so the value at index i is i + 1.
std::string long_constructor_program() {
  std::string src = "local t = {";
  for (int i = 1; i <= 70; i++) src += std::to_string(i) + ",";
  // The indexes lie at the two ends and on both sides of 32 and 64, where a constructor that
  // stores its items in groups could lose or shift one. A shift by one place would show at once:
  // t[31] must be 32 and t[32] must be 33.
  return src + "}\nprint(t[0], t[31], t[32], t[63], t[64], t[69])\n";
}

// Several results differ from standard Lua. Integer division cuts toward zero, so -7 // 2 is -3
// and -7 % 2 is -1. Bit operators use 32 unsigned bits and shift counts wrap at 32: 1 << 33 is 2,
// and -1 >> 28 is 15. Nil equals both 0 and the empty string, and all three count as false, while
// the string '0' is true. In i, t[i] = i + 1, 20 the index is taken before i changes, so t[1]
// receives 20. Names also serve as file names in the player's tests, so they must be unique and
// plain.
const std::vector<ProgramCase> kPrograms = {
    {"arithmetic", "print(1 + 2 * 3, (1 + 2) * 3, 2 ^ 3 ^ 2, -2 ^ 2, 7 / 2, 2 - 3 - 4)", "7 9 512 -4 3.5 -5\n"},
    {"integer_division_and_modulo", "print(7 // 2, -7 // 2, 7 // -2, 7 % 3, -7 % 2, 7 % -3, 7.9 // 2)",
     "3 -3 -3 1 -1 1 3\n"},
    {"bit_operators", "print(1 << 4, 256 >> 4, 5 & 3, 5 | 2, 5 ~ 1, ~0, -1 & 255, 1 << 33, -1 >> 28)",
     "16 16 1 7 4 4294967295 255 2 15\n"},
    {"operators_from_variables",
     "local a, b = 7, 2\n"
     "print(a + b, a - b, a * b, a / b, a // b, a % b, a ^ b, a << b, a >> 1, a & b, a | b, a ~ b, -a, ~b)",
     "9 5 14 3.5 3 1 49 28 3 2 7 5 -7 4294967293\n"},
    {"precedence", "print(1 + 2 << 1, 1 | 2 & 3 ~ 1, 'a' .. 'b' == 'ab', -3 ^ 2, not 1 == 0, 2 * 3 % 4, 2 ^ -1)",
     "6 3 1 -9 1 2 0.5\n"},
    {"nil_counts_as_zero", "local n\nprint(n + 1, n == 0, n == '', n < 1, 5 .. n)", "1 1 1 1 5\n"},
    {"numeric_strings", "print('10' + 1, '0x10' + 0, '$ff' * 1)", "11 16 255\n"},
    {"comparison_values", "local one = 1\nprint(1 < 2, 2 < 1, one <= 1, 2 > one, one >= 2, one == 1, one ~= 1, 'a' < 'b', 'b' <= 'a')",
     "1 0 1 1 0 1 0 1 0\n"},
    {"and_or_not",
     "local z, e = 0, ''\n"
     "print(nil or 5, z or 6, 3 and 4, z and 4, e or 'x', not nil, not z, not e, not 5, 1 < 2 and 7 or 8, 1 > 2 and 7 or 8)",
     "5 6 4 0 x 1 1 1 0 7 8\n"},
    {"conditions_treat_zero_and_empty_as_false",
     "local z, e, s = 0, '', '0'\n"
     "if z then print('no') else print('zero') end\n"
     "if e then print('no') else print('empty') end\n"
     "if s then print('text') end\n"
     "if not z and s then print('both') end\n"
     "if z or e then print('no') elseif nil then print('no') else print('none') end",
     "zero\nempty\ntext\nboth\nnone\n"},
    {"strings",
     "print('a' .. 1 .. 2.5, 'tab\\tx', '\\65\\x42', 'q\"q', [==[a]]b]==])\n"
     "print([[\nfirst\nsecond]])\nprint(\"one\\\ntwo\")",
     "a12.5 tab\tx AB q\"q a]]b\nfirst\nsecond\none\ntwo\n"},
    {"globals_are_lower_case", "Answer = 42\nprint(answer, ANSWER)\nfunction Twice(x) return 2 * x end\nprint(twice(4))",
     "42 42\n8\n"},
    {"locals_shadow", "local x = 1\ndo local x = 2 print(x) end\nprint(x)\nlocal x = x + 10\nprint(x)", "2\n1\n11\n"},
    {"if_elseif_else",
     "local function classify(n)\n"
     "  if n < 0 then return 'neg' elseif n == 0 then return 'zero' elseif n < 10 then return 'small' else return 'big' end\n"
     "end\nprint(classify(-1), classify(0), classify(5), classify(50))",
     "neg zero small big\n"},
    {"while_and_break",
     "local i, s = 0, 0\nwhile true do i = i + 1 if i > 10 then break end s = s + i end\nprint(i, s)\n"
     "local n, f = 5, 1\nwhile n > 1 do f = f * n n = n - 1 end\nprint(f)\n"
     "while n > 100 do print('never') end",
     "11 55\n120\n"},
    {"repeat_sees_its_locals", "local i = 0\nrepeat local j = i * 2 i = i + 1 until j >= 6\nprint(i)", "4\n"},
    {"numeric_for",
     "local s = ''\nfor i = 1, 3 do s = s .. i end\nfor i = 3, 1, -1 do s = s .. i end\n"
     "for i = 1, 0 do s = s .. 'x' end\nfor i = 0, 1, 0.5 do s = s .. ',' .. i end\n"
     "local a, b, c = 10, 1, -3\nfor i = a, b, c do s = s .. ';' .. i end\n"
     "for i = b, a, a do s = s .. '/' .. i end\nfor i = a, b, a do s = s .. 'x' end\nprint(s)",
     "123321,0,0.5,1;10;7;4;1/1\n"},
    {"numeric_for_break_and_nesting",
     "local n = 0\nfor i = 1, 5 do for j = 1, 5 do if j > i then break end n = n + 1 end end\nprint(n)", "15\n"},
    {"generic_for",
     "local t = {10, 20, 30}\nlocal sum, keys = 0, 0\n"
     "for k, v in pairs(t) do sum = sum + v keys = keys + k end\nprint(sum, keys)\n"
     "sum = 0\nfor k, v in t do sum = sum + v end\nprint(sum)\n"
     "local function range(n) return function(_, i) if i < n then return i + 1 end end, nil, 0 end\n"
     "for i in range(3) do print(i) end\n"
     "for i in range(10) do if i == 2 then break end print('r', i) end",
     "60 3\n60\n1\n2\n3\nr 1\n"},
    {"arguments_missing_and_extra",
     "local function f(a, b, c) return a, b, c end\nprint(f(1))\nprint(f(1, 2, 3, 4))", "1 nil nil\n1 2 3\n"},
    {"varargs_count_from_zero",
     "local function f(a, ...) return a, arg.n, arg[0], arg[1] end\nprint(f(9, 8, 7))\n"
     "local function g(...rest) return rest.n end\nprint(g(), g(1, 2, 3))",
     "9 2 8 7\n0 3\n"},
    {"closures_counters",
     "local function counter() local n = 0 return function() n = n + 1 return n end end\n"
     "local a, b = counter(), counter()\na() a()\nprint(a(), b())",
     "3 1\n"},
    {"closures_share_a_variable",
     "local function pair()\n local v = 0\n local function get() return v end\n local function set(x) v = x end\n"
     " return get, set\nend\nlocal get, set = pair()\nset(5)\nprint(get())",
     "5\n"},
    {"closures_capture_each_round",
     "local fs = {}\nfor i = 1, 3 do fs[i] = function() return i end end\nprint(fs[1](), fs[2](), fs[3]())\n"
     "local gs, j = {}, 0\nwhile j < 3 do j = j + 1 local k = j * 10 gs[j] = function() return k end end\n"
     "print(gs[1](), gs[3]())\n"
     "local hs = {}\nfor key, v in pairs({5, 6}) do hs[key] = function() return v end end\nprint(hs[0](), hs[1]())\n"
     "local rs, n = {}, 0\nrepeat n = n + 1 local m = n rs[n] = function() return m end until m == 3\n"
     "print(rs[1](), rs[2](), rs[3]())",
     "1 2 3\n10 30\n5 6\n1 2 3\n"},
    {"break_closes_captured_locals",
     "local fs = {}\nfor i = 1, 10 do local j = i fs[i] = function() return j end if i == 2 then break end end\n"
     "print(fs[1](), fs[2]())",
     "1 2\n"},
    {"upvalue_of_upvalue",
     "local function outer() local x = 1 return function() return function() x = x + 1 return x end end end\n"
     "local f = outer()\nprint(f()(), f()())",
     "2 3\n"},
    {"table_constructors_count_from_zero",
     "local t = {10, 20, 30}\nprint(t[0], t[1], t[2])\n"
     "local u = {1, x = 2, [10] = 3, 's'; y = {z = 4}}\nprint(u[0], u.x, u[10], u[1], u.y.z)",
     "10 20 30\n1 2 3 s 4\n"},
    {"long_constructor", long_constructor_program(), "1 32 33 64 65 70\n"},
    {"constructor_takes_results_of_a_last_call",
     "local function three() return 1, 2, 3 end\nlocal t = {0, three()}\nprint(t[0], t[1], t[2], t[3])\n"
     "local u = {three(), 9}\nprint(u[0], u[1])",
     "0 1 2 3\n1 9\n"},
    {"fields_and_methods",
     "local acc = {total = 0}\nfunction acc:add(n) self.total = self.total + n return self end\n"
     "acc:add(2):add(3)\nprint(acc.total)\n"
     "local a = {b = {}}\na.b.c = 7\nfunction a.b.get() return a.b.c end\nprint(a.b.get(), a['b']['c'])\n"
     "local key = 'c'\nprint(a.b[key])",
     "5\n7 7\n7\n"},
    {"multiple_results",
     "local function mr() return 1, 2 end\nlocal x, y, z = mr()\nprint(x, y, z)\nprint(mr(), mr())\nprint((mr()))\n"
     "local function pass() return mr() end\nprint(pass())\nlocal function none() end\nprint(none())",
     "1 2 nil\n1 1 2\n1\n1 2\n\n"},
    {"multiple_assignment",
     "local a, b = 1, 2\na, b = b, a\nprint(a, b)\n"
     "local i, t = 1, {}\ni, t[i] = i + 1, 20\nprint(i, t[1])\n"
     "x, y, z = 1, 2\nprint(x, y, z)\n"
     "local p, q = 1\nprint(p, q)",
     "2 1\n2 20\n1 2 nil\n1 nil\n"},
    {"tail_calls_do_not_grow_the_stack",
     "local function loop(n) if n == 0 then return 'done' end return loop(n - 1) end\nprint(loop(100000))", "done\n"},
    {"recursion", "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\nprint(fib(20))",
     "6765\n"},
    {"string_building", "local s = ''\nfor i = 1, 5 do s = s .. i .. ',' end\nprint(s)\nprint(1 .. '', nil .. 'x', 1.5 .. 2)",
     "1,2,3,4,5,\n1 x 1.52\n"},
    {"many_constants", many_constants_program(), "45300\n"},
};

}  // namespace

// The reference stays valid until the program ends. The table is filled while this file's static
// objects are initialised, so a static initialiser in another file cannot count on finding it
// ready; code that runs from main onward can.
const std::vector<ProgramCase>& program_cases() { return kPrograms; }
