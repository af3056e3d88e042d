// Option-table getters: a value only when the field is there and not nil,
// the field's name in the message of a bad value.
#include <cmath>
#include <cstring>
#include <string>

#include "core/args/command_args.h"
#include "core/auxlib/vm_test_util.h"
#include "base/mem.h"

using vmtest::Arg;

namespace {

// Reads single fields of an option table through the opt_get functions and checks the value, the
// present flag and the error. with_field builds the table inside the run and leaves it on top of
// the stack before calling the body. The getters are still given -2, because a relative index has
// to count the key that they push for the lookup. Results go through pointers into locals of the
// test, so they are compared after the run, whether the getter came back or raised.
class OptionGetters : public vmtest::VmTest {
 protected:
  // Runs body with an option table {field = value} as argument 1.
  ErrorCode with_field(const Arg& value, std::function<void(VmState*)> body, const char* field = "opt") {
    return run(
        [&, body](VmState* s) {
          vm_new_table(s);
          vm_push_string(s, field);
          vmtest::push_arg(s, value);
          vm_raw_set(s, -3);
          body(s);
          return 0;
        },
        {});
  }
};

TEST_F(OptionGetters, MissingAndNilFieldsLeaveDefaults) {
  for (const Arg& v : {Arg::nil()}) {
    int out = 42, present = 9;
    // A field set to nil behaves like one never set: the getter returns 0 and touches neither out
    // nor present. A caller therefore has to put its default in out, and a known value in present,
    // before the call.
    ASSERT_EQ(with_field(v, [&](VmState* s) {
      EXPECT_EQ(opt_get_int(s, -2, "opt", &out, &present), 0);
      EXPECT_EQ(opt_get_int(s, -2, "other", &out, &present), 0);
      int top = vm_get_top(s);
      // An absolute index is not shifted by the pushed key, so the table's own position is passed
      // as it is. The present pointer may be null, and the stack height must be the same
      // afterwards.
      EXPECT_EQ(opt_get_int(s, top, "opt", &out, nullptr), 0);
      EXPECT_EQ(vm_get_top(s), top);
    }), 0);
    EXPECT_EQ(out, 42);
    EXPECT_EQ(present, 9);
  }
}

struct IntCase {
  const char* what;
  Arg value;
  ErrorCode code;
  int out;
};

TEST_F(OptionGetters, Integers) {
  // Fractions are cut toward zero, so 7.9 gives 7 and -3.5 gives -3, not -4. Strings count when
  // they hold a number.
  const IntCase cases[] = {
      {"number", Arg::num(7.9), 0, 7},
      {"numeric string", Arg::str("12"), 0, 12},
      {"negative", Arg::num(-3.5), 0, -3},
      {"word", Arg::str("abc"), ERR_NUMTABLEARG, 0},
      {"table", Arg::table(), ERR_NUMTABLEARG, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int out = -100, present = 0;
    set_error_arg_string("");
    // The field has a name of its own here, so that the error string can be seen to hold the name
    // that was looked up.
    ErrorCode code = with_field(c.value, [&](VmState* s) { opt_get_int(s, -2, "width", &out, &present); }, "width");
    EXPECT_EQ(code, c.code);
    if (c.code) {
      EXPECT_STREQ(error_arg_string(), "width");
      // The value is checked before anything is stored, so a caller's default survives a bad
      // field.
      EXPECT_EQ(out, -100);
    } else {
      EXPECT_EQ(out, c.out);
      EXPECT_EQ(present, 1);
    }
  }
}

TEST_F(OptionGetters, ColorsAndDoubles) {
  // A color with all 32 bits set may arrive signed or unsigned. Modulo 2^32, -1 is 4294967295, so
  // both must give 0xFFFFFFFF.
  for (double d : {-1.0, 4294967295.0}) {
    uint32_t color = 0;
    ASSERT_EQ(with_field(Arg::num(d), [&](VmState* s) { opt_get_color(s, -2, "opt", &color, nullptr); }), 0);
    EXPECT_EQ(color, 0xFFFFFFFFu);
  }
  double out = 0;
  ASSERT_EQ(with_field(Arg::num(0.25), [&](VmState* s) { opt_get_double(s, -2, "opt", &out, nullptr); }), 0);
  EXPECT_EQ(out, 0.25);
  EXPECT_EQ(with_field(Arg::boolean(true), [&](VmState* s) { opt_get_double(s, -2, "opt", &out, nullptr); }),
            ERR_NUMTABLEARG);
}

TEST_F(OptionGetters, StringsAreCutToTheBuffer) {
  // The size includes the terminating NUL: size 4 keeps three characters of "abcdef". With size 0
  // not even the NUL is written, so the buffer stays as it was.
  struct Case {
    const char* what;
    Arg value;
    size_t size;
    const char* out;
    ErrorCode code;
  } cases[] = {
      {"fits", Arg::str("abc"), 8, "abc", 0},
      {"cut", Arg::str("abcdef"), 4, "abc", 0},
      {"number", Arg::num(3), 8, "3", 0},
      {"size 0 copies nothing", Arg::str("abc"), 0, "untouched", 0},
      {"table", Arg::table(), 8, "untouched", ERR_STRTABLEARG},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    char buffer[16] = "untouched";
    EXPECT_EQ(with_field(c.value, [&](VmState* s) { opt_get_string(s, -2, "opt", buffer, c.size, nullptr); }), c.code);
    EXPECT_STREQ(buffer, c.out);
  }
}

TEST_F(OptionGetters, StringDupAllocatesACopy) {
  char* copy = nullptr;
  size_t length = 0;
  // The explicit length 3 is needed because building the string from the literal alone would stop
  // at the NUL.
  ASSERT_EQ(with_field(Arg::str(std::string("a\0b", 3)), [&](VmState* s) {
    // The getter returns 1 for a field it found, against 0 for a missing one.
    EXPECT_EQ(opt_get_string_dup(s, -2, "opt", 0, nullptr, &copy, &length, nullptr), 1);
  }), 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(length, 3u);
  // Four bytes are compared for a length of 3, which takes in the terminator behind the copy.
  EXPECT_EQ(std::memcmp(copy, "a\0b", 4), 0);
  // The copy belongs to the caller and has to be released with mem_free.
  mem_free(copy);
}

TEST_F(OptionGetters, ObjectRefs) {
  int object = 0;
  ObjectRef ref{-1, nullptr};
  ASSERT_EQ(with_field(Arg::light(&object), [&](VmState* s) { opt_get_object_ref(s, -2, "opt", &ref, nullptr); }), 0);
  EXPECT_EQ(ref.id, 0);
  EXPECT_EQ(ref.handle, &object);
  // The same ref is used again, so a numeric id must also clear the handle left by the light
  // userdata.
  ASSERT_EQ(with_field(Arg::num(5), [&](VmState* s) { opt_get_object_ref(s, -2, "opt", &ref, nullptr); }), 0);
  EXPECT_EQ(ref.id, 5);
  EXPECT_EQ(ref.handle, nullptr);
  EXPECT_EQ(with_field(Arg::str("x"), [&](VmState* s) { opt_get_object_ref(s, -2, "opt", &ref, nullptr); }),
            ERR_NUMTABLEARG);
}

TEST_F(OptionGetters, NumberOrPercent) {
  // The allow flag lifts only the upper bound: 150% of 640 then gives 960, but -5% is refused even
  // with allow 1. is_percent is 1 only when base 0 leaves a bare fraction, as 25% becomes 0.25; a
  // percentage already resolved against a base comes back as an ordinary number with is_percent 0.
  struct Case {
    const char* what;
    Arg value;
    double base;
    int allow;
    ErrorCode code;
    double out;
    int is_percent;
  } cases[] = {
      {"number", Arg::num(12), 640, 0, 0, 12, 0},
      {"plain numeric string", Arg::str("12.5"), 640, 0, 0, 12.5, 0},
      {"50% of 640", Arg::str("50%"), 640, 0, 0, 320, 0},
      {"150% refused", Arg::str("150%"), 640, 0, ERR_PERCENTFORMAT, 0, 0},
      {"150% allowed", Arg::str("150%"), 640, 1, 0, 960, 0},
      {"negative percent", Arg::str("-5%"), 640, 1, ERR_PERCENTFORMAT, 0, 0},
      {"fraction with base 0", Arg::str("25%"), 0, 0, 0, 0.25, 1},
      {"no number", Arg::str("abc"), 640, 0, ERR_PERCENTFORMAT, 0, 0},
      {"table", Arg::table(), 640, 0, ERR_STRORNUM, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    double out = -1;
    int is_percent = -1;
    set_error_arg_index(0);
    ErrorCode code = with_field(c.value, [&](VmState* s) {
      opt_get_number_or_percent(s, -2, "opt", c.base, c.allow, &out, &is_percent, nullptr);
    });
    EXPECT_EQ(code, c.code);
    if (c.code == ERR_PERCENTFORMAT) {
      // An option has no argument position of its own. The index was set to 0 before the call, so
      // -1 shows that the getter recorded this.
      EXPECT_EQ(error_arg_index(), -1);
    }
    if (!c.code) {
      EXPECT_DOUBLE_EQ(out, c.out);
      EXPECT_EQ(is_percent, c.is_percent);
    }
  }
}

TEST_F(OptionGetters, IntOrPercent) {
  // A percentage is returned as a negative whole number, 50% as -50, leaving the caller to apply
  // it to its own base; out has no other mark for it. Malformed text gives ERR_PERCENTFORMATSTR,
  // which comes with the field name, and a value of the wrong type gives ERR_NUMTABLEARG.
  struct Case {
    const char* what;
    Arg value;
    int allow;
    ErrorCode code;
    int out;
  } cases[] = {
      {"number", Arg::num(33.9), 0, 0, 33},
      {"string number", Arg::str("40"), 0, 0, 40},
      {"percent negated", Arg::str("50%"), 0, 0, -50},
      {"over 100 refused", Arg::str("101%"), 0, ERR_PERCENTFORMATSTR, 0},
      {"over 100 allowed", Arg::str("101%"), 1, 0, -101},
      {"no number", Arg::str("wide"), 0, ERR_PERCENTFORMATSTR, 0},
      {"table", Arg::table(), 0, ERR_NUMTABLEARG, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int out = 7;
    // All failing rows expect "w", so without this reset one failure could stand in for the next.
    set_error_arg_string("");
    ErrorCode code = with_field(c.value, [&](VmState* s) { opt_get_int_or_percent(s, -2, "w", c.allow, &out, nullptr); }, "w");
    EXPECT_EQ(code, c.code);
    if (c.code)
      EXPECT_STREQ(error_arg_string(), "w");
    else
      EXPECT_EQ(out, c.out);
  }
}

// Returning 0 means that there is no such layer; the getter turns it into ERR_FINDLAYER.
int find_layer(VmState*, const char* name) { return std::strcmp(name, "sky") == 0 ? 3 : 0; }

TEST_F(OptionGetters, LayerIds) {
  int out = 0;
  set_layer_name_lookup(find_layer);
  // A number is taken as the layer id directly; only strings go through the lookup.
  EXPECT_EQ(with_field(Arg::num(2), [&](VmState* s) { opt_get_layer_id(s, -2, "opt", &out, nullptr); }), 0);
  EXPECT_EQ(out, 2);
  EXPECT_EQ(with_field(Arg::str("sky"), [&](VmState* s) { opt_get_layer_id(s, -2, "opt", &out, nullptr); }), 0);
  EXPECT_EQ(out, 3);
  EXPECT_EQ(with_field(Arg::str("sea"), [&](VmState* s) { opt_get_layer_id(s, -2, "opt", &out, nullptr); }), ERR_FINDLAYER);
  // The message holds the layer name that was not found, not the field name "opt".
  EXPECT_STREQ(error_arg_string(), "sea");
  EXPECT_EQ(with_field(Arg::table(), [&](VmState* s) { opt_get_layer_id(s, -2, "opt", &out, nullptr); }), ERR_WRONGUSAGE);
  // The lookup is set without a vm and so would outlast this test. Without one, "sky", found as 3
  // above, counts as unknown.
  set_layer_name_lookup(nullptr);
  EXPECT_EQ(with_field(Arg::str("sky"), [&](VmState* s) { opt_get_layer_id(s, -2, "opt", &out, nullptr); }), ERR_FINDLAYER);
}

TEST_F(OptionGetters, Matrices) {
  struct Case {
    const char* what;
    std::vector<Arg> elements;  // keys 0..
    ErrorCode code;
  } cases[] = {
      {"identity", {Arg::num(1), Arg::num(0), Arg::num(0), Arg::num(1)}, 0},
      {"missing element", {Arg::num(1), Arg::num(0), Arg::num(0)}, ERR_MISSINGPARAMTR},
      {"non-number", {Arg::num(1), Arg::str("x"), Arg::num(0), Arg::num(1)}, ERR_NUMTABLEARG},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // In the non-number row the first element is good, so a 9 left in m[0] shows that the elements
    // are checked before the caller's array is written.
    double m[4] = {9, 9, 9, 9};
    ErrorCode code = run([&](VmState* s) {
      vm_new_table(s);  // options
      vm_push_string(s, "transform");
      vm_new_table(s);
      for (size_t i = 0; i < c.elements.size(); ++i) {
        vmtest::push_arg(s, c.elements[i]);
        // Elements sit at keys 0 to 3. With three of them key 3 is absent, which is an error and
        // not a default of 0.
        vm_raw_set_index(s, -2, static_cast<int>(i));
      }
      // The stack holds options, key and matrix here. Storing the matrix leaves the options on
      // top, where the getter expects them.
      vm_raw_set(s, -3);
      opt_get_matrix(s, -2, "transform", m, nullptr);
      return 0;
    });
    EXPECT_EQ(code, c.code);
    if (!c.code) {
      EXPECT_EQ(m[0], 1);
      EXPECT_EQ(m[1], 0);
      EXPECT_EQ(m[2], 0);
      EXPECT_EQ(m[3], 1);
    } else {
      // The message names the option as a whole, not the element at fault.
      EXPECT_STREQ(error_arg_string(), "transform");
      EXPECT_EQ(m[0], 9);  // nothing stored on failure
    }
  }
  double m[4];
  EXPECT_EQ(with_field(Arg::num(1), [&](VmState* s) { opt_get_matrix(s, -2, "opt", m, nullptr); }), ERR_TABEXPECTED);
}

}  // namespace
