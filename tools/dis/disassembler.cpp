/*
 * Writes function records as listing text, starting from either records or raw chunk bytes.
 * asm_disassemble_chunk decodes the bytes and passes the records to asm_disassemble, which adds a
 * .format line for header values that differ from the defaults and then runs Dis::function on the
 * main function. Dis appends to one shared string: directives first, then nested functions, then
 * the code. Jump targets are collected before any instruction is printed, because labels and
 * operands must agree on which positions have a label. Words that the mnemonic form cannot express
 * in full are written as raw .word values.
 */
#include "disassembler.h"

#include <cstring>
#include <set>

#include "asm/assembler.h"

namespace {

bool same_constant(const AsmConstant& a, const AsmConstant& b) {
  if (a.type != b.type) return false;
  // Compares bits, so 0.0 and -0.0 stay distinct and a NaN equals itself. The search loop in konst
  // relies on the latter: with == it would run past a NaN and off the end of the list.
  if (a.type == kAsmConstNumber) return std::memcmp(&a.number, &b.number, sizeof(double)) == 0;
  if (a.type == kAsmConstString) return a.text == b.text;
  return true;
}

std::string constant_literal(const AsmConstant& k) {
  if (k.type == kAsmConstNumber) return asm_number_literal(k.number);
  if (k.type == kAsmConstString) return asm_quote(k.text);
  // Callers pass only nil, number and string constants, so this is the nil case.
  return "nil";
}

std::string hex32(uint32_t w) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", w);
  return buf;
}

class Dis {
 public:
  std::string out;

  void function(const AsmFunction& fn, const std::string& name, int depth) {
    std::string ind(size_t(depth) * 2, ' ');
    std::string in2 = ind + "  ";
    out += ind + ".function " + name + "\n";
    out += in2 + ".source " + (fn.source ? asm_quote(*fn.source) : std::string("none")) + "\n";
    out += in2 + ".linedefined " + std::to_string(fn.line_defined) + "\n";
    out += in2 + ".upvalues " + std::to_string(fn.num_upvalues) + "\n";
    out += in2 + ".params " + std::to_string(fn.num_params) + "\n";
    out += in2 + ".vararg " + std::to_string(fn.is_vararg) + "\n";
    out += in2 + ".maxstack " + std::to_string(fn.max_stack) + "\n";
    for (const std::string& u : fn.upvalue_names) out += in2 + ".upvalue " + asm_quote(u) + "\n";
    for (const AsmLocal& l : fn.locals)
      out += in2 + ".local " + asm_quote(l.name) + " " + std::to_string(l.start_pc) + " " +
             std::to_string(l.end_pc) + "\n";
    for (const AsmConstant& k : fn.constants) {
      if (k.type == kAsmConstNil || k.type == kAsmConstNumber || k.type == kAsmConstString)
        out += in2 + ".const " + constant_literal(k) + "\n";
      else
        out += in2 + ".const type " + std::to_string(k.type) + "\n";
    }
    // With one line per instruction, the lines are written as .line directives among the code; any
    // other non-empty list is written whole as .lines.
    bool per_instruction_lines = !fn.code.empty() && fn.lines.size() == fn.code.size();
    if (!fn.lines.empty() && !per_instruction_lines) {
      out += in2 + ".lines";
      for (int32_t l : fn.lines) out += " " + std::to_string(l);
      out += "\n";
    }
    for (size_t i = 0; i < fn.functions.size(); ++i)
      function(fn.functions[i], "f" + std::to_string(i), depth + 1);

    // Jump targets inside the function (one past the end included) get labels.
    std::set<int64_t> targets;
    for (size_t pc = 0; pc < fn.code.size(); ++pc) {
      int64_t t;
      // Targets outside 0 to code.size() get no label; target() prints those as relative offsets.
      if (jump_target(fn.code[pc], pc, t) && t >= 0 && t <= int64_t(fn.code.size())) targets.insert(t);
    }
    bool have_line = false;
    int32_t last_line = 0;
    // Runs one step past the last instruction so that a label at the end is printed; the break
    // below comes before code[pc] is read.
    for (size_t pc = 0; pc <= fn.code.size(); ++pc) {
      if (targets.count(int64_t(pc))) out += ind + "L" + std::to_string(pc) + ":\n";
      if (pc == fn.code.size()) break;
      if (per_instruction_lines && (!have_line || fn.lines[pc] != last_line)) {
        out += in2 + ".line " + std::to_string(fn.lines[pc]) + "\n";
        last_line = fn.lines[pc];
        have_line = true;
      }
      out += in2 + instruction(fn, pc, targets) + "\n";
    }
    out += ind + ".end\n";
  }

