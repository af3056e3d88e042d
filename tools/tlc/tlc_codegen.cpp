/*
 * Turns a syntax tree into register machine functions in one pass: instructions are appended while
 * the tree is walked, and forward jumps are written as placeholders and patched once their target
 * is reached. Func holds the state of one function being compiled and links to the enclosing one;
 * Gen::fs points at the current one. Registers work as a stack, with locals at the bottom,
 * temporaries above them and freereg as the top. Expression methods fill a given register, choose
 * a register or constant operand, or turn a condition into jumps. Errors leave as a thrown TlcFail
 * with the current line.
 */
#include "tlc_codegen.h"

#include <cmath>
#include <cstring>
#include <map>

#include "tlc_error.h"

namespace {

constexpr int kMaxRegisters = int(kAsmMaxRegisters);
constexpr int kMaxRkConstant = int(kAsmMaxC - kAsmRkConst);  // 261
constexpr int kMaxUpvalues = 250;
constexpr int kMaxSbx = kAsmSbxBias;

struct Scope;

// A local that is in scope now. debug_index leads to its record in f.locals, which stays after the
// scope ends. scope points at a Scope on the C++ stack, so the entry has to leave the active list
// before that Scope dies.
struct LocalVar {
  std::string name;
  int reg;
  int debug_index;
  Scope* scope;
};

struct Scope {
  Scope* prev = nullptr;
  size_t first_local = 0;  // index into the active list
  int level = 0;           // first register of the scope
  bool is_loop = false;
  bool captured = false;   // a closure refers to one of its locals
  std::vector<int> breaks;
};

struct Upval {
  std::string name;
  bool from_local;  // a register of the enclosing function, else one of its upvalues
  int index;
};

struct Func {
  Func* parent = nullptr;
  AsmFunction f;
  std::vector<LocalVar> active;
  std::vector<Upval> upvals;
  std::map<uint64_t, int> knum;
  std::map<std::string, int> kstr;
  int knil = -1;
  // freereg is the first register not in use and moves both ways. maxstack keeps the highest value
  // reached and becomes the function's stack size.
  int freereg = 0;
  int maxstack = 0;
  int line = 0;
  int last_target = -1;  // highest instruction index some jump lands on
  Scope* scope = nullptr;
};

bool is_compare(BinOp op) {
  return op == BinOp::Eq || op == BinOp::Ne || op == BinOp::Lt || op == BinOp::Le || op == BinOp::Gt ||
         op == BinOp::Ge;
}

AsmOp arith_opcode(BinOp op) {
  switch (op) {
    case BinOp::Add: return AsmOp::ADD;
    case BinOp::Sub: return AsmOp::SUB;
    case BinOp::Mul: return AsmOp::MUL;
    case BinOp::Div: return AsmOp::DIV;
    case BinOp::IntDiv: return AsmOp::INT_DIV;
    case BinOp::Mod: return AsmOp::MOD;
    case BinOp::Pow: return AsmOp::POW;
    case BinOp::Shl: return AsmOp::SHL;
    case BinOp::Shr: return AsmOp::SHR;
    case BinOp::BitOr: return AsmOp::BIT_OR;
    case BinOp::BitAnd: return AsmOp::BIT_AND;
    default: return AsmOp::BIT_XOR;
  }
}

// Numbers known at compile time. Only operations whose result the machine
// computes exactly the same way are folded; division by zero is left to raise.
bool const_number(const Expr* e, double& v) {
  switch (e->kind) {
    case ExprKind::Number: v = e->number; return true;
    case ExprKind::Paren: return const_number(e->a.get(), v);
    case ExprKind::Unary: {
      double x;
      if (e->un != UnOp::Neg || !const_number(e->a.get(), x)) return false;
      v = -x;
      return true;
    }
    case ExprKind::Binary: {
      double x, y;
      if (!const_number(e->a.get(), x) || !const_number(e->b.get(), y)) return false;
      switch (e->bin) {
        case BinOp::Add: v = x + y; break;
        case BinOp::Sub: v = x - y; break;
        case BinOp::Mul: v = x * y; break;
        case BinOp::Div:
          if (y == 0) return false;
          v = x / y;
          break;
        default: return false;
      }
      // An overflowing result such as 1e308 * 10 is not folded. v has been written by then, so
      // callers may use it only when the function returns true.
      return std::isfinite(v);
    }
    default: return false;
  }
}

// Truth of a constant the way the machine tests values: nil, false, 0 and ""
// are false. Returns false when the value is not known at compile time.
bool const_truth(const Expr* e, bool& truth) {
  double v;
  if (const_number(e, v)) {
    truth = v != 0;
    return true;
  }
  switch (e->kind) {
    case ExprKind::Nil:
    case ExprKind::False: truth = false; return true;
    case ExprKind::True: truth = true; return true;
    case ExprKind::String: truth = !e->text.empty(); return true;
    case ExprKind::Paren: return const_truth(e->a.get(), truth);
    default: return false;
  }
}

std::string lower(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// Compiles one chunk. fail() unwinds without putting fs back, so an instance must not be used
// again after a throw; tlc_generate makes a new one per call.
class Gen {
 public:
  AsmFunction main(const FuncBody& fb, const std::string& source) {
    AsmFunction f = function(fb, nullptr);
    f.source = source;
    return f;
  }

 private:
  Func* fs = nullptr;

  [[noreturn]] void fail(const std::string& msg) { throw TlcFail{fs->line, msg}; }

  // ---- emission ---------------------------------------------------------
  int here() const { return int(fs->f.code.size()); }
  // code and lines grow together, one line entry per instruction. Later changes must therefore
  // replace an instruction in place and not insert or remove one, which would also shift jump
  // targets.
  int emit(uint32_t ins) {
    fs->f.code.push_back(ins);
    fs->f.lines.push_back(fs->line);
    return here() - 1;
  }
  int emit_abc(AsmOp op, int a, int b, int c) { return emit(encode_abc(op, a, b, c)); }
  int emit_abx(AsmOp op, int a, int bx) { return emit(encode_abx(op, a, bx)); }
  int emit_jump() { return emit(encode_jump(0)); }
  // The current position as a jump target.
  int label() {
    // Jumps are patched to positions already reached, so here() is never below an earlier target
    // and the plain assignment keeps the maximum.
    fs->last_target = here();
    return here();
  }
  void patch_jump(int pc, int target) {
    // Offsets count from the instruction after the jump: a jump at 4 to target 9 stores 4, and a
    // jump at 9 back to 4 stores -6.
    int offset = target - (pc + 1);
    if (offset < -kAsmJumpBias || offset > int(kAsmMaxJ) - kAsmJumpBias) fail("jump too long");
    fs->f.code[pc] = encode_jump(offset);
    if (target > fs->last_target) fs->last_target = target;
  }
  void patch_list(std::vector<int>& list, int target) {
    for (int pc : list) patch_jump(pc, target);
    list.clear();
  }
  void patch_here(std::vector<int>& list) {
    // With an empty list no label is set, since a needless one would raise last_target and keep
    // load_nil from merging here.
    if (!list.empty()) patch_list(list, label());
  }
  // FOR_STEP / FOR_IN_PREP carry an 18-bit signed move.
  void patch_sbx(int pc, int target) {
    int offset = target - (pc + 1);
    if (offset < -kMaxSbx || offset > kMaxSbx + 1) fail("loop body too long");
    uint32_t ins = fs->f.code[pc];
    fs->f.code[pc] = encode_asbx(AsmOp(instr_op(ins)), instr_a(ins), offset);
    if (target > fs->last_target) fs->last_target = target;
  }
  // Registers are nil when a function starts: a LOAD_NIL at the very start
  // is dropped, and one right after another is merged with it.
  void load_nil(int from, int count) {
    int pc = here();
    // A function that starts with `repeat local x` has a label at 0, so last_target is 0 and the
    // LOAD_NIL is kept: in the second round the register still holds the old value.
    if (pc == 0 && fs->last_target < 0) return;
    if (pc > 0 && fs->last_target < pc) {
      uint32_t prev = fs->f.code[pc - 1];
      if (AsmOp(instr_op(prev)) == AsmOp::LOAD_NIL) {
        int pa = int(instr_a(prev)), pb = int(instr_b(prev));
        // The ranges must touch or overlap: a previous 2..3 and a new 4..5 become 2..5, but a new
        // range starting at 5 would leave out register 4. If a jump lands at pc, the earlier
        // LOAD_NIL may not have run, which is why last_target must be below pc.
        if (pa <= from && from <= pb + 1) {
          if (from + count - 1 > pb) fs->f.code[pc - 1] = encode_abc(AsmOp::LOAD_NIL, pa, from + count - 1, 0);
          return;
        }
      }
    }
    emit_abc(AsmOp::LOAD_NIL, from, from + count - 1, 0);
  }

  // ---- registers --------------------------------------------------------
  void set_free(int n) {
    // Reserving goes through here so that the limit is checked and maxstack follows. Code that
    // merely gives registers back assigns freereg directly.
    if (n > kMaxRegisters) fail("function or expression needs too many registers");
    fs->freereg = n;
    if (n > fs->maxstack) fs->maxstack = n;
  }
  int reserve(int n) {
    int r = fs->freereg;
    set_free(r + n);
    return r;
  }
  void need_registers(int n) {
    if (n > kMaxRegisters) fail("function or expression needs too many registers");
    if (n > fs->maxstack) fs->maxstack = n;
  }

  // ---- constants --------------------------------------------------------
  int add_constant(AsmConstant k) {
    if (fs->f.constants.size() > kAsmMaxBx) fail("too many constants in one function");
    fs->f.constants.push_back(std::move(k));
    return int(fs->f.constants.size()) - 1;
  }
  int num_k(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // The lookup uses the bit pattern because 0 and -0 compare equal as doubles but must stay
    // separate constants.
    auto it = fs->knum.find(bits);
    if (it != fs->knum.end()) return it->second;
    int k = add_constant(AsmConstant::num(v));
    fs->knum[bits] = k;
    return k;
  }
  int str_k(const std::string& s) {
    auto it = fs->kstr.find(s);
    if (it != fs->kstr.end()) return it->second;
    int k = add_constant(AsmConstant::str(s));
    fs->kstr[s] = k;
    return k;
  }
  int nil_k() {
    if (fs->knil < 0) fs->knil = add_constant(AsmConstant::nil());
    return fs->knil;
  }
  // A constant as an RK operand, through a register when its index is too high.
  int rk_const(int k) {
    // Constant 261 still fits into the operand, while 262 is loaded into a temporary. Because of
    // that possible reserve, callers save freereg before asking for operands and restore it
    // afterwards.
    if (k <= kMaxRkConstant) return int(kAsmRkConst) + k;
    int r = reserve(1);
    emit_abx(AsmOp::LOAD_CONST, r, k);
    return r;
  }

  // ---- names ------------------------------------------------------------
  static LocalVar* find_local(Func* f, const std::string& name) {
    // Searching from the newest entry lets an inner local hide an outer one of the same name. The
    // returned pointer goes stale when the active list grows, so it is used at once.
    for (size_t i = f->active.size(); i-- > 0;)
      if (f->active[i].name == name) return &f->active[i];
    return nullptr;
  }
  // Searches the enclosing functions from the inside out. On the way back each function in between
  // gets an entry of its own, so a variable two levels up is handed on through the middle
  // function's upvalues. -1 means that no enclosing function has the name, and resolve then takes
  // it as a global.
  int find_upval(Func* f, const std::string& name) {
    if (!f->parent) return -1;
    bool from_local;
    int index;
    if (LocalVar* v = find_local(f->parent, name)) {
      // The flag goes to the scope that declared the variable, because the cell has to be closed
      // where that scope ends, however deep the use is.
      v->scope->captured = true;
      from_local = true;
      index = v->reg;
    } else {
      index = find_upval(f->parent, name);
      if (index < 0) return -1;
      from_local = false;
    }
    // Origin and index are enough to recognize a variable: the parent stands still while f is
    // compiled, so its registers do not change owners.
    for (size_t i = 0; i < f->upvals.size(); i++)
      if (f->upvals[i].from_local == from_local && f->upvals[i].index == index) return int(i);
    if (int(f->upvals.size()) >= kMaxUpvalues) fail("too many upvalues in one function");
    f->upvals.push_back({name, from_local, index});
    return int(f->upvals.size()) - 1;
  }
  enum class VarKind { Local, Upval, Global };
  struct VarRef {
    VarKind kind;
    int index;  // register, upvalue index or name constant
  };
  // Locals and upvalues match by exact spelling and only a global is lower-cased: with a local Foo
  // in scope `Foo` means that local, otherwise it means the global foo.
  VarRef resolve(const std::string& name) {
    if (LocalVar* v = find_local(fs, name)) return {VarKind::Local, v->reg};
    int u = find_upval(fs, name);
    if (u >= 0) return {VarKind::Upval, u};
    // The machine registers its commands under lower-case names.
    return {VarKind::Global, str_k(lower(name))};
  }
  // Register of a local variable expression, -1 otherwise.
  int local_reg(const Expr* e) {
    while (e->kind == ExprKind::Paren) e = e->a.get();
    // A name that is an upvalue or a global also ends in -1, since its value must be loaded before
    // it can be an operand.
    if (e->kind != ExprKind::Name) return -1;
    LocalVar* v = find_local(fs, e->text);
    return v ? v->reg : -1;
  }
  void declare_local(const std::string& name, int reg) {
    if (fs->active.size() >= 200) fail("too many local variables in one function");
    AsmLocal rec;
    rec.name = name;
    rec.start_pc = here();
    rec.end_pc = here();
    fs->f.locals.push_back(rec);
    fs->active.push_back({name, reg, int(fs->f.locals.size()) - 1, fs->scope});
  }

  // ---- scopes -----------------------------------------------------------
  void enter_scope(Scope& s, bool is_loop) {
    s.prev = fs->scope;
    s.first_local = fs->active.size();
    s.level = fs->freereg;
    s.is_loop = is_loop;
    fs->scope = &s;
  }
  // Ends the scope's locals; with `close`, upvalue cells of captured locals
  // are closed so that the next run of the same code gets fresh variables.
  void leave_scope(bool close) {
    Scope* s = fs->scope;
    // CLOSE is emitted before the end positions are taken, so it still counts as part of the
    // locals' range. Callers pass false, for example, when they emit their own CLOSE or when the
    // block ends in a return or break and this place is not reached.
    if (close && s->captured) emit_abc(AsmOp::CLOSE, s->level, 0, 0);
    for (size_t i = s->first_local; i < fs->active.size(); i++)
      fs->f.locals[fs->active[i].debug_index].end_pc = here();
    fs->active.resize(s->first_local);
    fs->freereg = s->level;
    fs->scope = s->prev;
  }

  // ---- expressions ------------------------------------------------------
  struct LineGuard {
    Func* f;
    int saved;
    // The destructor restores the line on early returns too, so the operator of an expression
    // spread over several lines is recorded with its own line and not with that of its last
    // operand.
    LineGuard(Func* fn, int line) : f(fn), saved(fn->line) {
      if (line > 0) fn->line = line;
    }
    ~LineGuard() { f->line = saved; }
  };

  // True when the expression needs no register of its own as an operand.
  bool is_rk_simple(const Expr* e) {
    // Must agree with to_rk, because to_reg relies on it to decide which operand may use the
    // target register. A constant with a high index counts as simple although to_rk loads it into
    // a temporary.
    double v;
    if (const_number(e, v)) return true;
    switch (e->kind) {
      case ExprKind::Nil:
      case ExprKind::True:
      case ExprKind::False:
      case ExprKind::String: return true;
      default: return local_reg(e) >= 0;
    }
  }
  // Expressions whose value is the number 0 or 1 from a test and jumps.
  static bool is_jumpy(const Expr* e) {
    while (e->kind == ExprKind::Paren) e = e->a.get();
    if (e->kind == ExprKind::Unary) return e->un == UnOp::Not;
    if (e->kind != ExprKind::Binary) return false;
    if (is_compare(e->bin)) return true;
    // Both sides must be tests, since `a < b or c` can give the value of c itself, which need not
    // be 0 or 1.
    if (e->bin == BinOp::And || e->bin == BinOp::Or) return is_jumpy(e->a.get()) && is_jumpy(e->b.get());
    return false;
  }

  int to_rk(const Expr* e) {
    double v;
    if (const_number(e, v)) return rk_const(num_k(v));
    switch (e->kind) {
      case ExprKind::Nil: return rk_const(nil_k());
      case ExprKind::True: return rk_const(num_k(1));
      case ExprKind::False: return rk_const(num_k(0));
      case ExprKind::String: return rk_const(str_k(e->text));
      default: return to_anyreg(e);
    }
  }
  // The result may be the register of a live local, used without a copy, so callers must treat it
  // as read-only.
  int to_anyreg(const Expr* e) {
    int r = local_reg(e);
    if (r >= 0) return r;
    r = reserve(1);
    to_reg(e, r, true);
    return r;
  }
  void to_next(const Expr* e) {
    int r = reserve(1);
    to_reg(e, r, true);
  }
  // Operand that may be computed straight into the scratch target.
  int operand(const Expr* e, int t, bool scratch) {
    int r = local_reg(e);
    if (r >= 0) return r;
    if (scratch) {
      to_reg(e, t, true);
      return t;
    }
    return to_anyreg(e);
  }

  // Value of `e` into register t. `scratch`: t holds nothing live, so parts
  // of the expression may be computed in it.
  void to_reg(const Expr* e, int t, bool scratch) {
    LineGuard lg(fs, e->line);
    double v;
    if (const_number(e, v)) {
      emit_abx(AsmOp::LOAD_CONST, t, num_k(v));
      return;
    }
    switch (e->kind) {
      case ExprKind::Nil: emit_abc(AsmOp::LOAD_NIL, t, t, 0); return;
      case ExprKind::True: emit_abc(AsmOp::LOAD_BOOL, t, 1, 0); return;
      case ExprKind::False: emit_abc(AsmOp::LOAD_BOOL, t, 0, 0); return;
      case ExprKind::String: emit_abx(AsmOp::LOAD_CONST, t, str_k(e->text)); return;
      case ExprKind::Number: return;  // folded above
      case ExprKind::Name: {
        VarRef ref = resolve(e->text);
        if (ref.kind == VarKind::Local) {
          if (ref.index != t) emit_abc(AsmOp::MOVE, t, ref.index, 0);
        } else if (ref.kind == VarKind::Upval) {
          emit_abc(AsmOp::GET_UPVALUE, t, ref.index, 0);
        } else {
          emit_abx(AsmOp::GET_GLOBAL, t, ref.index);
        }
        return;
      }
      case ExprKind::Index: {
        int mark = fs->freereg;
        int o = operand(e->a.get(), t, scratch);
        int k = to_rk(e->b.get());
        // The temporaries are released before the instruction that reads them, which works because
        // nothing is emitted in between that could overwrite them.
        fs->freereg = mark;
        emit_abc(AsmOp::GET_TABLE, t, o, k);
        return;
      }
      case ExprKind::Call:
      case ExprKind::MethodCall: {
        // If t is the top register it is released first, so that call() puts the function there
        // and the result lands in t without a MOVE. Otherwise the call is built above the live
        // registers and its result is copied down.
        if (scratch && t == fs->freereg - 1) {
          fs->freereg = t;
          call(e, 1);
          fs->freereg = t + 1;
        } else {
          int base = call(e, 1);
          emit_abc(AsmOp::MOVE, t, base, 0);
          fs->freereg = base;
        }
        return;
      }
      case ExprKind::Function: closure(*e->fn, t); return;
      case ExprKind::Table: table(e, t, scratch); return;
      case ExprKind::Paren: to_reg(e->a.get(), t, scratch); return;
      case ExprKind::Unary: {
        // For `not (a < b)` the comparison is turned into jumps with the opposite sense, which
        // saves computing 0 or 1 first and then applying NOT to it.
        if (e->un == UnOp::Not && is_jumpy(e->a.get())) {
          bool_value(e, t);
          return;
        }
        int mark = fs->freereg;
        int o = operand(e->a.get(), t, scratch);
        fs->freereg = mark;
        AsmOp op = e->un == UnOp::Neg ? AsmOp::NEG : e->un == UnOp::Not ? AsmOp::NOT : AsmOp::BIT_NOT;
        emit_abc(op, t, o, 0);
        return;
      }
      case ExprKind::Binary: {
        if (is_compare(e->bin)) {
          bool_value(e, t);
        } else if (e->bin == BinOp::And || e->bin == BinOp::Or) {
          logic(e, t, scratch);
        } else if (e->bin == BinOp::Concat) {
          concat(e, t, scratch);
        } else {
          int mark = fs->freereg;
          int b, c;
          const Expr* l = e->a.get();
          const Expr* r = e->b.get();
          // With 5 as scratch target and top register, `x.y + z.w` computes x.y in 5 and z.w in 6,
          // then adds both into 5. If the left side is simple, the right side may use t instead.
          // Without scratch neither is computed in t, because t may be a local that the expression
          // still reads.
          if (scratch && !is_rk_simple(l)) {
            to_reg(l, t, true);
            b = t;
            c = to_rk(r);
          } else {
            b = to_rk(l);
            c = scratch && !is_rk_simple(r) ? operand(r, t, true) : to_rk(r);
          }
          fs->freereg = mark;
          emit_abc(arith_opcode(e->bin), t, b, c);
        }
        return;
      }
    }
  }

  // 0 or 1 from a condition.
  void bool_value(const Expr* e, int t) {
    std::vector<int> jt;
    cond_jump(e, true, jt);
    // No jump means the condition is known to be false, as in `not not 0`, so the fall-through
    // value 0 is the only result.
    if (jt.empty()) {
      emit_abc(AsmOp::LOAD_BOOL, t, 0, 0);
      return;
    }
    // The last operand makes the machine skip one instruction, so the load of 1 must stay directly
    // behind this one: falling through gives 0, and the collected jumps land on the load of 1.
    emit_abc(AsmOp::LOAD_BOOL, t, 0, 1);
    patch_here(jt);
    emit_abc(AsmOp::LOAD_BOOL, t, 1, 0);
  }

  // `a or b` / `a and b` keep the deciding operand's value.
  void logic(const Expr* e, int t, bool scratch) {
    bool is_or = e->bin == BinOp::Or;
    // A test that decides an `or` is worth 1, and one that decides an `and` is worth 0, so its
    // value needs no register: `a < b or c` jumps to the LOAD_BOOL of 1 when a < b holds and
    // otherwise puts c into t.
    if (is_jumpy(e->a.get())) {
      std::vector<int> j;
      cond_jump(e->a.get(), is_or, j);
      to_reg(e->b.get(), t, scratch);
      if (!j.empty()) {
        int skip = emit_jump();
        patch_here(j);
        emit_abc(AsmOp::LOAD_BOOL, t, is_or ? 1 : 0, 0);
        patch_jump(skip, label());
      }
      return;
    }
    int mark = fs->freereg;
    int o = operand(e->a.get(), t, scratch);
    fs->freereg = mark;
    // When the left value decides, TEST copies it to t and the jump behind it passes over the
    // right side. Otherwise that jump is skipped and the right side fills t.
    emit_abc(AsmOp::TEST, t, o, is_or ? 1 : 0);
    int j = emit_jump();
    to_reg(e->b.get(), t, scratch);
    patch_jump(j, label());
  }

  void concat(const Expr* e, int t, bool scratch) {
    std::vector<const Expr*> parts;
    // Follows the right operands, so `a .. (chain)` nested on the right becomes a single CONCAT
    // over consecutive registers. A part in parentheses is a Paren node and ends the walk as one
    // operand.
    while (e->kind == ExprKind::Binary && e->bin == BinOp::Concat) {
      parts.push_back(e->a.get());
      e = e->b.get();
    }
    parts.push_back(e);
    int mark = fs->freereg;
    int n = int(parts.size());
    int base;
    // With t on top it doubles as the first register of the run: t = 5 and three parts use 5 to 7.
    if (scratch && t == fs->freereg - 1) {
      base = t;
      reserve(n - 1);
    } else {
      base = reserve(n);
    }
    for (int i = 0; i < n; i++) {
      // Makes the register of part i the top one, which to_reg requires for building calls and
      // tables in place. maxstack already covers the whole run from the reserve above.
      fs->freereg = base + i + 1;
      to_reg(parts[i], base + i, true);
    }
    fs->freereg = mark;
    emit_abc(AsmOp::CONCAT, t, base, base + n - 1);
  }

  // Emits code that jumps (into `jl`) when the truth of `e` equals `when`
  // and falls through otherwise.
  void cond_jump(const Expr* e, bool when, std::vector<int>& jl) {
    LineGuard lg(fs, e->line);
    bool truth;
    // A constant gives either an unconditional jump or no code at all, so callers must be ready
    // for an empty list.
    if (const_truth(e, truth)) {
      if (truth == when) jl.push_back(emit_jump());
      return;
    }
    if (e->kind == ExprKind::Paren) {
      cond_jump(e->a.get(), when, jl);
      return;
    }
    if (e->kind == ExprKind::Unary && e->un == UnOp::Not) {
      cond_jump(e->a.get(), !when, jl);
      return;
    }
    if (e->kind == ExprKind::Binary) {
      if (e->bin == BinOp::And || e->bin == BinOp::Or) {
        // `a and b` is false when a is; `a or b` is true when a is.
        bool short_value = e->bin == BinOp::Or;
        // To jump when `a and b` is false, either side being false is enough, so both jump to jl.
        // To jump when it is true, a false a has to pass over the test of b, which is what the
        // done list does.
        if (when == short_value) {
          cond_jump(e->a.get(), when, jl);
          cond_jump(e->b.get(), when, jl);
        } else {
          std::vector<int> done;
          cond_jump(e->a.get(), short_value, done);
          cond_jump(e->b.get(), when, jl);
          patch_here(done);
        }
        return;
      }
      if (is_compare(e->bin)) {
        int mark = fs->freereg;
        int l = to_rk(e->a.get());
        int r = to_rk(e->b.get());
        fs->freereg = mark;
        // The jump behind a comparison runs when the outcome equals A and is skipped otherwise. Ne
        // is therefore EQ with A flipped, and `a > b` is LT with the operands swapped, after both
        // were evaluated in source order.
        int a = when ? 1 : 0;
        switch (e->bin) {
          case BinOp::Eq: emit_abc(AsmOp::EQ, a, l, r); break;
          case BinOp::Ne: emit_abc(AsmOp::EQ, 1 - a, l, r); break;
          case BinOp::Lt: emit_abc(AsmOp::LT, a, l, r); break;
          case BinOp::Le: emit_abc(AsmOp::LE, a, l, r); break;
          case BinOp::Gt: emit_abc(AsmOp::LT, a, r, l); break;
          default: emit_abc(AsmOp::LE, a, r, l); break;
        }
        jl.push_back(emit_jump());
        return;
      }
    }
    int mark = fs->freereg;
    int r = to_anyreg(e);
    fs->freereg = mark;
    // Testing r into itself leaves its value alone, which matters because r may be a live local.
    emit_abc(AsmOp::TEST, r, r, when ? 1 : 0);
    jl.push_back(emit_jump());
  }

  // Calls `e` with its function at the first free register; `nres` results
  // stay there (-1: all, up to the top). Returns the function's register.
  int call(const Expr* e, int nres, bool tail = false) {
    LineGuard lg(fs, e->line);
    int base = fs->freereg;
    int nargs = 0;
    if (e->kind == ExprKind::MethodCall) {
      int o = local_reg(e->a.get());
      if (o < 0) {
        reserve(1);
        to_reg(e->a.get(), base, true);
        o = base;
      }
      // SELF writes the function to base and the object to base + 1, so both are set aside before
      // the key may need a temporary of its own.
      set_free(base + 2);
      int k = str_k(e->text);
      int key = int(kAsmRkConst) + k;
      if (k > kMaxRkConstant) {
        key = reserve(1);
        emit_abx(AsmOp::LOAD_CONST, key, k);
      }
      emit_abc(AsmOp::SELF, base, o, key);
      set_free(base + 2);
      nargs = 1;
    } else {
      reserve(1);
      to_reg(e->a.get(), base, true);
    }
    bool open = false;
    for (size_t i = 0; i < e->args.size(); i++) {
      const Expr* arg = e->args[i].get();
      // A call in last place passes on all its results. `f((g()))` has a Paren node there, which
      // is_call() rejects, so it passes one value.
      if (i + 1 == e->args.size() && arg->is_call()) {
        call(arg, -1);
        open = true;
      } else {
        to_next(arg);
      }
      nargs++;
    }
    fs->line = e->line;
    // Counts are stored plus one, and 0 means up to the top: `o:m(x)` has two arguments with the
    // object, so B is 3, and nres = -1 gives a C of 0.
    int b = open ? 0 : nargs + 1;
    if (tail) {
      emit_abc(AsmOp::TAIL_CALL, base, b, 0);
      emit_abc(AsmOp::RETURN, base, 0, 0);
    } else {
      emit_abc(AsmOp::CALL, base, b, nres + 1);
    }
    // Releases everything from base up, then reserves the requested results again. Open results
    // are not reserved, so the caller has to consume them with its next instruction.
    fs->freereg = base;
    if (nres > 0) set_free(base + nres);
    return base;
  }

  // Array part size in the 3+6-bit form of NEW_TABLE's B: (B & 7) << (B >> 3).
  static int table_size_code(int n) {
    int e = 0;
    // Halving rounds up, so the decoded size is never below n: 20 goes to 10 and then 5 with e =
    // 2, code 21, and reads back as 5 << 2 = 20, while 9 becomes 5 with e = 1 and reads back as
    // 10.
    while (n >= 8) {
      n = (n + 1) >> 1;
      e++;
    }
    return (e << 3) | n;
  }

  void table(const Expr* e, int t, bool scratch) {
    // Items go into the registers right after the table, so it can be built in t only when t is on
    // top. Otherwise a new register is used, which also lets `x = {x}` read the old x.
    bool direct = scratch && t == fs->freereg - 1;
    int base = direct ? t : reserve(1);
    int pc = emit_abc(AsmOp::NEW_TABLE, base, 0, 0);
    int positional = 0, keyed = 0, pending = 0, flushed = 0;
    for (size_t i = 0; i < e->fields.size(); i++) {
      const TableField& f = e->fields[i];
      LineGuard lg(fs, f.value->line);
      if (f.key) {
        keyed++;
        int mark = fs->freereg;
        int k = to_rk(f.key.get());
        int v = to_rk(f.value.get());
        // Releases just the operands of this field. Positional items still waiting for their batch
        // lie below mark and stay in place.
        fs->freereg = mark;
        emit_abc(AsmOp::SET_TABLE, base, k, v);
        continue;
      }
      if (i + 1 == e->fields.size() && f.value->is_call()) {
        // The open results follow the pending items in the registers, so SET_LIST_OPEN stores both
        // together, starting at key `flushed`.
        call(f.value.get(), -1);
        emit_abx(AsmOp::SET_LIST_OPEN, base, flushed);
        pending = 0;
        continue;
      }
      to_next(f.value.get());
      positional++;
      pending++;
      if (pending == int(kAsmListBatch)) {
        if (flushed + pending - 1 > int(kAsmMaxBx)) fail("table constructor too long");
        // The operand is the key of the last item, counted from 0: three items with nothing
        // flushed before give 2. Storing in batches keeps the register use of a long constructor
        // bounded.
        emit_abx(AsmOp::SET_LIST, base, flushed + pending - 1);
        flushed += pending;
        pending = 0;
        fs->freereg = base + 1;
      }
    }
    if (pending > 0) {
      if (flushed + pending - 1 > int(kAsmMaxBx)) fail("table constructor too long");
      emit_abx(AsmOp::SET_LIST, base, flushed + pending - 1);
    }
    // Constructors fill from key 0, which always lives in the hash part.
    int array = positional > 1 ? positional - 1 : 0;
    // For `{10, 20, 30, n = 1}` array is 2 and hash is 2 (key 0 and n); with the spare node three
    // are needed, so hash_log becomes 2, which means four nodes.
    int hash = keyed + (positional > 0 ? 1 : 0);
    // The machine rebuilds a table when an insertion takes its last free
    // node, so the hash part gets one node more than the keys it will hold.
    int hash_log = 0;
    while (hash > 0 && (1 << hash_log) < hash + 1) hash_log++;
    fs->f.code[pc] = encode_abc(AsmOp::NEW_TABLE, base, table_size_code(array), hash_log);
    fs->freereg = base + 1;
    if (!direct) {
      emit_abc(AsmOp::MOVE, t, base, 0);
      fs->freereg = base;
    }
  }

  void closure(const FuncBody& fb, int t) {
    Func* parent = fs;
    AsmFunction child = function(fb, parent);
    // last_upvals_ describes the function finished last and is overwritten by the next nested one,
    // so it is read right after function() returns.
    std::vector<Upval> ups = last_upvals_;
    if (parent->f.functions.size() >= kAsmMaxBx) fail("too many functions in one function");
    parent->f.functions.push_back(std::move(child));
    emit_abx(AsmOp::CLOSURE, t, int(parent->f.functions.size()) - 1);
    // The machine reads these as the capture list of CLOSURE, one per upvalue in index order, so
    // no other instruction may come between them and CLOSURE.
    for (const Upval& u : ups)
      emit_abc(u.from_local ? AsmOp::MOVE : AsmOp::GET_UPVALUE, 0, u.index, 0);
  }

  // ---- expression lists -------------------------------------------------
  // Values of `list` into `want` fresh registers (extra values dropped,
  // missing ones nil; a call at the end fills what is missing).
  void explist(const std::vector<ExprPtr>& list, int want) {
    int base = fs->freereg;
    int n = int(list.size());
    bool filled = false;
    for (int i = 0; i < n; i++) {
      const Expr* e = list[i].get();
      if (i + 1 == n && e->is_call()) {
        // In `local a, b, c = 1, f()` the call is at i = 1, so it is asked for 3 - 1 = 2 results.
        // A call beyond the wanted count still runs, but keeps none.
        int need = want - i;
        call(e, need > 0 ? need : 0);
        filled = need > 0;
      } else {
        to_next(e);
      }
    }
    int have = fs->freereg - base;
    if (!filled && have < want) {
      load_nil(fs->freereg, want - have);
      reserve(want - have);
    }
    fs->freereg = base;
    set_free(base + want);
  }

  // ---- statements -------------------------------------------------------
  void block(const Block& b) {
    for (const auto& s : b.stats) statement(*s);
  }
  static bool ends_in_jump(const Block& b) {
    return !b.stats.empty() &&
           (b.stats.back()->kind == StatKind::Return || b.stats.back()->kind == StatKind::Break);
  }
  // A block of its own: locals end with it.
  void scoped_block(const Block& b) {
    Scope s;
    enter_scope(s, false);
    block(b);
    leave_scope(!ends_in_jump(b));
  }

  void statement(const Stat& s) {
    fs->line = s.line;
    switch (s.kind) {
      case StatKind::Call: {
        int mark = fs->freereg;
        call(s.exprs[0].get(), 0);
        fs->freereg = mark;
        break;
      }
      case StatKind::Local: {
        int base = fs->freereg;
        int n = int(s.names.size());
        // The values are compiled before the names are declared, so `local x = x` reads the outer
        // x.
        explist(s.exprs, n);
        for (int i = 0; i < n; i++) declare_local(s.names[i], base + i);
        break;
      }
      case StatKind::LocalFunction: {
        // Declared first, so that the body can call itself through it.
        int r = reserve(1);
        declare_local(s.names[0], r);
        closure(*s.fn, r);
        break;
      }
      case StatKind::Assign: assign(s); break;
      case StatKind::If: if_stat(s); break;
      case StatKind::While: while_stat(s); break;
      case StatKind::Repeat: repeat_stat(s); break;
      case StatKind::NumFor: num_for(s); break;
      case StatKind::GenFor: gen_for(s); break;
      case StatKind::Do: scoped_block(s.body); break;
      case StatKind::Return: return_stat(s); break;
      case StatKind::Break: break_stat(); break;
    }
  }

  // Target of an assignment, with its table and key already evaluated.
  struct Target {
    VarRef var{VarKind::Global, 0};
    bool indexed = false;
    int table = 0, key = 0;
  };

  // A constant operand is allowed as value for an indexed target only; the other kinds need a
  // register, and assign() provides one.
  void store(const Target& t, int value) {
    if (t.indexed) {
      emit_abc(AsmOp::SET_TABLE, t.table, t.key, value);
    } else if (t.var.kind == VarKind::Local) {
      if (t.var.index != value) emit_abc(AsmOp::MOVE, t.var.index, value, 0);
    } else if (t.var.kind == VarKind::Upval) {
      emit_abc(AsmOp::SET_UPVALUE, value, t.var.index, 0);
    } else {
      emit_abx(AsmOp::SET_GLOBAL, value, t.var.index);
    }
  }

  void assign(const Stat& s) {
    int mark = fs->freereg;
    if (s.targets.size() == 1 && s.exprs.size() == 1) {
      const Expr* target = s.targets[0].get();
      const Expr* value = s.exprs[0].get();
      if (target->kind == ExprKind::Name) {
        VarRef ref = resolve(target->text);
        if (ref.kind == VarKind::Local) {
          // Computes straight into the variable. scratch is false because the expression may still
          // read the old value: in `x = y.z + x`, putting y.z into x first would destroy it.
          to_reg(value, ref.index, false);
        } else {
          int r = to_anyreg(value);
          store({ref, false, 0, 0}, r);
        }
      } else {
        Target t;
        t.indexed = true;
        t.table = to_anyreg(target->a.get());
        t.key = to_rk(target->b.get());
        int v = to_rk(value);
        fs->line = s.line;
        store(t, v);
      }
      fs->freereg = mark;
      return;
    }
    // Several targets: evaluate every table and key, then every value, then
    // store from the last to the first.
    std::vector<int> assigned_locals;
    for (const auto& t : s.targets)
      if (t->kind == ExprKind::Name) {
        // Upvalues and globals are not collected: as a table or key they are loaded into
        // temporaries, which are copies already.
        int r = local_reg(t.get());
        if (r >= 0) assigned_locals.push_back(r);
      }
    auto shielded = [&](int reg) {
      // A table or key held in a local that this statement assigns is copied
      // first, so the store uses the value from before the statement.
      for (int r : assigned_locals)
        if (r == reg) {
          // In `t[i], i = 20, i + 1` the store to i runs first, so without this copy t would be
          // written at the new i.
          int c = reserve(1);
          emit_abc(AsmOp::MOVE, c, reg, 0);
          return c;
        }
      return reg;
    };
    std::vector<Target> targets;
    for (const auto& te : s.targets) {
      Target t;
      if (te->kind == ExprKind::Name) {
        t.var = resolve(te->text);
      } else {
        t.indexed = true;
        t.table = shielded(to_anyreg(te->a.get()));
        int k = to_rk(te->b.get());
        t.key = k < int(kAsmRkConst) ? shielded(k) : k;
      }
      targets.push_back(t);
    }
    int base = fs->freereg;
    explist(s.exprs, int(targets.size()));
    fs->line = s.line;
    for (size_t i = targets.size(); i-- > 0;) store(targets[i], base + int(i));
    fs->freereg = mark;
  }

  void if_stat(const Stat& s) {
    std::vector<int> escapes;
    for (size_t i = 0; i < s.conds.size(); i++) {
      fs->line = s.conds[i]->line;
      const Block& body = s.blocks[i];
      bool last = i + 1 == s.conds.size() && !s.else_block;
      // `if c then break end` jumps straight out of the loop.
      if (last && body.stats.size() == 1 && body.stats[0]->kind == StatKind::Break) {
        Scope* loop = break_target(false);
        if (loop) {
          cond_jump(s.conds[i].get(), true, loop->breaks);
          continue;
        }
      }
      std::vector<int> fl;
      cond_jump(s.conds[i].get(), false, fl);
      scoped_block(body);
      // This jump has to precede the target of fl, so that a failed condition lands on the next
      // branch and not on the jump. After a return or break it could not be reached and is left
      // out.
      if (!last && !ends_in_jump(body)) escapes.push_back(emit_jump());
      patch_here(fl);
    }
    if (s.else_block) scoped_block(*s.else_block);
    patch_here(escapes);
  }

  // Innermost loop; null when leaving it would need closing upvalue cells
  // (and `need_close_ok` is false) or when there is no loop.
  Scope* break_target(bool need_close_ok, bool* need_close = nullptr) {
    // The walk includes the loop's own scope, because for loops declare their variables there and
    // these can be captured too.
    bool close = false;
    Scope* sc = fs->scope;
    while (sc && !sc->is_loop) {
      close |= sc->captured;
      sc = sc->prev;
    }
    if (!sc) return nullptr;
    close |= sc->captured;
    if (need_close) *need_close = close;
    if (close && !need_close_ok) return nullptr;
    return sc;
  }

  void break_stat() {
    bool close = false;
    Scope* loop = break_target(true, &close);
    if (!loop) fail("'break' outside a loop");
    // Inner scopes use registers above the loop's, so one CLOSE from the loop's first register
    // covers them all.
    if (close) emit_abc(AsmOp::CLOSE, loop->level, 0, 0);
    loop->breaks.push_back(emit_jump());
  }

  // Condition at the bottom: one test per round.
  void while_stat(const Stat& s) {
    Scope loop;
    enter_scope(loop, true);
    bool truth;
    // A constant true condition needs neither the entry jump nor a test. With a constant false
    // one, the entry jump leads past the body, cond_jump adds nothing and control falls out of the
    // loop.
    bool always = const_truth(s.cond.get(), truth) && truth;
    int enter = always ? -1 : emit_jump();
    int top = label();
    scoped_block(s.body);
    fs->line = s.line;
    if (always) {
      patch_jump(emit_jump(), top);
    } else {
      patch_jump(enter, label());
      std::vector<int> back;
      cond_jump(s.cond.get(), true, back);
      patch_list(back, top);
    }
    leave_scope(false);
    patch_here(loop.breaks);
  }

  void repeat_stat(const Stat& s) {
    Scope loop;
    enter_scope(loop, true);
    int top = label();
    Scope body;
    // This scope stays open while the condition is compiled, so `until` can name locals of the
    // body.
    enter_scope(body, false);
    block(s.body);
    fs->line = s.cond->line;
    if (body.captured) {
      // Both ways out of the round close the round's variables.
      std::vector<int> done;
      cond_jump(s.cond.get(), true, done);
      emit_abc(AsmOp::CLOSE, body.level, 0, 0);
      patch_jump(emit_jump(), top);
      patch_here(done);
      emit_abc(AsmOp::CLOSE, body.level, 0, 0);
    } else {
      std::vector<int> back;
      cond_jump(s.cond.get(), false, back);
      patch_list(back, top);
    }
    leave_scope(false);
    leave_scope(false);
    patch_here(loop.breaks);
  }

  void num_for(const Stat& s) {
    Scope loop;
    enter_scope(loop, true);
    // base holds the counter, base + 1 the limit and base + 2 the step. The loop variable is
    // declared on the counter's register, with no copy of its own.
    int base = fs->freereg;
    for (int i = 0; i < 3; i++) {
      if (i < int(s.exprs.size())) {
        to_next(s.exprs[i].get());
      } else {
        int r = reserve(1);
        emit_abx(AsmOp::LOAD_CONST, r, num_k(1));
      }
    }
    fs->line = s.line;
    double step = 1, init, limit;
    bool const_step = s.exprs.size() < 3 || const_number(s.exprs[2].get(), step);
    // A step of 0 gives no direction for the first test below, so it takes the path for steps
    // unknown at compile time.
    if (step == 0) const_step = false;
    std::vector<int> skip;
    int to_step = -1;
    if (const_step) {
      // Skip the loop when the first value is already past the limit; FOR_STEP
      // at the bottom handles every later round.
      bool runs = const_number(s.exprs[0].get(), init) && const_number(s.exprs[1].get(), limit) &&
                  (step > 0 ? init <= limit : init >= limit);
      // When the numbers prove that there is a first round, as in `for i = 1, 10`, no test is
      // emitted.
      if (!runs) {
        if (step > 0) emit_abc(AsmOp::LT, 1, base + 1, base);
        else emit_abc(AsmOp::LT, 1, base, base + 1);
        skip.push_back(emit_jump());
      }
    } else {
      // The direction is unknown here, so FOR_STEP makes the first test as well. It adds the step
      // before testing, hence the subtraction: a start of 5 with step 2 is set to 3 and comes back
      // to 5.
      emit_abc(AsmOp::SUB, base, base, base + 2);
      to_step = emit_jump();
    }
    int top = label();
    declare_local(s.names[0], base);
    Scope body;
    enter_scope(body, false);
    block(s.body);
    // Closing from base includes the loop variable, so closures made in different rounds do not
    // share it. leave_scope(false) then adds no second CLOSE.
    if (body.captured || loop.captured) emit_abc(AsmOp::CLOSE, base, 0, 0);
    leave_scope(false);
    if (to_step >= 0) patch_jump(to_step, label());
    fs->line = s.line;
    int pc = emit(encode_asbx(AsmOp::FOR_STEP, base, 0));
    patch_sbx(pc, top);
    leave_scope(false);
    patch_here(skip);
    patch_here(loop.breaks);
  }

  void gen_for(const Stat& s) {
    Scope loop;
    enter_scope(loop, true);
    int base = fs->freereg;
    // The third value lands in base + 2, which is also the register of the first loop variable, so
    // it is what the iterator sees there on its first call.
    explist(s.exprs, 3);
    int nvars = int(s.names.size());
    if (nvars > 200) fail("too many loop variables");
    // FOR_IN_STEP calls the iterator in the three registers after the variables.
    need_registers(base + nvars + 5);
    // With base 4 and two variables, the variables are 6 and 7 and the iterator call uses 8 to 10.
    // That is 11 registers, the 4 + 2 + 5 asked for above; only the variables are reserved for the
    // body.
    set_free(base + 2 + nvars);
    fs->line = s.line;
    int prep = emit(encode_asbx(AsmOp::FOR_IN_PREP, base, 0));
    int top = label();
    for (int i = 0; i < nvars; i++) declare_local(s.names[i], base + 2 + i);
    Scope body;
    enter_scope(body, false);
    block(s.body);
    if (body.captured || loop.captured) emit_abc(AsmOp::CLOSE, base + 2, 0, 0);
    leave_scope(false);
    patch_sbx(prep, label());
    fs->line = s.line;
    // The jump must stay directly behind: it leads back to the body while the iterator delivers
    // values and is skipped when it ends.
    emit_abc(AsmOp::FOR_IN_STEP, base, 0, nvars - 1);
    patch_jump(emit_jump(), top);
    leave_scope(false);
    patch_here(loop.breaks);
  }

  void return_stat(const Stat& s) {
    int mark = fs->freereg;
    size_t n = s.exprs.size();
    if (n == 0) {
      // The second operand is the number of values plus one: 1 returns nothing, 2 returns one
      // value, and 0 returns everything up to the top.
      emit_abc(AsmOp::RETURN, 0, 1, 0);
    } else if (n == 1 && s.exprs[0]->is_call()) {
      call(s.exprs[0].get(), -1, true);
    } else if (n == 1) {
      int r = to_anyreg(s.exprs[0].get());
      fs->line = s.line;
      emit_abc(AsmOp::RETURN, r, 2, 0);
    } else {
      int base = fs->freereg;
      bool open = false;
      for (size_t i = 0; i < n; i++) {
        if (i + 1 == n && s.exprs[i]->is_call()) {
          call(s.exprs[i].get(), -1);
          open = true;
        } else {
          to_next(s.exprs[i].get());
        }
      }
      fs->line = s.line;
      emit_abc(AsmOp::RETURN, base, open ? 0 : int(n) + 1, 0);
    }
    fs->freereg = mark;
  }

  // ---- functions --------------------------------------------------------
  std::vector<Upval> last_upvals_;

  AsmFunction function(const FuncBody& fb, Func* parent) {
    Func f;
    f.parent = parent;
    f.line = fb.line;
    Func* saved = fs;
    // From here on the methods emit into the new function. fs is put back at the end, so closure()
    // can go on with the parent.
    fs = &f;
    f.f.line_defined = fb.line;
    Scope top;
    enter_scope(top, false);
    if (fb.params.size() + (fb.is_vararg ? 1 : 0) > 200) fail("too many parameters");
    // Parameters take registers from 0 up in their order. The local for extra arguments comes
    // right after them and is not counted in num_params.
    for (const auto& p : fb.params) declare_local(p, reserve(1));
    if (fb.is_vararg) declare_local(fb.vararg_name, reserve(1));
    f.f.num_params = uint8_t(fb.params.size());
    f.f.is_vararg = fb.is_vararg ? 1 : 0;
    block(fb.body);
    fs->line = fb.end_line > 0 ? fb.end_line : fs->line;
    // Emitted even when the body ends in a return, because jumps patched to the end of the body
    // need an instruction to land on.
    emit_abc(AsmOp::RETURN, 0, 1, 0);
    leave_scope(false);
    f.f.max_stack = uint8_t(f.maxstack < 2 ? 2 : f.maxstack);
    f.f.num_upvalues = uint8_t(f.upvals.size());
    for (const Upval& u : f.upvals) f.f.upvalue_names.push_back(u.name);
    last_upvals_ = f.upvals;
    fs = saved;
    return std::move(f.f);
  }
};

}  // namespace

AsmFunction tlc_generate(const FuncBody& main, const std::string& source_name) {
  return Gen().main(main, source_name);
}
