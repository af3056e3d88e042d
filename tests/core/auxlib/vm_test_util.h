// Shared by the runtime tests: a machine per test and a way to run a body of
// native code inside a protected call with chosen arguments.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/error/error.h"
#include "core/vm/vm.h"

namespace vmtest {

// One argument as a script would pass it.
struct Arg {
  enum Kind { Nil, Number, String, Table, Function, Boolean, Light } kind;
  double number = 0;
  std::string text;
  void* pointer = nullptr;

  static Arg nil() { return make(Nil); }
  static Arg num(double d) { return make(Number, d); }
  static Arg str(std::string s) { return make(String, 0, std::move(s)); }
  static Arg table() { return make(Table); }
  static Arg function() { return make(Function); }
  static Arg boolean(bool b) { return make(Boolean, b ? 1.0 : 0.0); }
  static Arg light(void* p) { return make(Light, 0, {}, p); }

 private:
  static Arg make(Kind k, double n = 0, std::string t = {}, void* p = nullptr) {
    Arg a;
    a.kind = k;
    a.number = n;
    a.text = std::move(t);
    a.pointer = p;
    return a;
  }
};

inline int noop_function(VmState*) { return 0; }

inline void push_arg(VmState* s, const Arg& a) {
  switch (a.kind) {
    case Arg::Nil: vm_push_nil(s); break;
    case Arg::Number: vm_push_number(s, a.number); break;
    case Arg::String: vm_push_lstring(s, a.text.data(), a.text.size()); break;
    case Arg::Table: vm_new_table(s); break;
    case Arg::Function: vm_push_native_closure(s, noop_function, 0); break;
    case Arg::Boolean: vm_push_boolean(s, a.number != 0); break;
    case Arg::Light: vm_push_light_userdata(s, a.pointer); break;
  }
}

inline std::function<int(VmState*)>& body_slot() {
  static std::function<int(VmState*)> body;
  return body;
}

inline int trampoline(VmState* s) { return body_slot()(s); }

class VmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vm = vm_open();
    ASSERT_NE(vm, nullptr);
  }
  void TearDown() override {
    if (vm) vm_close(vm);
    body_slot() = nullptr;
  }

  // Calls body as a native function with args, in protected mode; returns
  // the protected call's code (0 when nothing was raised).
  ErrorCode run(std::function<int(VmState*)> body, const std::vector<Arg>& args = {}) {
    body_slot() = std::move(body);
    int base = vm_get_top(vm);
    vm_push_native_closure(vm, trampoline, 0);
    for (const Arg& a : args) push_arg(vm, a);
    ErrorCode code = vm_pcall(vm, static_cast<int>(args.size()), 0, 0);
    vm_set_top(vm, base);
    return code;
  }

  VmState* vm = nullptr;
};

}  // namespace vmtest
