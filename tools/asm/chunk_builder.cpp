/*
 * Turns function records into chunk bytes and reads such bytes back into records. encode_chunk
 * appends the header and then the main function through Writer, which recurses into nested
 * functions; decode_chunk checks the header field by field and then lets Reader::function make the
 * same walk in the other direction. The two walks share no layout table, so a field added or moved
 * in one must change at the same place in the other. Writer takes widths and byte order from the
 * AsmChunkFormat, while Reader has fixed widths except for size fields.
 */
#include "chunk_builder.h"

#include <cctype>
#include <algorithm>
#include <cstring>

namespace {

// Indexed by opcode number, so the order must follow AsmOp: entry 15 is INT_DIV. Names must be
// upper case because asm_op_from_name folds only its argument. A list that is too short would
// still compile and leave null entries, from which the string_view there cannot be built.
constexpr const char* kOpNames[kAsmOpCount] = {
    "MOVE",     "LOAD_CONST", "LOAD_BOOL",   "LOAD_NIL",    "GET_UPVALUE", "GET_GLOBAL",
    "GET_TABLE", "SET_GLOBAL", "SET_UPVALUE", "SET_TABLE",   "NEW_TABLE",   "ADD",
    "SUB",      "MUL",        "DIV",         "INT_DIV",     "MOD",         "SHL",
    "SHR",      "BIT_OR",     "BIT_AND",     "BIT_XOR",     "POW",         "NEG",
    "NOT",      "BIT_NOT",    "CONCAT",      "JUMP",        "EQ",          "LT",
    "LE",       "TEST",       "CALL",        "TAIL_CALL",   "RETURN",      "FOR_STEP",
    "FOR_IN_STEP", "FOR_IN_PREP", "SET_LIST", "SET_LIST_OPEN", "CLOSE",    "CLOSURE",
    "SELF",     "CALL_CODE",  "TAIL_CALL_CODE",
};

// Writes `value` as `width` bytes in the chunk's byte order.
void put_uint(std::vector<uint8_t>& out, uint64_t value, unsigned width, bool big) {
  uint8_t bytes[8] = {};
  // The i < 8 limit keeps the shift below 64 bits. Widths under 8 drop the high bytes, and wider
  // ones are padded with zeros below.
  for (unsigned i = 0; i < width && i < 8; ++i) bytes[i] = uint8_t(value >> (8 * i));
  for (unsigned i = 0; i < width; ++i) {
    // 0x0102 at width 4 gives 02 01 00 00 little-endian and 00 00 01 02 big-endian.
    unsigned k = big ? width - 1 - i : i;
    out.push_back(k < 8 ? bytes[k] : 0);
  }
}

// Holds references to the caller's buffer and format, so it must not outlive them; the encode
// functions use it as a temporary.
struct Writer {
  std::vector<uint8_t>& out;
  const AsmChunkFormat& f;
  bool big() const { return f.order_byte != 1; }

  void byte(uint8_t b) { out.push_back(b); }
  // The conversion sign-extends, so -1 at an int_size of 8 becomes eight FF bytes.
  void integer(int64_t v) { put_uint(out, uint64_t(v), f.int_size, big()); }
  void size(uint64_t v) { put_uint(out, v, f.size_size, big()); }
  void instruction(uint32_t v) { put_uint(out, v, f.instruction_size, big()); }
  void number(double d) {
    if (f.number_size == 4) {
      float x = float(d);
      uint32_t bits;
      std::memcpy(&bits, &x, 4);
      put_uint(out, bits, 4, big());
      return;
    }
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    // Sizes other than 4 and 8 only appear in headers the loader must refuse.
    put_uint(out, bits, f.number_size, big());
  }
  // The size counts the closing NUL: "ab" is written as 3, 'a', 'b', 0. An empty string therefore
  // has size 1, which keeps it apart from an absent one with size 0.
  void string(const std::string& s) {
    size(s.size() + 1);
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
  }
  void opt_string(const std::optional<std::string>& s) {
    if (s)
      string(*s);
    else
      size(0);
  }