 private:
  // Offsets count from the next instruction: at pc 4 an offset of -3 leads to 4 + 1 - 3 = 2. `t`
  // is left unset for other opcodes.
  static bool jump_target(uint32_t w, size_t pc, int64_t& t) {
    AsmOp op = AsmOp(instr_op(w));
    if (op == AsmOp::JUMP) {
      t = int64_t(pc) + 1 + instr_jump_offset(w);
      return true;
    }
    if (op == AsmOp::FOR_STEP || op == AsmOp::FOR_IN_PREP) {
      t = int64_t(pc) + 1 + instr_sbx(w);
      return true;
    }
    return false;
  }

  // A constant operand: its literal when that names exactly this index, else kN.
  static std::string konst(const AsmFunction& fn, uint32_t idx) {
    if (idx < fn.constants.size()) {
      const AsmConstant& k = fn.constants[idx];
      if (k.type == kAsmConstNil || k.type == kAsmConstNumber || k.type == kAsmConstString) {
        size_t first = 0;
        while (!same_constant(fn.constants[first], k)) ++first;
        if (first == idx) return constant_literal(k);
      }
    }
    return "k" + std::to_string(idx);
  }
  static std::string rk(const AsmFunction& fn, uint32_t v) {
    // Values below 250 are registers; 252 means constant 2.
    return v < kAsmRkConst ? "r" + std::to_string(v) : konst(fn, v - kAsmRkConst);
  }
  static std::string target(size_t pc, int32_t off, const std::set<int64_t>& targets) {
    int64_t t = int64_t(pc) + 1 + off;
    if (targets.count(t)) return "L" + std::to_string(t);
    // to_string supplies the minus sign but no plus, so it is added here: +5 or -3.
    return (off >= 0 ? "+" : "") + std::to_string(off);
  }

