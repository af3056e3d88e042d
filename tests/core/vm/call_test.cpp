// Calls from scripts and from native code: results, CommandResult codes,
// the error-code call forms, jump requests, protected calls, raising with
// names, tail calls and the call limits.
#include <string>
#include <vector>

#include "core/vm/vm_call.h"
#include "vm_exec_fixture.h"

using namespace vmexec;

namespace {

using Calls = Exec;

// Calls the global `name` with the argument constants and keeps C - 1 results.
std::string call_listing(const char* op, const char* name, const std::string& args, int nargs, int c) {
  return "  GET_GLOBAL r0, \"" + std::string(name) + "\"\n" + args + "  " + op + " r0, " +
         std::to_string(nargs + 1) + ", " + std::to_string(c) + "\n  RETURN r0, " +
         std::to_string(c == 0 ? 0 : c) + "\n";
}

TEST_F(Calls, NativeResultsAndCodes) {
  const struct {
    const char* op;
    const char* name;
    const char* args;
    int nargs;
    int c;
    const char* result;
  } cases[] = {
      {"CALL", "pair", "", 0, 0, "10 20"},
      {"CALL", "pair", "", 0, 2, "10"},
      {"CALL", "pair", "", 0, 4, "10 20 nil"},
      {"CALL", "code", "  LOAD_CONST r1, 0\n", 1, 3, "nil nil"},
      // A failing command raises its code (exit on error is on).
      {"CALL", "code", "  LOAD_CONST r1, 1045\n", 1, 2, "error 1045"},
      {"CALL", "code", "  LOAD_CONST r1, -5\n", 1, 2, "error -5"},
      // The error-code forms: the code becomes the only result...
      {"CALL_CODE", "code", "  LOAD_CONST r1, 1000\n", 1, 0, "1000"},
      {"CALL_CODE", "code", "  LOAD_CONST r1, 1000\n", 1, 3, "1000 nil"},
      {"CALL_CODE", "code", "  LOAD_CONST r1, -5\n", 1, 0, "-5"},
      // ...and success puts 0 in front of the results.
      {"CALL_CODE", "pair", "", 0, 0, "0 10 20"},
      {"CALL_CODE", "code", "  LOAD_CONST r1, 0\n", 1, 0, "0"},
      {"TAIL_CALL_CODE", "code", "  LOAD_CONST r1, 1066\n", 1, 0, "1066"},
      {"TAIL_CALL", "pair", "", 0, 0, "10 20"},
      // Calling what is not a function.
      {"CALL", "undefined", "", 0, 1, "error 1133"},
  };
  for (const auto& c : cases) {
    std::string text = call_listing(c.op, c.name, c.args, c.nargs, c.c);
    EXPECT_EQ(run(text).text(), c.result) << text;
  }
}

TEST_F(Calls, ScriptCalleeThroughTheCodeFormRaises) {
  // Only a native callee's code is delivered; a script function raises.
  const char* listing =
      "  CLOSURE r0, f\n  CALL_CODE r0, 1, 0\n  RETURN r0, 0\n"
      ".function f\n  GET_GLOBAL r0, \"raise\"\n  LOAD_CONST r1, 1052\n  CALL r0, 2, 1\n  RETURN r0, 1\n.end\n";
  EXPECT_EQ(run(listing).text(), "error 1052");
  const char* ok = "  CLOSURE r0, f\n  CALL_CODE r0, 1, 0\n  RETURN r0, 0\n.function f\n  RETURN r0, 1\n.end\n";
  EXPECT_EQ(run(ok).text(), "");
}

TEST_F(Calls, NamesOfWhatCouldNotBeCalledOrIndexed) {
  EXPECT_EQ(run("  GET_GLOBAL r0, \"nothing\"\n  CALL r0, 1, 1\n  RETURN r0, 1\n").code, ERR_FUNCDECLA);
  EXPECT_STREQ(error_arg_string(), "nothing()");
  // Arithmetic before the call is read back in its loaded form.
  EXPECT_EQ(run("  LOAD_CONST r1, 2\n  ADD r1, r1, r1\n  SUB r1, r1, 1\n  MUL r1, 3, r1\n"
                "  GET_GLOBAL r0, \"nothing\"\n  CALL r0, 1, 1\n  RETURN r0, 1\n")
                .code,
            ERR_FUNCDECLA);
  EXPECT_STREQ(error_arg_string(), "nothing()");
  EXPECT_EQ(run("  NEW_TABLE r1, 0, 0\n  GET_TABLE r0, r1, \"m\"\n  CALL r0, 1, 1\n  RETURN r0, 1\n").code,
            ERR_FIELDINIT);
  EXPECT_EQ(run("  NEW_TABLE r1, 0, 0\n  SELF r0, r1, \"m\"\n  CALL r0, 2, 1\n  RETURN r0, 1\n").code, ERR_FUNCDECLA);
  EXPECT_STREQ(error_arg_string(), "m()");
  EXPECT_EQ(run(".local \"x\" 0 3\n  LOAD_CONST r0, 5\n  GET_TABLE r1, r0, \"f\"\n  RETURN r1, 2\n").code,
            ERR_TABLEDECLA);
  EXPECT_STREQ(error_arg_string(), "x{}");
  EXPECT_EQ(run("  LOAD_CONST r0, 5\n  CALL r0, 1, 1\n  RETURN r0, 1\n").code, ERR_FUNCDECLA);
  EXPECT_STREQ(error_arg_string(), "?\?()");
}

TEST_F(Calls, ExitOnErrorOffKeepsTheCodeForGetLastError) {
  ErrorHooks saved = error_hooks();
  ErrorHooks h = saved;
  h.exit_on_error = [](VmState*) { return 0; };
  set_error_hooks(h);
  // The failing command yields C - 1 nils and the script goes on.
  Outcome out = run("  GET_GLOBAL r0, \"code\"\n  LOAD_CONST r1, 1045\n  CALL r0, 2, 3\n  RETURN r0, 3\n");
  int last = err_last_error();
  // Any other native call resets it.
  Outcome after = run("  GET_GLOBAL r0, \"pair\"\n  CALL r0, 1, 1\n  RETURN r0, 1\n");
  int reset = err_last_error();
  set_error_hooks(saved);
  EXPECT_EQ(out.text(), "nil nil");
  EXPECT_EQ(last, ERR_READFILE);
  EXPECT_EQ(after.code, 0);
  EXPECT_EQ(reset, 0);
}

int g_handler_calls = 0;
ErrorCode handler_returns_normally(VmState*, ErrorCode) {
  g_handler_calls++;
  return 0;
}
ErrorCode handler_fails_again(VmState*, ErrorCode code) {
  g_handler_calls++;
  return code + 1;
}

TEST_F(Calls, RaiseOnErrorHandlerStepsIn) {
  g_handler_calls = 0;
  vm_set_error_handler(handler_returns_normally);
  // The handler returns normally: the command yields no results and the
  // script goes on.
  Outcome out = run(
      "  GET_GLOBAL r0, \"code\"\n  LOAD_CONST r1, 1045\n  CALL r0, 2, 2\n  LOAD_CONST r1, \"on\"\n"
      "  RETURN r0, 3\n");
  EXPECT_EQ(out.text(), "nil \"on\"");
  EXPECT_EQ(g_handler_calls, 1);
  // The delivering call forms never ask the handler.
  EXPECT_EQ(run(call_listing("CALL_CODE", "code", "  LOAD_CONST r1, 1045\n", 1, 0)).text(), "1045");
  EXPECT_EQ(g_handler_calls, 1);
  // A handler that fails: its code is the command's.
  vm_set_error_handler(handler_fails_again);
  EXPECT_EQ(run(call_listing("CALL", "code", "  LOAD_CONST r1, 1045\n", 1, 1)).code, 1046);
  // The plug-in switch keeps it away.
  vm_error_handler_suppressed = 1;
  EXPECT_EQ(run(call_listing("CALL", "code", "  LOAD_CONST r1, 1045\n", 1, 1)).code, 1045);
  vm_error_handler_suppressed = 0;
  vm_set_error_handler(nullptr);
  EXPECT_EQ(g_handler_calls, 2);
}

TEST_F(Calls, JumpRequests) {
  const struct {
    const char* listing;
    const char* result;
  } cases[] = {
      // -1: gosub to two instructions past the call; the gosub return comes
      // back behind the call.
      {"  LOAD_CONST r5, 0\n  GET_GLOBAL r0, \"jump\"\n  LOAD_CONST r1, 2\n  LOAD_CONST r2, -1\n  CALL r0, 3, 1\n"
       "  ADD r5, r5, 1\n  RETURN r5, 2\n  ADD r5, r5, 10\n  RETURN r0, 0, 1\n",
       "11"},
      // -2: the instruction before the call and the call itself run again
      // once the gosub returns; the second time the request is 0 results.
      {"  LOAD_CONST r5, 0\n  LOAD_CONST r2, -2\n  GET_GLOBAL r0, \"jump\"\n  LOAD_CONST r1, 2\n  CALL r0, 3, 1\n"
       "  ADD r5, r5, 1\n  RETURN r5, 2\n  LOAD_CONST r2, 0\n  ADD r5, r5, 10\n  RETURN r0, 0, 1\n",
       "11"},
      // Label jumps must land inside the function.
      {"  GET_GLOBAL r0, \"jump\"\n  LOAD_CONST r1, 50\n  LOAD_CONST r2, -1\n  CALL r0, 3, 1\n  RETURN r0, 1\n",
       "error 1150"},
      {"  GET_GLOBAL r0, \"jump\"\n  LOAD_CONST r1, -5\n  LOAD_CONST r2, -1\n  CALL r0, 3, 1\n  RETURN r0, 1\n",
       "error 1150"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.listing).text(), c.result) << c.listing;
}

TEST_F(Calls, JumpRequestPublishesTheCallSite) {
  // VmCallSite is the index of the instruction after the call.
  VmCallSite = -1;
  EXPECT_EQ(run("  LOAD_CONST r1, 1\n  GET_GLOBAL r0, \"pair\"\n  CALL r0, 1, 1\n  RETURN r0, 1\n").code, 0);
  EXPECT_EQ(VmCallSite, 3);
}

TEST_F(Calls, TailCallsReuseTheFrame) {
  // f(n): n == 0 and 1 or f(n - 1) by a tail call, 20000 deep.
  const char* listing =
      "  CLOSURE r0, f\n  SET_GLOBAL r0, \"f\"\n  LOAD_CONST r1, 20000\n  CALL r0, 2, 2\n  RETURN r0, 2\n"
      ".function f\n.params 1\n.maxstack 3\n  EQ 1, r0, 0\n  JUMP done\n  GET_GLOBAL r1, \"f\"\n"
      "  SUB r2, r0, 1\n  TAIL_CALL r1, 2, 0\n  RETURN r1, 0\ndone:\n  LOAD_CONST r1, \"bottom\"\n  RETURN r1, 2\n"
      ".end\n";
  EXPECT_EQ(run(listing).text(), "\"bottom\"");
}

TEST_F(Calls, DeepRecursionIsAStackError) {
  const char* listing =
      "  CLOSURE r0, f\n  SET_GLOBAL r0, \"f\"\n  CALL r0, 1, 1\n  RETURN r0, 1\n"
      ".function f\n  GET_GLOBAL r0, \"f\"\n  CALL r0, 1, 1\n  RETURN r0, 1\n.end\n";
  EXPECT_EQ(run(listing).code, ERR_STACK);
  // The machine is usable afterwards.
  EXPECT_EQ(run("  LOAD_CONST r0, 3\n  RETURN r0, 2\n").text(), "3");
}

int call_back_into_script(VmState* s) {
  // Native code calling the script function given as argument 1.
  vm_push_value(s, 1);
  ErrorCode code = vm_call(s, 0, 1);
  (void)code;
  return 1;
}

TEST_F(Calls, NativeCallDepthIsLimited) {
  def("back", call_back_into_script);
  // f calls back(f): every level goes through native code.
  const char* listing =
      "  CLOSURE r0, f\n  SET_GLOBAL r0, \"f\"\n  CALL r0, 1, 1\n  RETURN r0, 1\n"
      ".function f\n  GET_GLOBAL r0, \"back\"\n  GET_GLOBAL r1, \"f\"\n  CALL r0, 2, 1\n  RETURN r0, 1\n.end\n";
  EXPECT_EQ(run(listing).code, ERR_STACK);
  EXPECT_EQ(run("  LOAD_CONST r0, 3\n  RETURN r0, 2\n").text(), "3");
}

int protected_inner(VmState* s) {
  // pcall(arg 1 with the argument 1045) -> its code, then the number of
  // values it left.
  int before = vm_get_top(s);
  vm_push_value(s, 1);
  vm_push_number(s, 1045);
  ErrorCode code = vm_pcall(s, 1, 2, 0);
  int height = vm_get_top(s) - before;
  vm_push_number(s, code);
  vm_push_number(s, height);
  return 2;
}

TEST_F(Calls, ProtectedCallsCatchRaisedCodes) {
  def("protect", protected_inner);
  // The callee raises 1052: the protected call gives the code and removes
  // everything from the function up.
  const char* raising =
      "  GET_GLOBAL r0, \"protect\"\n  CLOSURE r1, f\n  CALL r0, 2, 3\n  RETURN r0, 3\n"
      ".function f\n  GET_GLOBAL r0, \"raise\"\n  LOAD_CONST r1, 1052\n  CALL r0, 2, 1\n  RETURN r0, 1\n.end\n";
  EXPECT_EQ(run(raising).text(), "1052 0");
  // A native callee that returns a code is reported like a raised one.
  const char* failing = "  GET_GLOBAL r0, \"protect\"\n  GET_GLOBAL r1, \"code\"\n  CALL r0, 2, 3\n  RETURN r0, 3\n";
  EXPECT_EQ(run(failing).text(), "1045 0");
  const char* fine = "  GET_GLOBAL r0, \"protect\"\n  GET_GLOBAL r1, \"pair\"\n  CALL r0, 2, 3\n  RETURN r0, 3\n";
  EXPECT_EQ(run(fine).text(), "0 2");
  // The machine keeps running after each caught error.
  EXPECT_EQ(run(raising).text(), "1052 0");
}

TEST_F(Calls, PcallFromNativeCodeRestoresTheStack) {
  Bytes bytes = assemble("  GET_GLOBAL r0, \"raise\"\n  LOAD_CONST r1, 1052\n  CALL r0, 2, 1\n  RETURN r0, 1\n");
  vm_push_number(s, 1);
  vm_push_number(s, 2);
  ASSERT_EQ(load(s, bytes), 0);
  EXPECT_EQ(vm_pcall(s, 0, 0, 0), ERR_WRITEFILE);
  EXPECT_EQ(vm_get_top(s), 2);
  vm_set_top(s, 0);
}

TEST_F(Calls, GosubEntriesOfAFailedCallAreDropped) {
  // f gosubs and then raises; the main function's gosub return afterwards
  // finds its own entry.
  def("protect", protected_inner);
  const char* listing =
      "  LOAD_CONST r3, 0\n  GOSUB sub\n  ADD r3, r3, 1\n  RETURN r3, 2\n"
      "sub:\n  GET_GLOBAL r0, \"protect\"\n  CLOSURE r1, f\n  CALL r0, 2, 1\n  ADD r3, r3, 10\n  RETURN r0, 0, 1\n"
      ".function f\n  GOSUB bad\n  RETURN r0, 1\nbad:\n  GET_GLOBAL r0, \"raise\"\n  LOAD_CONST r1, 1052\n"
      "  CALL r0, 2, 1\n  RETURN r0, 1\n.end\n";
  EXPECT_EQ(run(listing).text(), "11");
}

}  // namespace