  // Counts come from the vectors, while num_upvalues and the other byte fields go out without
  // being compared with them.
  void function(const AsmFunction& fn) {
    opt_string(fn.source);
    integer(fn.line_defined);
    byte(fn.num_upvalues);
    byte(fn.num_params);
    byte(fn.is_vararg);
    byte(fn.max_stack);
    integer(int64_t(fn.lines.size()));
    for (int32_t l : fn.lines) integer(l);
    integer(int64_t(fn.locals.size()));
    for (const AsmLocal& l : fn.locals) {
      string(l.name);
      integer(l.start_pc);
      integer(l.end_pc);
    }
    integer(int64_t(fn.upvalue_names.size()));
    for (const std::string& n : fn.upvalue_names) string(n);
    integer(int64_t(fn.constants.size()));
    for (const AsmConstant& k : fn.constants) {
      byte(k.type);
      if (k.type == kAsmConstNumber)
        number(k.number);
      else if (k.type == kAsmConstString)
        string(k.text);
    }
    integer(int64_t(fn.functions.size()));
    for (const AsmFunction& sub : fn.functions) function(sub);
    integer(int64_t(fn.code.size()));
    for (uint32_t i : fn.code) instruction(i);
  }
};

// Bounds-checked reader for decode_chunk; every failure records its offset.
struct Reader {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t pos = 0;
  bool big = false;
  // decode_chunk sets this and `big` from the header before it reads any value that depends on
  // them.
  unsigned size_width = 8;
  std::string error;
  size_t error_pos = 0;
  int depth = 0;

  // Only the first failure is kept, with the current pos as its offset, so callers move pos to the
  // offending field beforehand.
  bool fail(const char* what) {
    if (error.empty()) {
      error = what;
      error_pos = pos;
    }
    return false;
  }
  // pos never passes size, so the subtraction cannot wrap, whereas pos + n could for a huge n.
  bool need(size_t n) { return size - pos >= n ? true : fail("unexpected end of chunk"); }
  bool uint(uint64_t& v, unsigned width) {
    if (!need(width)) return false;
    v = 0;
    for (unsigned i = 0; i < width; ++i) {
      // Bytes are taken most significant first: little-endian 02 01 00 00 is read from its last
      // byte back and gives 0x0102.
      unsigned k = big ? i : width - 1 - i;
      v = (v << 8) | data[pos + k];
    }
    pos += width;
    return true;
  }
  bool byte(uint8_t& b) {
    if (!need(1)) return false;
    b = data[pos++];
    return true;
  }
  // Values (lines, scopes) are read as they are, negative ones included, so
  // the disassembler can show chunks the machine refuses.
  bool integer(int32_t& v) {
    uint64_t u;
    if (!uint(u, 4)) return false;
    v = int32_t(uint32_t(u));
    return true;
  }
  // A count that the remaining input must be able to hold at `min_each` bytes each.
  bool count(int32_t& n, size_t min_each) {
    if (!integer(n)) return false;
    if (n < 0) {
      // Step back over the count so that the reported offset is that of the count itself.
      pos -= 4;
      return fail("negative count");
    }
    // Callers resize a vector to this count, so bounding it first stops a few corrupt bytes from
    // requesting gigabytes. With 40 bytes left and min_each 16, a count of 2 passes and 3 fails.
    if (min_each && size_t(n) > (size - pos) / min_each) {
      pos -= 4;
      return fail("count larger than the remaining chunk");
    }
    return true;
  }
  bool opt_string(std::optional<std::string>& s) {
    uint64_t n;
    if (!uint(n, size_width)) return false;
    if (n == 0) {
      s.reset();
      return true;
    }
    // n is still 64 bits wide and at least 1 here, so after this check the index pos + n - 1 lies
    // inside the input.
    if (n > size - pos) return fail("unexpected end of chunk");
    if (data[pos + n - 1] != 0) return fail("string without terminating NUL");
    // The length comes from the size field, so NUL bytes inside the string survive; only the
    // closing one is dropped.
    s.emplace(reinterpret_cast<const char*>(data + pos), size_t(n - 1));
    pos += size_t(n);
    return true;
  }
  bool string(std::string& s) {
    std::optional<std::string> o;
    if (!opt_string(o)) return false;
    if (!o) return fail("absent string where a string is required");
    s = std::move(*o);
    return true;
  }
  bool number(double& d) {
    uint64_t bits;
    if (!uint(bits, 8)) return false;
    std::memcpy(&d, &bits, 8);
    return true;
  }

