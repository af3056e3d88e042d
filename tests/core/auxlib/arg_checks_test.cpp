// The argument checks: what each accepts, its error code with the argument
// index recorded, nil as 0 or "", defaults only for absent arguments.
#include <cmath>
#include <cstring>

#include "core/auxlib/auxlib.h"
#include "core/auxlib/vm_test_util.h"

using vmtest::Arg;

namespace {

// Passes argument lists to the number, string, type and field checks and compares the converted
// value or the error code that run returns. The lambdas copy what they read into locals of the
// test; a check that raises ends its lambda early, so such a local keeps its start value. The
// argument index and field name of an error are read from shared error state, which is why the
// loops reset it before a run.
class ArgChecks : public vmtest::VmTest {};

struct NumberCase {
  const char* what;
  std::vector<Arg> args;
  // The index may lie past the last argument: one argument with index 2 is how a row asks for an
  // absent one.
  int index;
  ErrorCode code;
  double value;  // when code is 0
};

TEST_F(ArgChecks, NumberReaders) {
  // A nil that was passed reads as 0, but an argument that is not there at all is an error.
  // Strings are accepted when they hold a number, hex included, so "0x10" gives 16; booleans are
  // not converted.
  const NumberCase cases[] = {
      {"number", {Arg::num(2.5)}, 1, 0, 2.5},
      {"numeric string", {Arg::str("12")}, 1, 0, 12},
      {"hex string", {Arg::str("0x10")}, 1, 0, 16},
      {"nil is 0", {Arg::nil()}, 1, 0, 0},
      {"word", {Arg::str("x")}, 1, ERR_NUMEXPECTED, 0},
      {"table", {Arg::num(1), Arg::table()}, 2, ERR_NUMEXPECTED, 0},
      {"boolean", {Arg::boolean(true)}, 1, ERR_NUMEXPECTED, 0},
      {"absent", {Arg::num(1)}, 2, ERR_NUMEXPECTED, 0},
      {"function as third", {Arg::num(1), Arg::num(2), Arg::function()}, 3, ERR_NUMEXPECTED, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    double got = -99;
    set_error_arg_index(0);
    ErrorCode code = run([&](VmState* s) { got = arg_check_number(s, c.index); return 0; }, c.args);
    EXPECT_EQ(code, c.code);
    if (c.code) {
      EXPECT_EQ(error_arg_index(), c.index);
    } else {
      EXPECT_EQ(got, c.value);
    }
  }
}

TEST_F(ArgChecks, OptionalNumbersTakeDefaultsOnlyWhenAbsent) {
  // The default 7 replaces only an argument that was left out. An explicit nil is present and
  // reads as 0, so a script cannot pass nil to ask for the default.
  struct Case {
    const char* what;
    std::vector<Arg> args;
    double value;
  } cases[] = {
      {"absent", {}, 7},
      {"explicit nil", {Arg::nil()}, 0},
      {"given", {Arg::num(3)}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    double d = -1;
    int i = -1;
    ASSERT_EQ(run([&](VmState* s) { d = arg_opt_number(s, 1, 7); i = arg_opt_int(s, 1, 7); return 0; }, c.args), 0);
    EXPECT_EQ(d, c.value);
    EXPECT_EQ(i, static_cast<int>(c.value));
  }
  // Having a default does not relax the type check for an argument that is given.
  EXPECT_EQ(run([](VmState* s) { arg_opt_number(s, 1, 7); return 0; }, {Arg::str("x")}), ERR_NUMEXPECTED);
}

TEST_F(ArgChecks, IntegersTruncateAndWrap) {
  // The fraction is cut toward zero, then the value is reduced modulo 2^32 and read as signed:
  // 4294967295 gives -1, and -4294967297, which is -2^32 - 1, gives -1 too. 1e300 is a multiple of
  // 2^32 as a double, hence 0. NaN and the infinities give 0. A plain cast would be undefined for
  // such values, so the reader has to do this itself.
  struct Case {
    double in;
    // The lowest int is written as -2147483647 - 1, since 2147483648 does not fit an int and the
    // minus sign is applied only afterwards.
    int out;
  } cases[] = {
      {2.9, 2},           {-2.9, -2},         {2147483647.0, 2147483647}, {2147483648.0, -2147483647 - 1},
      {4294967295.0, -1}, {4294967296.0, 0},  {-4294967297.0, -1},        {1e300, 0},
      {NAN, 0},           {INFINITY, 0},      {-INFINITY, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    int got = 12345;
    ASSERT_EQ(run([&](VmState* s) { got = arg_check_int(s, 1); return 0; }, {Arg::num(c.in)}), 0);
    EXPECT_EQ(got, c.out);
  }
}

TEST_F(ArgChecks, StringReaders) {
  // Numbers are turned into text with 14 significant digits. %.14g changes to exponent form from
  // 1e14 upwards, so 1e15 reads as "1e+15" while 1.5 stays "1.5".
  struct Case {
    const char* what;
    std::vector<Arg> args;
    ErrorCode code;
    const char* value;
  } cases[] = {
      {"string", {Arg::str("abc")}, 0, "abc"},
      {"number converted", {Arg::num(1.5)}, 0, "1.5"},
      {"large number %.14g", {Arg::num(1e15)}, 0, "1e+15"},
      {"nil is empty", {Arg::nil()}, 0, ""},
      {"table", {Arg::table()}, ERR_STREXPECTED, nullptr},
      {"boolean", {Arg::boolean(false)}, ERR_STREXPECTED, nullptr},
      {"absent", {}, ERR_STREXPECTED, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string got;
    size_t len = 999;
    set_error_arg_index(0);
    ErrorCode code = run(
        [&](VmState* s) {
          // A number or nil is replaced in its argument slot, so code that looks at the slot's
          // type after this call sees a string.
          const char* t = arg_check_string(s, 1, &len);
          // The copy is made with the reported length while the vm still holds the text, so the
          // test does not depend on the pointer after the run.
          got.assign(t, len);
          // Converted in place: the slot now holds a string.
          EXPECT_EQ(vm_type(s, 1), VM_TSTRING);
          return 0;
        },
        c.args);
    EXPECT_EQ(code, c.code);
    if (c.code)
      EXPECT_EQ(error_arg_index(), 1);
    else
      EXPECT_EQ(got, c.value);
  }
}

TEST_F(ArgChecks, EmbeddedNulKeepsItsLength) {
  size_t len = 0;
  ASSERT_EQ(run([&](VmState* s) { arg_check_string(s, 1, &len); return 0; }, {Arg::str(std::string("a\0b", 3))}), 0);
  // Counting up to the first NUL would give 1.
  EXPECT_EQ(len, 3u);
}

TEST_F(ArgChecks, OptionalStrings) {
  // The reported length fits whatever is returned: 4 for the default "dflt", and 0 for a null
  // default, which is allowed and comes back as null. As with numbers, an explicit nil does not
  // take the default but reads as "".
  struct Case {
    const char* what;
    std::vector<Arg> args;
    const char* def;
    const char* value;
    size_t length;
  } cases[] = {
      {"absent takes default", {}, "dflt", "dflt", 4},
      {"absent NULL default", {}, nullptr, nullptr, 0},
      {"nil is empty", {Arg::nil()}, "dflt", "", 0},
      {"given", {Arg::str("xy")}, "dflt", "xy", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const char* got = "unset";
    std::string copy;
    size_t len = 99;
    ASSERT_EQ(run([&](VmState* s) {
      got = arg_opt_string(s, 1, c.def, &len);
      // A null default yields a null pointer, which a std::string must not be assigned from.
      if (got) copy = got;
      return 0;
    }, c.args), 0);
    if (c.value)
      EXPECT_EQ(copy, c.value);
    else
      EXPECT_EQ(got, nullptr);
    EXPECT_EQ(len, c.length);
  }
}

TEST_F(ArgChecks, TypeChecks) {
  int marker = 0;
  // arg_check_type compares the exact type and converts nothing: nil and "1" both fail for
  // VM_TNUMBER, though arg_check_number accepts them. The boolean row shows that a type without a
  // code of its own is reported as ERR_UDEXPECTED.
  struct Case {
    const char* what;
    std::function<void(VmState*)> check;
    Arg arg;
    ErrorCode code;
  } cases[] = {
      {"table ok", [](VmState* s) { arg_check_table(s, 1); }, Arg::table(), 0},
      {"table bad", [](VmState* s) { arg_check_table(s, 1); }, Arg::nil(), ERR_TABEXPECTED},
      {"function ok", [](VmState* s) { arg_check_function(s, 1); }, Arg::function(), 0},
      {"function bad", [](VmState* s) { arg_check_function(s, 1); }, Arg::str("f"), ERR_FUNCEXPECTED},
      {"type number exact", [](VmState* s) { arg_check_type(s, 1, VM_TNUMBER); }, Arg::num(1), 0},
      {"type number no nil", [](VmState* s) { arg_check_type(s, 1, VM_TNUMBER); }, Arg::nil(), ERR_NUMEXPECTED},
      {"type number no string", [](VmState* s) { arg_check_type(s, 1, VM_TNUMBER); }, Arg::str("1"), ERR_NUMEXPECTED},
      {"type string", [](VmState* s) { arg_check_type(s, 1, VM_TSTRING); }, Arg::num(1), ERR_STREXPECTED},
      {"type table", [](VmState* s) { arg_check_type(s, 1, VM_TTABLE); }, Arg::num(1), ERR_TABEXPECTED},
      {"type function", [](VmState* s) { arg_check_type(s, 1, VM_TFUNCTION); }, Arg::num(1), ERR_FUNCEXPECTED},
      {"type boolean", [](VmState* s) { arg_check_type(s, 1, VM_TBOOLEAN); }, Arg::num(1), ERR_UDEXPECTED},
      {"userdata light", [](VmState* s) { arg_check_userdata(s, 1); }, Arg::light(&marker), 0},
      {"userdata bad", [](VmState* s) { arg_check_userdata(s, 1); }, Arg::num(1), ERR_UDEXPECTED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    set_error_arg_index(0);
    EXPECT_EQ(run([&](VmState* s) { c.check(s); return 0; }, {c.arg}), c.code);
    if (c.code) {
      EXPECT_EQ(error_arg_index(), 1);
    }
  }
}

TEST_F(ArgChecks, FieldChecksNameTheField) {
  // These checks read an ordinary argument slot but report the field: ERR_NUMTABLEARG takes the
  // place of ERR_NUMEXPECTED, and the name goes into the error string.
  struct Case {
    const char* what;
    std::function<void(VmState*)> check;
    Arg arg;
    ErrorCode code;
  } cases[] = {
      {"number field", [](VmState* s) { arg_check_number_field(s, 1, "width"); }, Arg::str("w"), ERR_NUMTABLEARG},
      {"uint field", [](VmState* s) { arg_check_uint_field(s, 1, "color"); }, Arg::table(), ERR_NUMTABLEARG},
      {"string field", [](VmState* s) { arg_check_string_field(s, 1, nullptr, "title"); }, Arg::table(), ERR_STRTABLEARG},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    set_error_arg_string("");
    EXPECT_EQ(run([&](VmState* s) { c.check(s); return 0; }, {c.arg}), c.code);
  }
  set_error_arg_string("");
  run([](VmState* s) { arg_check_number_field(s, 1, "width"); return 0; }, {Arg::table()});
  EXPECT_STREQ(error_arg_string(), "width");
}

TEST_F(ArgChecks, UintFieldTakesBothSpellingsOfAllBits) {
  // Reduced modulo 2^32, -1 and 4294967295 are the same value, so a script may write either for
  // all bits set.
  for (double d : {-1.0, 4294967295.0}) {
    uint32_t got = 0;
    ASSERT_EQ(run([&](VmState* s) { got = arg_check_uint_field(s, 1, "c"); return 0; }, {Arg::num(d)}), 0);
    EXPECT_EQ(got, 0xFFFFFFFFu) << d;
  }
}

TEST_F(ArgChecks, OrCodeVariantsNeverRaise) {
  int code = -1;
  double d = -1;
  const char* text = "x";
  size_t len = 9;
  // All four reads share one lambda. If a failed read raised, the later ones would not run and the
  // result would not be 0.
  EXPECT_EQ(run([&](VmState* s) {
    d = arg_number_or_code(s, 1, &code);
    EXPECT_EQ(code, ERR_NUMCALLBACK);
    arg_string_or_code(s, 1, &text, &len, &code);
    EXPECT_EQ(code, ERR_STRCALLBACK);
    // On failure the text pointer is set to null instead of keeping "x", so a caller has to look
    // at the code before using it.
    EXPECT_EQ(text, nullptr);
    // code still holds ERR_STRCALLBACK here, so a good read must write the 0 itself.
    d = arg_number_or_code(s, 2, &code);
    EXPECT_EQ(code, 0);
    // The number 4 is converted to the text "4", which gives the length 1 checked below.
    arg_string_or_code(s, 2, &text, &len, &code);
    EXPECT_EQ(code, 0);
    EXPECT_STREQ(text, "4");
    return 0;
  }, {Arg::table(), Arg::num(4)}), 0);
  EXPECT_EQ(d, 4);
  EXPECT_EQ(len, 1u);
}

}  // namespace
