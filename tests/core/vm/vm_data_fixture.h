// A machine per test and a protected runner for code that may raise.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/vm/vm.h"
#include "core/vm/vm_object.h"

namespace vmtest {

using Body = std::function<void(VmState*)>;

inline int run_body(VmState* s) {
  auto* body = static_cast<Body*>(vm_to_userdata(s, vm_upvalue_index(1)));
  (*body)(s);
  return 0;
}

// Runs body inside a native function called in protected mode; the code it
// raised, or 0.
inline ErrorCode run(VmState* s, Body body) {
  vm_push_light_userdata(s, &body);
  vm_push_native_closure(s, run_body, 1);
  return vm_pcall(s, 0, 0, 0);
}

struct Machine : ::testing::Test {
  VmState* s = nullptr;
  void SetUp() override {
    s = vm_open();
    ASSERT_NE(s, nullptr);
  }
  void TearDown() override { vm_close(s); }
  ErrorCode run(Body body) { return vmtest::run(s, std::move(body)); }
};

inline VmValue num(double n) {
  VmValue v;
  val_set_number(&v, n);
  return v;
}
inline VmValue nil() {
  VmValue v;
  val_set_nil(&v);
  return v;
}
inline VmValue str(VmState* s, const std::string& text) {
  VmValue v;
  val_set_string(&v, vmstr_new(s, text.data(), text.size()));
  return v;
}
inline std::string text_of(const VmValue* v) {
  return val_is_string(v) ? std::string(vmstr_data(val_str(v)), val_str(v)->len) : std::string("<not a string>");
}

}  // namespace vmtest
