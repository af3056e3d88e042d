// vm_load: reads a binary chunk into prototypes, checks their code and
// pushes a closure of the main function. A chunk is outside input: every
// count is weighed against what the rest of the input can hold before it is
// allocated, and every function passes the code check before it can run.
#include <cstring>

#include "core/vm/vm_call.h"
#include "core/vm/vm_chunk_load_input.h"
#include "core/vm/vm_code_check.h"
#include "core/vm/vm_object.h"
#include "core/vm/vm_opcodes.h"

namespace {

constexpr uint8_t kSignature[4] = {0x1B, 'P', 'M', 'B'};
constexpr int kSizeInt = 4;
constexpr int kSizeInstruction = 4;
constexpr int kSizeNumber = 8;
constexpr uint8_t kConstNil = 0;
constexpr uint8_t kConstNumber = 3;
constexpr uint8_t kConstString = 4;

struct ReaderContext {
  ChunkReader reader;
  void* user;
};

const char* pull(void* user, size_t* size) {
  auto* c = static_cast<ReaderContext*>(user);
  return c->reader(nullptr, c->user, size);
}

void fail(void* ctx, ErrorCode code) { vm_raise_error(static_cast<VmState*>(ctx), code); }

class Loader {
 public:
  Loader(VmState* s, ChunkInput& in) : s_(s), in_(in) {}

  void header() {
    for (uint8_t expected : kSignature)
      if (in_.read_u8() != expected) in_.fail(ERR_BADSIGNATURE);
    in_.set_reverse(in_.read_u8() != 1);
    expect_byte(kSizeInt);
    size_bytes_ = in_.read_u8();
    if (size_bytes_ != 4 && size_bytes_ != 8) in_.fail(ERR_VMMISMATCH);
    expect_byte(kSizeInstruction);
    expect_byte(VM_SIZE_OP);
    expect_byte(VM_SIZE_A);
    expect_byte(VM_SIZE_B);
    expect_byte(VM_SIZE_C);
    expect_byte(kSizeNumber);
    double x = in_.read_double();
    // Its value truncated to an integer (NaN and infinities fail).
    if (!(x >= 31415926.0 && x < 31415927.0)) in_.fail(ERR_UNKNUMFMT);
  }

  VmProto* function(VmString* parent_source, int depth) {
    if (depth > VM_MAX_FUNCTION_NESTING) in_.fail(ERR_BADBYTECODE);
    VmProto* f = vm_proto_new(s_);
    f->source = string();
    if (!f->source) f->source = parent_source;
    f->line_defined = integer();
    f->nups = in_.read_u8();
    f->num_params = in_.read_u8();
    f->is_vararg = in_.read_u8();
    f->max_stack = in_.read_u8();

    int n = count(kSizeInt);
    f->lineinfo = new_array<int32_t>(n);
    f->size_lineinfo = n;
    for (int i = 0; i < n; i++) f->lineinfo[i] = integer();

    n = count(size_bytes_ + 2 * kSizeInt);
    f->locvars = new_array<VmLocalVar>(n);
    f->size_locvars = n;
    for (int i = 0; i < n; i++) {
      f->locvars[i].name = string();
      f->locvars[i].start_pc = integer();
      f->locvars[i].end_pc = integer();
    }

    n = integer();
    if (n != 0 && n != f->nups) in_.fail(ERR_BADUPVALUES);
    in_.require_items(static_cast<size_t>(n), size_bytes_);
    f->upvalue_names = new_array<VmString*>(n);
    f->size_upvalue_names = n;
    for (int i = 0; i < n; i++) f->upvalue_names[i] = string();

    n = count(1);
    f->k = new_array<VmValue>(n);
    f->size_k = n;
    for (int i = 0; i < n; i++) {
      VmValue* o = &f->k[i];
      switch (in_.read_u8()) {
        case kConstNil: val_set_nil(o); break;
        case kConstNumber: val_set_number(o, in_.read_double()); break;
        case kConstString: {
          VmString* str = string();
          // An absent string is no constant: instructions would read through it.
          if (!str) in_.fail(ERR_BADCONSTANT);
          val_set_string(o, str);
          break;
        }
        default: in_.fail(ERR_BADCONSTANT);
      }
    }

    // The smallest function record: an absent source, seven ints, four bytes.
    n = count(static_cast<size_t>(size_bytes_) + 7 * kSizeInt + 4);
    f->p = new_array<VmProto*>(n);
    f->size_p = n;
    for (int i = 0; i < n; i++) f->p[i] = function(f->source, depth + 1);

    n = count(kSizeInstruction);
    f->code = new_array<uint32_t>(n);
    f->size_code = n;
    for (int i = 0; i < n; i++) f->code[i] = in_.read_u32();

    if (!vm_code_check(f)) in_.fail(ERR_BADBYTECODE);
    vm_code_specialize(f);
    return f;
  }

