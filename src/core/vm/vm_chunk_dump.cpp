// vm_dump_function: writes a script function as a binary chunk, item by item
// through the writer, in little-endian order with 8-byte sizes.
#include <cstring>

#include "core/vm/vm_object.h"
#include "core/vm/vm_opcodes.h"

namespace {

constexpr double kTestNumber = 31415926.535897933;

class Dumper {
 public:
  Dumper(VmState* s, ChunkWriter writer, void* user) : s_(s), writer_(writer), user_(user) {}

  void header() {
    static const uint8_t signature[4] = {0x1B, 'P', 'M', 'B'};
    block(signature, sizeof signature);
    byte(1);  // little-endian
    byte(4);  // int
    byte(8);  // size
    byte(4);  // instruction
    byte(VM_SIZE_OP);
    byte(VM_SIZE_A);
    byte(VM_SIZE_B);
    byte(VM_SIZE_C);
    byte(8);  // number
    number(kTestNumber);
  }

  void function(const VmProto* f, const VmString* parent_source) {
    string(f->source == parent_source ? nullptr : f->source);
    integer(f->line_defined);
    byte(f->nups);
    byte(f->num_params);
    byte(f->is_vararg);
    byte(f->max_stack);

    integer(f->size_lineinfo);
    words(reinterpret_cast<const uint32_t*>(f->lineinfo), f->size_lineinfo);

    integer(f->size_locvars);
    for (int i = 0; i < f->size_locvars; i++) {
      string(f->locvars[i].name);
      integer(f->locvars[i].start_pc);
      integer(f->locvars[i].end_pc);
    }

    integer(f->size_upvalue_names);
    for (int i = 0; i < f->size_upvalue_names; i++) string(f->upvalue_names[i]);

    integer(f->size_k);
    for (int i = 0; i < f->size_k; i++) {
      const VmValue* o = &f->k[i];
      byte(static_cast<uint8_t>(val_type(o)));
      if (val_is_number(o)) number(val_num(o));
      else if (val_is_string(o)) string(val_str(o));
    }

    integer(f->size_p);
    for (int i = 0; i < f->size_p; i++) function(f->p[i], f->source);

    integer(f->size_code);
    words(f->code, f->size_code, vm_public_instruction);
  }

 private:
  void block(const void* bytes, size_t n) {
    if (n) writer_(s_, bytes, n, user_);
  }
  void byte(uint8_t b) { block(&b, 1); }
  void put(uint64_t v, int size) {
    uint8_t b[8];
    for (int i = 0; i < size; i++) b[i] = static_cast<uint8_t>(v >> (8 * i));
    block(b, static_cast<size_t>(size));
  }
  void integer(int32_t v) { put(static_cast<uint32_t>(v), 4); }
  void number(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    put(bits, 8);
  }
  // An array of 4-byte items, in blocks from a local buffer (the writer may
  // use the machine, so nothing of it is borrowed here); code goes through
  // as_written, which gives back the instructions as they were loaded.
  void words(const uint32_t* w, int n, VmInstruction (*as_written)(VmInstruction) = nullptr) {
    uint8_t out[1024];
    int done = 0;
    while (done < n) {
      int m = n - done < 256 ? n - done : 256;
      for (int i = 0; i < m; i++) {
        const uint32_t v = as_written ? as_written(w[done + i]) : w[done + i];
        for (int j = 0; j < 4; j++) out[4 * i + j] = static_cast<uint8_t>(v >> (8 * j));
      }
      block(out, static_cast<size_t>(m) * 4);
      done += m;
    }
  }
  // The size counts the terminating NUL; 0 stands for an absent string.
  void string(const VmString* str) {
    if (!str) {
      put(0, 8);
      return;
    }
    put(str->len + 1, 8);
    block(vmstr_data(str), str->len + 1);
  }

  VmState* s_;
  ChunkWriter writer_;
  void* user_;
};

}  // namespace

ErrorCode vm_dump_function(VmState* s, int index, ChunkWriter writer, void* user) {
  const VmValue* o = vm_index_address(s, index);
  if (!o || !val_is_function(o) || val_closure(o)->is_native) return ERR_NOPMFUNC;
  const VmProto* main = static_cast<const VmScriptClosure*>(val_closure(o))->proto;
  Dumper d(s, writer, user);
  d.header();
  d.function(main, nullptr);
  return 0;
}