  std::string instruction(const AsmFunction& fn, size_t pc, const std::set<int64_t>& targets) {
    uint32_t w = fn.code[pc];
    uint32_t opn = instr_op(w);
    // The opcode field can hold numbers without a name, so this must come before asm_op_name,
    // whose nullptr cannot initialise a std::string.
    if (opn >= uint32_t(kAsmOpCount)) return ".word " + hex32(w) + "  ; opcode " + std::to_string(opn);
    AsmOp op = AsmOp(opn);
    std::string name = asm_op_name(op);
    uint32_t a = instr_a(w), b = instr_b(w), c = instr_c(w), bx = instr_bx(w);
    auto r = [](uint32_t v) { return "r" + std::to_string(v); };
    auto n = [](uint32_t v) { return std::to_string(v); };
    // Fields the written form leaves out must be zero, else the word is kept raw.
    auto raw_unless = [&](bool clean, std::string text) {
      // For example, a MOVE whose C field is 1 becomes a .word, since "MOVE r1, r2" would lose
      // that 1.
      return clean ? text : ".word " + hex32(w) + "  ; " + name + " with unused fields set";
    };
    switch (op) {
      case AsmOp::MOVE: case AsmOp::LOAD_NIL: case AsmOp::NEG: case AsmOp::NOT: case AsmOp::BIT_NOT:
        return raw_unless(c == 0, name + " " + r(a) + ", " + r(b));
      case AsmOp::GET_UPVALUE: case AsmOp::SET_UPVALUE:
        return raw_unless(c == 0, name + " " + r(a) + ", u" + n(b));
      case AsmOp::LOAD_CONST: case AsmOp::GET_GLOBAL: case AsmOp::SET_GLOBAL:
        return name + " " + r(a) + ", " + konst(fn, bx);
      case AsmOp::LOAD_BOOL: case AsmOp::NEW_TABLE: case AsmOp::CALL: case AsmOp::TAIL_CALL:
      case AsmOp::RETURN: case AsmOp::CALL_CODE: case AsmOp::TAIL_CALL_CODE:
        return name + " " + r(a) + ", " + n(b) + ", " + n(c);
      case AsmOp::GET_TABLE: case AsmOp::SELF:
        return name + " " + r(a) + ", " + r(b) + ", " + rk(fn, c);
      case AsmOp::CONCAT:
        return name + " " + r(a) + ", " + r(b) + ", " + r(c);
      case AsmOp::EQ: case AsmOp::LT: case AsmOp::LE:
        // A is printed as a plain number here, not as a register.
        return name + " " + n(a) + ", " + rk(fn, b) + ", " + rk(fn, c);
      case AsmOp::TEST:
        return name + " " + r(a) + ", " + r(b) + ", " + n(c);
      case AsmOp::JUMP: {
        uint32_t flags = instr_jump_flags(w);
        std::string t = target(pc, instr_jump_offset(w), targets);
        // Flags 2 is written as GOSUB, 0 as a plain JUMP, and 1 or 3 as a JUMP with the number
        // after the target.
        if (flags == kAsmJumpGosub) return "GOSUB " + t;
        return flags ? name + " " + t + ", " + n(flags) : name + " " + t;
      }
      case AsmOp::FOR_STEP: case AsmOp::FOR_IN_PREP:
        return name + " " + r(a) + ", " + target(pc, instr_sbx(w), targets);
      case AsmOp::FOR_IN_STEP:
        return raw_unless(b == 0, name + " " + r(a) + ", " + n(c));
      case AsmOp::SET_LIST: case AsmOp::SET_LIST_OPEN:
        return name + " " + r(a) + ", " + n(bx);
      case AsmOp::CLOSE:
        return raw_unless(b == 0 && c == 0, name + " " + r(a));
      case AsmOp::CLOSURE:
        // An index with no nested function behind it is written as a bare number.
        return name + " " + r(a) + ", " + (bx < fn.functions.size() ? "f" : "") + n(bx);
      // SET_TABLE lands here too, with B and C both as RK operands.
      default:  // the arithmetic and bitwise family
        return name + " " + r(a) + ", " + rk(fn, b) + ", " + rk(fn, c);
    }
  }
};

}  // namespace

std::string asm_disassemble(const AsmFunction& main, const AsmChunkFormat& format) {
  Dis d;
  const AsmChunkFormat def;
  std::string fmt;
  // Adds a key only when the value differs from the default, so a default header produces no
  // .format line at all.
  auto key = [&](const char* k, uint8_t v, uint8_t dv) {
    if (v != dv) fmt += std::string(" ") + k + "=" + std::to_string(v);
  };
  if (format.signature != def.signature) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", format.signature[0], format.signature[1],
                  format.signature[2], format.signature[3]);
    fmt += std::string(" signature=") + buf;
  }
  // Only 0 is written as "big"; another non-default value, such as 7, keeps its number so that the
  // exact byte is not lost.
  if (format.order_byte == 0)
    fmt += " order=big";
  else
    key("order", format.order_byte, def.order_byte);
  key("int", format.int_size, def.int_size);
  key("size", format.size_size, def.size_size);
  key("instruction", format.instruction_size, def.instruction_size);
  key("opbits", format.op_bits, def.op_bits);
  key("abits", format.a_bits, def.a_bits);
  key("bbits", format.b_bits, def.b_bits);
  key("cbits", format.c_bits, def.c_bits);
  key("number", format.number_size, def.number_size);
  // Compared by bits, so even a difference in the last digit is written out.
  if (std::memcmp(&format.test_number, &def.test_number, sizeof(double)) != 0)
    fmt += " test=" + asm_number_literal(format.test_number);
  if (!fmt.empty()) d.out += ".format" + fmt + "\n";
  d.function(main, "main", 0);
  return d.out;
}

bool asm_disassemble_chunk(const uint8_t* data, size_t size, std::string& listing, std::string& error) {
  AsmFunction main;
  AsmChunkFormat format;
  size_t used = 0, at = 0;
  if (!decode_chunk(data, size, main, format, error, &used, &at)) {
    // `listing` is not touched on this path.
    error = "offset " + std::to_string(at) + ": " + error;
    return false;
  }
  listing = asm_disassemble(main, format);
  return true;
}