 private:
  void expect_byte(int value) {
    if (in_.read_u8() != value) in_.fail(ERR_VMMISMATCH);
  }

  int integer() {
    uint32_t v = in_.read_u32();
    if (v > 0x7fffffffu) in_.fail(ERR_BADINTEGER);
    return static_cast<int>(v);
  }

  // A count of items of at least item_bytes each, checked against the input.
  int count(size_t item_bytes) {
    int n = integer();
    in_.require_items(static_cast<size_t>(n), item_bytes);
    return n;
  }

  template <class T>
  T* new_array(int n) {
    if (n == 0) return nullptr;
    T* a = vm_new_array<T>(s_, static_cast<size_t>(n));
    std::memset(static_cast<void*>(a), 0, sizeof(T) * static_cast<size_t>(n));
    return a;
  }

  // NULL for an absent string; the stored NUL is not part of the text.
  VmString* string() {
    uint64_t size = in_.read_unsigned(size_bytes_);
    if (size == 0) return nullptr;
    if (size > SIZE_MAX / 2) in_.fail(ERR_UNEXPECTEDEOF);
    const uint8_t* bytes = in_.take(static_cast<size_t>(size));
    return vmstr_new(s_, reinterpret_cast<const char*>(bytes), static_cast<size_t>(size) - 1);
  }

  VmState* s_;
  ChunkInput& in_;
  int size_bytes_ = 8;
};

struct LoadJob {
  ChunkInput* in;
};

void load_body(VmState* s, void* user) {
  auto* job = static_cast<LoadJob*>(user);
  gc_check(s);
  Loader loader(s, *job->in);
  loader.header();
  VmProto* main = loader.function(nullptr, 0);
  VmScriptClosure* cl = vm_closure_new_script(s, main->nups, &s->globals);
  cl->proto = main;
  // A main function (say a dumped closure) may name upvalues that nothing
  // provides: each gets a closed cell of its own holding nil.
  for (int i = 0; i < main->nups; i++) {
    auto* uv = static_cast<VmUpvalue*>(vm_alloc(s, nullptr, 0, sizeof(VmUpvalue)));
    uv->v = &uv->value;
    val_set_nil(&uv->value);
    gc_link(s, uv, VM_TUPVALUE);
    vmcl_upvals(cl)[i] = uv;
  }
  vm_check_slots(s, 1);
  val_set_closure(s->top, cl);
  s->top++;
}

}  // namespace

ErrorCode vm_load(VmState* s, ChunkReader reader, void* user, const char* chunk_name) {
  (void)chunk_name;  // the function's source name comes from the chunk
  ReaderContext rc{reader, user};
  ChunkInput in(pull, &rc, fail, s);
  // There is no compiler: whatever is not a binary chunk is refused.
  if (in.peek() != kSignature[0]) return ERR_BADSIGNATURE;
  LoadJob job{&in};
  return vm_do_pcall(s, load_body, &job, vm_save_stack(s, s->top), s->errfunc);
}
