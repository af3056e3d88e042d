// Count and version checks, object ids, UTF-8 strings, constant references,
// result tables and the percent argument.
#include <cstring>
#include <string>

#include "core/args/command_args.h"
#include "core/auxlib/vm_test_util.h"
#include "core/runtime/run_records.h"

using vmtest::Arg;

namespace {

// Feeds argument lists to the command-side checks through the fixture's run, which returns the
// error code a check raised, or 0 when the lambda reached its end. Substrings, constant references
// and result tables are tried directly on the fixture's vm instead, with the stack read by hand.
// The error string and argument index are shared state that outlives a run, so the loops that
// compare them reset them first; otherwise a value left by one row could satisfy the next.
class CommandArgs : public vmtest::VmTest {};

TEST_F(CommandArgs, CountAndVersion) {
  AppletRecord applet{};
  applet.version_major = 7;
  applet.version_minor = 1;
  RunOptions options{};
  // The loop changes applet.applet_read later without publishing again and expects the check to
  // notice, so the vm works with this very record. Both records must therefore outlive the runs.
  runtime_publish_records(vm, &options, &applet);
  // A max of 0 forbids arguments only together with min 0; (1,0) accepts nine, so there it sets no
  // upper limit. A negative max lifts the limit as well, even with min 0 and 30 arguments. The
  // count is tested before the version: no arguments against version 9.0 gives ERR_MISSINGPARAMTR,
  // not ERR_OLDAPPLET.
  struct Case {
    const char* what;
    int nargs, min, max, major, minor, applet_read;
    ErrorCode code;
  } cases[] = {
      {"(0,0) with none", 0, 0, 0, 0, 0, 0, 0},
      {"(0,0) with one", 1, 0, 0, 0, 0, 0, ERR_TOOMANYARGS},
      {"(1,0) with many", 9, 1, 0, 0, 0, 0, 0},
      {"(1,0) with none", 0, 1, 0, 0, 0, 0, ERR_MISSINGPARAMTR},
      {"(1,2) with three", 3, 1, 2, 0, 0, 0, ERR_TOOMANYARGS},
      {"(2,2) with one", 1, 2, 2, 0, 0, 0, ERR_MISSINGPARAMTR},
      {"negative max", 30, 0, -1, 0, 0, 0, 0},
      {"missing before version", 0, 1, 1, 9, 0, 1, ERR_MISSINGPARAMTR},
      {"old applet", 1, 1, 1, 7, 2, 1, ERR_OLDAPPLET},
      {"same version", 1, 1, 1, 7, 1, 1, 0},
      {"no applet read yet", 1, 1, 1, 9, 9, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The version matters only once an applet has been read: with 0 here, a demand for 9.9 passes
    // against 7.1.
    applet.applet_read = c.applet_read;
    std::vector<Arg> args(static_cast<size_t>(c.nargs), Arg::num(1));
    set_error_arg_string("");
    EXPECT_EQ(run([&](VmState* s) { arg_check_count(s, c.min, c.max, c.major, c.minor); return 0; }, args), c.code);
    // The message carries the version asked for, 7.2, not the applet's own 7.1.
    if (c.code == ERR_OLDAPPLET) {
      EXPECT_STREQ(error_arg_string(), "7.2");
    }
  }
}

TEST_F(CommandArgs, ObjectIdsAndIntOrNil) {
  int object = 0;
  struct Case {
    const char* what;
    Arg arg;
    ErrorCode code;
    int id;
    void* handle;
    int64_t was_nil;
  } cases[] = {
      {"number", Arg::num(12.8), 0, 12, nullptr, 0},
      {"nil", Arg::nil(), 0, 0, nullptr, 1},
      {"numeric string", Arg::str("3"), 0, 3, nullptr, 0},
      {"light userdata", Arg::light(&object), 0, 0, &object, 0},
      {"word", Arg::str("x"), ERR_NUMEXPECTED, 0, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // No good row expects -5 or this address, so a match proves that id and handle were both
    // written, including the null handle of a numeric id.
    ObjectRef ref{-5, &ref};
    EXPECT_EQ(run([&](VmState* s) { api_arg_object_id(s, 1, &ref); return 0; }, {c.arg}), c.code);
    if (c.code) continue;
    EXPECT_EQ(ref.id, c.id);
    EXPECT_EQ(ref.handle, c.handle);
    // Light userdata is a valid object reference but has no integer to compare, so the second half
    // runs for numbers, numeric strings and nil.
    if (c.arg.kind == Arg::Light) continue;
    // Nil and the number 0 both give value 0; was_nil is what tells them apart.
    IntOrNil v{-5, -5};
    EXPECT_EQ(run([&](VmState* s) { api_arg_int_or_nil(s, 1, &v); return 0; }, {c.arg}), 0);
    EXPECT_EQ(v.value, c.id);
    EXPECT_EQ(v.was_nil, c.was_nil);
  }
  IntOrNil v{};
  EXPECT_EQ(run([&](VmState* s) { arg_int_or_nil(&v, s, 1); return 0; }, {Arg::table()}), ERR_NUMEXPECTED);
}

TEST_F(CommandArgs, StringCharacters) {
  // Mode 1 counts characters and refuses malformed UTF-8, while mode 0 counts bytes and accepts
  // whatever comes. The first text is 2 characters in mode 1 and 3 in mode 0; its byte size is 3
  // both times.
  struct Case {
    const char* what;
    std::string text;
    int mode;
    ErrorCode code;
    size_t chars, bytes;
  } cases[] = {
      {"two-byte and ascii", "\xC3\xA9x", 1, 0, 2, 3},
      {"same in bytes", "\xC3\xA9x", 0, 0, 3, 3},
      {"four-byte", "\xF0\x9F\x98\x80", 1, 0, 1, 4},
      {"overlong", "\xC0\x80", 1, ERR_INVALIDUTF8ARG, 0, 0},
      {"surrogate", "\xED\xA0\x80", 1, ERR_INVALIDUTF8ARG, 0, 0},
      {"truncated", "a\xE2\x82", 1, ERR_INVALIDUTF8ARG, 0, 0},
      {"invalid bytes fine in latin-1", "\xFF\xFE", 0, 0, 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    size_t chars = 99, bytes = 99;
    set_error_arg_index(0);
    // The text is passed as argument 2 behind a number, so a check that recorded a fixed first
    // position would be noticed.
    EXPECT_EQ(run([&](VmState* s) { arg_check_string_chars(s, 2, &chars, c.mode, &bytes); return 0; },
                  {Arg::num(0), Arg::str(c.text)}),
              c.code);
    if (c.code) {
      EXPECT_EQ(error_arg_index(), 2);
    } else {
      EXPECT_EQ(chars, c.chars);
      EXPECT_EQ(bytes, c.bytes);
    }
  }
}

TEST_F(CommandArgs, Substrings) {
  // Start counts from 0 and the count is clipped to what is left: start 3, count 10 on "hello"
  // gives "lo", and start 9 gives "". A negative start acts as 0 without shortening the count, so
  // (-2, 2) gives "he". Mode 1 measures both in characters. Unlike arg_check_string_chars, a
  // character cut off at the end is passed through, not refused.
  struct Case {
    const char* text;
    int start, count, mode;
    std::string out;
  } cases[] = {
      {"hello", 1, 3, 0, "ell"},
      {"hello", 3, 10, 0, "lo"},
      {"hello", 9, 2, 0, ""},
      {"hello", -2, 2, 0, "he"},
      {"h\xC3\xA9llo", 1, 2, 1, "\xC3\xA9l"},
      {"h\xC3\xA9llo", 1, 2, 0, "\xC3\xA9"},
      {"\xE2\x82\xAC\xE2\x82\xAC", 1, 5, 1, "\xE2\x82\xAC"},
      {"\xE2\x82", 0, 5, 1, "\xE2\x82"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    push_substring_chars(vm, c.text, c.start, c.count, c.mode);
    EXPECT_EQ(std::string(vm_to_string(vm, -1), vm_strlen(vm, -1)), c.out);
    vm_set_top(vm, 0);
  }
}

TEST_F(CommandArgs, ConstantReferences) {
  // A null string marks a numeric constant, and the null name ends the table.
  const ConstantTable table[] = {{"PM_WINDOWS", nullptr, 7}, {"PM_VERSION$", "7.1", 0}, {nullptr, nullptr, 0}};
  register_constants(vm, table, 0);
  // The used count includes the leading # and stops at the first character outside the name:
  // "#pm_windows+1" uses 11, before the plus sign. A $ belongs to the name, hence 12 for
  // "#Pm_Version$". A missing #, a name starting with a digit and an unknown name each have their
  // own code.
  struct Case {
    const char* text;
    ErrorCode code;
    int used;
    double num;
    const char* str;
  } cases[] = {
      {"#PM_WINDOWS", 0, 11, 7, nullptr},
      {"#pm_windows+1", 0, 11, 7, nullptr},
      {"#Pm_Version$ rest", 0, 12, 0, "7.1"},
      {"#1ABC", ERR_SYNTAXERROR, 0, 0, nullptr},
      {"PM_WINDOWS", ERR_WRONGUSAGE, 0, 0, nullptr},
      {"#UNKNOWN", ERR_FINDCST, 0, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int used = -1;
    // A null str is how a caller recognises a numeric constant, so the parser has to clear this
    // start value itself.
    const char* str = "unset";
    double num = -1;
    // No run is needed here, because the parser returns its error code to the caller.
    EXPECT_EQ(constant_parse_ref(vm, c.text, &used, &str, &num), c.code);
    if (c.code) continue;
    EXPECT_EQ(used, c.used);
    if (c.str)
      EXPECT_STREQ(str, c.str);
    else {
      EXPECT_EQ(str, nullptr);
      EXPECT_EQ(num, c.num);
    }
  }
  EXPECT_EQ(vm_get_top(vm), 0);
}

TEST_F(CommandArgs, ResultTables) {
  int object = 0;
  vm_new_table(vm);
  table_set_int(vm, "i", -3);
  table_set_uint(vm, "u", 0xFFFFFFFFu);
  table_set_double(vm, "d", 0.5);
  table_set_string(vm, "s", "text");
  // A reference with a handle is stored as light userdata, one without as its plain id, matching
  // the two forms api_arg_object_id reads.
  table_set_object_ref(vm, "auto", ObjectRef{0, &object});
  table_set_object_ref(vm, "num", ObjectRef{4, nullptr});
  // The setters write to the table on top of the stack, so one that left a value behind would
  // misdirect the next.
  ASSERT_EQ(vm_get_top(vm), 1);
  // The values pile up above the table, which is why it is addressed as 1 and each result as -1.
  auto field = [&](const char* name) {
    vm_push_string(vm, name);
    vm_raw_get(vm, 1);
  };
  field("i");
  EXPECT_EQ(vm_to_number(vm, -1), -3);
  field("u");
  // Going through a signed int would turn this value into -1.
  EXPECT_EQ(vm_to_number(vm, -1), 4294967295.0);
  field("d");
  EXPECT_EQ(vm_to_number(vm, -1), 0.5);
  field("s");
  EXPECT_STREQ(vm_to_string(vm, -1), "text");
  field("auto");
  EXPECT_EQ(vm_type(vm, -1), VM_TLIGHTUSERDATA);
  EXPECT_EQ(vm_to_userdata(vm, -1), &object);
  field("num");
  EXPECT_EQ(vm_to_number(vm, -1), 4);
  EXPECT_EQ(push_object_ref(vm, ObjectRef{9, nullptr}), 1);
  EXPECT_EQ(vm_to_number(vm, -1), 9);
}

TEST_F(CommandArgs, NumberOrPercentArgument) {
  // A percentage is taken of base: 50% of 640 is 640 * 50 / 100 = 320. With base 0 the share
  // itself comes back, 20% as 0.2, and fraction is set to 1. Text without a percent sign is a
  // plain number whatever the base, so "1.5e1" is 15. Above 100% the allow flag is needed.
  struct Case {
    const char* what;
    Arg arg;
    double base;
    int allow;
    ErrorCode code;
    double out;
    int fraction;
  } cases[] = {
      {"nil", Arg::nil(), 640, 0, 0, 0, 0},
      {"number", Arg::num(3), 640, 0, 0, 3, 0},
      {"50% of 640", Arg::str("50%"), 640, 0, 0, 320, 0},
      {"150%", Arg::str("150%"), 640, 0, ERR_PERCENTFORMAT, 0, 0},
      {"150% allowed", Arg::str("150%"), 640, 1, 0, 960, 0},
      {"fraction", Arg::str("20%"), 0, 0, 0, 0.2, 1},
      {"decimal with exponent", Arg::str("1.5e1"), 0, 0, 0, 15, 0},
      {"signed", Arg::str("+2.5%"), 100, 0, 0, 2.5, 0},
      {"no number", Arg::str("half"), 640, 0, ERR_PERCENTFORMAT, 0, 0},
      {"inf is no number", Arg::str("inf%"), 640, 0, ERR_PERCENTFORMAT, 0, 0},
      {"table", Arg::table(), 640, 0, ERR_STRORNUM, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    double out = -1;
    int fraction = -1;
    set_error_arg_index(0);
    EXPECT_EQ(run([&](VmState* s) { out = arg_number_or_percent(s, 2, c.base, c.allow, &fraction); return 0; },
                  {Arg::nil(), c.arg}),
              c.code);
    if (c.code) {
      EXPECT_EQ(error_arg_index(), 2);
    } else {
      EXPECT_DOUBLE_EQ(out, c.out);
      EXPECT_EQ(fraction, c.fraction);
    }
  }
}

}  // namespace