  bool function(AsmFunction& fn) {
    // The main function is depth 1, so 200 levels pass and the 201st is refused, which bounds the
    // recursion. depth is lowered only on success, since a failure ends the whole decode.
    if (++depth > 200) return fail("functions nested too deeply");
    int32_t n;
    if (!opt_string(fn.source) || !integer(fn.line_defined) || !byte(fn.num_upvalues) ||
        !byte(fn.num_params) || !byte(fn.is_vararg) || !byte(fn.max_stack))
      return false;
    if (!count(n, 4)) return false;
    fn.lines.resize(size_t(n));
    for (int32_t& l : fn.lines)
      if (!integer(l)) return false;
    // A local takes at least a size field and two 4-byte ints.
    if (!count(n, size_width + 8)) return false;
    fn.locals.resize(size_t(n));
    for (AsmLocal& l : fn.locals)
      if (!string(l.name) || !integer(l.start_pc) || !integer(l.end_pc)) return false;
    if (!count(n, size_width)) return false;
    fn.upvalue_names.resize(size_t(n));
    for (std::string& s : fn.upvalue_names)
      if (!string(s)) return false;
    if (!count(n, 1)) return false;
    fn.constants.resize(size_t(n));
    for (AsmConstant& k : fn.constants) {
      if (!byte(k.type)) return false;
      if (k.type == kAsmConstNumber) {
        if (!number(k.number)) return false;
      } else if (k.type == kAsmConstString) {
        if (!string(k.text)) return false;
      }  // other types carry nothing here, as the encoder writes them
    }
    if (!count(n, size_width + 4 + 4 + 4 * 4)) return false;
    fn.functions.resize(size_t(n));
    for (AsmFunction& sub : fn.functions)
      if (!function(sub)) return false;
    if (!count(n, 4)) return false;
    fn.code.resize(size_t(n));
    for (uint32_t& i : fn.code) {
      uint64_t u;
      if (!uint(u, 4)) return false;
      i = uint32_t(u);
    }
    --depth;
    return true;
  }
};

}  // namespace

const char* asm_op_name(AsmOp op) {
  // The 6-bit opcode field of an instruction can hold up to 63, past the end of the name table.
  return unsigned(op) < unsigned(kAsmOpCount) ? kOpNames[unsigned(op)] : nullptr;
}

bool asm_op_from_name(std::string_view name, AsmOp& op) {
  for (int i = 0; i < kAsmOpCount; ++i) {
    std::string_view n = kOpNames[i];
    if (n.size() != name.size()) continue;
    bool same = true;
    // The cast is needed because toupper is undefined for negative char values. Lengths are
    // already equal here, so name[k] stays in range.
    for (size_t k = 0; k < n.size() && same; ++k)
      same = std::toupper(static_cast<unsigned char>(name[k])) == n[k];
    if (same) {
      op = AsmOp(i);
      return true;
    }
  }
  return false;
}

AsmOpMode asm_op_mode(AsmOp op) {
  switch (op) {
    case AsmOp::LOAD_CONST:
    case AsmOp::GET_GLOBAL:
    case AsmOp::SET_GLOBAL:
    case AsmOp::SET_LIST:
    case AsmOp::SET_LIST_OPEN:
    case AsmOp::CLOSURE:
      return AsmOpMode::ABx;
    case AsmOp::FOR_STEP:
    case AsmOp::FOR_IN_PREP:
      return AsmOpMode::AsBx;
    case AsmOp::JUMP:
      return AsmOpMode::J;
    // Opcodes not listed above, and numbers outside the enum, count as ABC.
    default:
      return AsmOpMode::ABC;
  }
}

