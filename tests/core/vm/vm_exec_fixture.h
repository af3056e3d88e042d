// Runs assembled listings: a machine per test with a few native helpers as
// globals, listings turned into chunk bytes by the test assembler, loaded
// with vm_load and called in protected mode; results come back as text.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "assembler.h"
#include "core/error/error.h"
#include "core/vm/vm.h"
#include "core/vm/vm_object.h"

namespace vmexec {

using Bytes = std::vector<uint8_t>;

inline Bytes assemble(const std::string& text) {
  Bytes out;
  std::string error;
  bool ok = asm_assemble(text, out, error);
  EXPECT_TRUE(ok) << error << "\n" << text;
  return out;
}

// Hands the bytes out in blocks of `block` bytes (0: all at once).
struct ByteSource {
  const Bytes* bytes;
  size_t block;
  size_t at = 0;
};
inline const char* read_source(VmState*, void* user, size_t* size) {
  auto* src = static_cast<ByteSource*>(user);
  size_t left = src->bytes->size() - src->at;
  size_t n = src->block == 0 || src->block > left ? left : src->block;
  *size = n;
  const char* p = reinterpret_cast<const char*>(src->bytes->data() + src->at);
  src->at += n;
  return n ? p : nullptr;
}

inline ErrorCode load(VmState* s, const Bytes& bytes, size_t block = 0) {
  ByteSource src{&bytes, block};
  return vm_load(s, read_source, &src, "test");
}

inline int collect(VmState*, const void* p, size_t n, void* user) {
  auto* out = static_cast<Bytes*>(user);
  out->insert(out->end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
  return 0;
}

inline Bytes dump(VmState* s, int index) {
  Bytes out;
  EXPECT_EQ(vm_dump_function(s, index, collect, &out), 0);
  return out;
}

// A value as text: nil, true/false, numbers as "%.14g", strings quoted.
inline std::string show(VmState* s, int index) {
  char buf[64];
  switch (vm_type(s, index)) {
    case VM_TNIL: return "nil";
    case VM_TBOOLEAN: return vm_to_boolean(s, index) ? "true" : "false";
    case VM_TNUMBER: std::snprintf(buf, sizeof buf, "%.14g", vm_to_number(s, index)); return buf;
    case VM_TSTRING: {
      const char* t = vm_to_string(s, index);
      return "\"" + std::string(t, vm_strlen(s, index)) + "\"";
    }
    case VM_TTABLE: return "table";
    case VM_TFUNCTION: return "function";
    default: return "other";
  }
}

struct Outcome {
  ErrorCode code = 0;
  std::vector<std::string> values;
  std::string text() const {
    if (code) return "error " + std::to_string(code);
    std::string r;
    for (const auto& v : values) r += (r.empty() ? "" : " ") + v;
    return r;
  }
};

// ---- Native helpers, registered as globals ------------------------------------------
// pair() -> 10, 20
inline int nat_pair(VmState* s) {
  vm_push_number(s, 10);
  vm_push_number(s, 20);
  return 2;
}
// code(n) -> the CommandResult n
inline int nat_code(VmState* s) { return static_cast<int>(vm_to_number(s, 1)); }
// jump(distance, request) -> request with VmJumpDistance = distance
inline int nat_jump(VmState* s) {
  VmJumpDistance = static_cast<int>(vm_to_number(s, 1));
  return static_cast<int>(vm_to_number(s, 2));
}
inline int g_ticks = 0;
// tick() counts its calls
inline int nat_tick(VmState*) {
  g_ticks++;
  return 0;
}
// setmeta(t, mt) -> t
inline int nat_setmeta(VmState* s) {
  vm_set_top(s, 2);
  vm_set_metatable(s, 1);
  return 1;
}
// no() -> the boolean false
inline int nat_no(VmState* s) {
  vm_push_boolean(s, 0);
  return 1;
}
// next(t, k) -> the next key and value, or nil
inline int nat_next(VmState* s) {
  vm_set_top(s, 2);
  if (vm_next(s, 1)) return 2;
  vm_push_nil(s);
  return 1;
}
// raise(code) raises code
inline int nat_raise(VmState* s) {
  api_vm_error(s, static_cast<int>(vm_to_number(s, 1)));
  return 0;
}
// echo(...) -> its arguments
inline int nat_echo(VmState* s) { return vm_get_top(s); }
// stop() sets the player's stop flag
inline int nat_stop(VmState*) {
  err_set_stop_flag(1);
  return 0;
}

struct Exec : ::testing::Test {
  VmState* s = nullptr;

  void SetUp() override {
    err_set_stop_flag(0);
    g_ticks = 0;
    s = vm_open();
    ASSERT_NE(s, nullptr);
    def("pair", nat_pair);
    def("code", nat_code);
    def("jump", nat_jump);
    def("tick", nat_tick);
    def("setmeta", nat_setmeta);
    def("no", nat_no);
    def("next", nat_next);
    def("raise", nat_raise);
    def("echo", nat_echo);
    def("stop", nat_stop);
  }
  void TearDown() override {
    vm_close(s);
    err_set_stop_flag(0);
  }

  void def(const char* name, VmNativeFunction fn) {
    vm_push_string(s, name);
    vm_push_native_closure(s, fn, 0);
    vm_raw_set(s, VM_GLOBALS_INDEX);
  }

  // Loads the listing and calls it with the given numbers as arguments;
  // the stack is left as before.
  Outcome run(const std::string& listing, const std::vector<double>& args = {}) {
    Outcome out;
    err_set_stop_flag(0);
    Bytes bytes = assemble(listing);
    if (bytes.empty()) {
      out.code = -1;
      return out;
    }
    int before = vm_get_top(s);
    out.code = load(s, bytes);
    if (out.code) return out;
    for (double a : args) vm_push_number(s, a);
    out.code = vm_pcall(s, static_cast<int>(args.size()), VM_MULTRET, 0);
    if (out.code == 0)
      for (int i = before + 1; i <= vm_get_top(s); i++) out.values.push_back(show(s, i));
    vm_set_top(s, before);
    return out;
  }
};

}  // namespace vmexec