void encode_chunk_header(std::vector<uint8_t>& out, const AsmChunkFormat& format) {
  out.insert(out.end(), format.signature.begin(), format.signature.end());
  // These nine bytes land at offsets 4 to 12, where decode_chunk picks them up by index.
  for (uint8_t b : {format.order_byte, format.int_size, format.size_size, format.instruction_size,
                    format.op_bits, format.a_bits, format.b_bits, format.c_bits,
                    format.number_size})
    out.push_back(b);
  // Follows number_size and the byte order; with the defaults it brings the header to 4 + 9 + 8 =
  // 21 bytes.
  Writer{out, format}.number(format.test_number);
}

void encode_function(std::vector<uint8_t>& out, const AsmFunction& f, const AsmChunkFormat& format) {
  Writer{out, format}.function(f);
}

std::vector<uint8_t> encode_chunk(const AsmFunction& main, const AsmChunkFormat& format) {
  std::vector<uint8_t> out;
  encode_chunk_header(out, format);
  encode_function(out, main, format);
  return out;
}

// `format` is reset at the start and `main` just before the records are read, so a failed decode
// can leave both partly filled. `error` is written only on failure.
bool decode_chunk(const uint8_t* data, size_t size, AsmFunction& main, AsmChunkFormat& format,
                  std::string& error, size_t* consumed, size_t* error_offset) {
  Reader r;
  r.data = data;
  r.size = size;
  // Common exit: `consumed` is set on failure too, to wherever reading stopped.
  auto done = [&](bool ok) {
    if (!ok) {
      error = r.error;
      if (error_offset) *error_offset = r.error_pos;
    }
    if (consumed) *consumed = r.pos;
    return ok;
  };
  format = AsmChunkFormat{};
  const auto& sig = format.signature;
  for (size_t i = 0; i < 4; ++i)
    if (i >= size || data[i] != sig[i]) {
      // Points at the first byte that differs, or at the end of an input shorter than the
      // signature.
      r.pos = std::min(i, size);
      return done(r.fail("bad signature"));
    }
  // pos is still 0, so 13 covers the signature and the nine format bytes indexed below.
  if (!r.need(13)) return done(false);
  r.pos = 4;
  format.order_byte = data[4];
  format.int_size = data[5];
  format.size_size = data[6];
  format.instruction_size = data[7];
  format.op_bits = data[8];
  format.a_bits = data[9];
  format.b_bits = data[10];
  format.c_bits = data[11];
  format.number_size = data[12];
  r.big = format.order_byte != 1;
  // pos is set before each check so that a failure reports the offset of that field; the four bit
  // widths share offset 8.
  r.pos = 5;
  if (format.int_size != 4) return done(r.fail("int size is not 4"));
  r.pos = 6;
  if (format.size_size != 4 && format.size_size != 8) return done(r.fail("size size is neither 4 nor 8"));
  r.pos = 7;
  if (format.instruction_size != 4) return done(r.fail("instruction size is not 4"));
  r.pos = 8;
  if (format.op_bits != 6 || format.a_bits != 8 || format.b_bits != 9 || format.c_bits != 9)
    return done(r.fail("instruction field widths are not 6/8/9/9"));
  r.pos = 12;
  if (format.number_size != 8) return done(r.fail("number size is not 8"));
  r.pos = 13;
  r.size_width = format.size_size;
  if (!r.number(format.test_number)) return done(false);
  // Only the whole part has to match, so 31415926.5 passes. The negated form also refuses NaN, for
  // which both comparisons are false.
  if (!(format.test_number >= 31415926.0 && format.test_number < 31415927.0)) {
    r.pos -= 8;
    return done(r.fail("wrong test number"));
  }
  main = AsmFunction{};
  return done(r.function(main));
}
