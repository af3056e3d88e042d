#include "tlc_parser.h"

#include <algorithm>

#include "tlc_lexer.h"

namespace {

// Left and right binding power of each binary operator; right < left makes
// the operator right-associative.
struct Priority {
  int left, right;
};
constexpr int kUnaryPriority = 12;
constexpr int kMaxNesting = 200;

class Parser {
 public:
  explicit Parser(std::string_view src) : lex_(src) {
    tok_ = lex_.next();
    ahead_ = lex_.next();
  }

  std::unique_ptr<FuncBody> main() {
    auto fn = std::make_unique<FuncBody>();
    fn->line = 0;
    fn->body = block();
    if (tok_.kind != Tok::Eof) fail_near("'<end of file>' expected");
    fn->end_line = tok_.line;
    fn->body.end_line = tok_.line;
    return fn;
  }

 private:
  void advance() {
    tok_ = std::move(ahead_);
    ahead_ = tok_.kind == Tok::Eof ? Token{Tok::Eof, tok_.line, 0, {}} : lex_.next();
  }
  bool accept(Tok k) {
    if (tok_.kind != k) return false;
    advance();
    return true;
  }
  std::string near_text() const {
    switch (tok_.kind) {
      case Tok::Eof: return "at end of file";
      case Tok::Name: return "near '" + tok_.text + "'";
      case Tok::String: return "near string \"" + tok_.text.substr(0, 20) + "\"";
      case Tok::Number: return "near a number";
      default: return "near " + tok_name(tok_.kind);
    }
  }
  [[noreturn]] void fail_near(const std::string& msg) { throw TlcFail{tok_.line, msg + " " + near_text()}; }
  void expect(Tok k) {
    if (!accept(k)) fail_near(tok_name(k) + " expected");
  }
  // Closing word of a construct opened on another line: name the opener.
  void expect_match(Tok what, Tok who, int line) {
    if (accept(what)) return;
    if (line == tok_.line) fail_near(tok_name(what) + " expected");
    fail_near(tok_name(what) + " expected (to close " + tok_name(who) + " at line " + std::to_string(line) + ")");
  }
  std::string name() {
    if (tok_.kind != Tok::Name) fail_near("name expected");
    std::string n = tok_.text;
    advance();
    return n;
  }

  static bool block_ends(Tok k) {
    return k == Tok::Eof || k == Tok::End || k == Tok::Else || k == Tok::Elseif || k == Tok::Until;
  }

  Block block() {
    Block b;
    while (!block_ends(tok_.kind)) {
      if (accept(Tok::Semi)) continue;
      bool last = tok_.kind == Tok::Return || tok_.kind == Tok::Break;
      b.stats.push_back(statement());
      if (last) {
        accept(Tok::Semi);
        if (!block_ends(tok_.kind)) fail_near(std::string("'end' expected after '") +
                                              (b.stats.back()->kind == StatKind::Return ? "return" : "break") + "'");
        break;
      }
    }
    b.end_line = tok_.line;
    return b;
  }

  // Height of a node: the longest path the code generator walks below it,
  // through operands, table fields and function bodies. A tree higher than
  // the limit would exhaust the generator's stack, which recurses along it.
  void deepen(Expr& e) {
    int d = 0;
    if (e.a) d = std::max(d, e.a->depth);
    if (e.b) d = std::max(d, e.b->depth);
    for (const auto& arg : e.args) d = std::max(d, arg->depth);
    for (const auto& f : e.fields) {
      if (f.key) d = std::max(d, f.key->depth);
      d = std::max(d, f.value->depth);
    }
    e.depth = std::max(e.depth, d + 1);
    note_height(e.depth, e.line);
  }
  void note_height(int height, int line) {
    height += block_depth_;
    if (height > kMaxNesting) throw TlcFail{line, "expressions or blocks nested too deeply"};
    body_height_ = std::max(body_height_, height);
  }

  // Bounds the recursion of the parser and of the code generator after it.
  struct Nesting {
    Parser* p;
    explicit Nesting(Parser* parser) : p(parser) {
      if (++p->depth_ > kMaxNesting) p->fail_near("expressions or blocks nested too deeply");
    }
    ~Nesting() { p->depth_--; }
  };

  StatPtr statement() {
    Nesting guard(this);
    block_depth_++;
    StatPtr s = statement_body();
    block_depth_--;
    return s;
  }

  StatPtr statement_body() {
    int line = tok_.line;
    switch (tok_.kind) {
      case Tok::If: return if_stat(line);
      case Tok::While: {
        advance();
        auto s = std::make_unique<Stat>(StatKind::While, line);
        s->cond = expr();
        expect(Tok::Do);
        s->body = block();
        expect_match(Tok::End, Tok::While, line);
        return s;
      }
      case Tok::Do: {
        advance();
        auto s = std::make_unique<Stat>(StatKind::Do, line);
        s->body = block();
        expect_match(Tok::End, Tok::Do, line);
        return s;
      }
      case Tok::For: return for_stat(line);
      case Tok::Repeat: {
        advance();
        auto s = std::make_unique<Stat>(StatKind::Repeat, line);
        s->body = block();
        expect_match(Tok::Until, Tok::Repeat, line);
        s->cond = expr();
        return s;
      }
      case Tok::Function: return function_stat(line);
      case Tok::Local: {
        advance();
        if (accept(Tok::Function)) {
          auto s = std::make_unique<Stat>(StatKind::LocalFunction, line);
          s->names.push_back(name());
          s->fn = body(false, line);
          return s;
        }
        auto s = std::make_unique<Stat>(StatKind::Local, line);
        do s->names.push_back(name());
        while (accept(Tok::Comma));
        if (accept(Tok::Assign)) s->exprs = expr_list();
        return s;
      }
      case Tok::Return: {
        advance();
        auto s = std::make_unique<Stat>(StatKind::Return, line);
        if (!block_ends(tok_.kind) && tok_.kind != Tok::Semi) s->exprs = expr_list();
        return s;
      }
      case Tok::Break:
        advance();
        return std::make_unique<Stat>(StatKind::Break, line);
      default: return expr_stat(line);
    }
  }

  StatPtr if_stat(int line) {
    auto s = std::make_unique<Stat>(StatKind::If, line);
    advance();
    s->conds.push_back(expr());
    expect(Tok::Then);
    s->blocks.push_back(block());
    while (tok_.kind == Tok::Elseif) {
      advance();
      s->conds.push_back(expr());
      expect(Tok::Then);
      s->blocks.push_back(block());
    }
    if (accept(Tok::Else)) s->else_block = std::make_unique<Block>(block());
    expect_match(Tok::End, Tok::If, line);
    return s;
  }

  StatPtr for_stat(int line) {
    advance();
    std::string first = name();
    if (accept(Tok::Assign)) {
      auto s = std::make_unique<Stat>(StatKind::NumFor, line);
      s->names.push_back(first);
      s->exprs.push_back(expr());
      expect(Tok::Comma);
      s->exprs.push_back(expr());
      if (accept(Tok::Comma)) s->exprs.push_back(expr());
      expect(Tok::Do);
      s->body = block();
      expect_match(Tok::End, Tok::For, line);
      return s;
    }
    if (tok_.kind != Tok::Comma && tok_.kind != Tok::In) fail_near("'=' or 'in' expected");
    auto s = std::make_unique<Stat>(StatKind::GenFor, line);
    s->names.push_back(first);
    while (accept(Tok::Comma)) s->names.push_back(name());
    expect(Tok::In);
    s->exprs = expr_list();
    expect(Tok::Do);
    s->body = block();
    expect_match(Tok::End, Tok::For, line);
    return s;
  }

  // function a.b.c:m(...) end  ->  a.b.c.m = function(self, ...) end
  StatPtr function_stat(int line) {
    advance();
    auto target = std::make_unique<Expr>(ExprKind::Name, tok_.line);
    target->text = name();
    bool method = false;
    while (tok_.kind == Tok::Dot || tok_.kind == Tok::Colon) {
      method = tok_.kind == Tok::Colon;
      advance();
      auto key = std::make_unique<Expr>(ExprKind::String, tok_.line);
      key->text = name();
      auto idx = std::make_unique<Expr>(ExprKind::Index, key->line);
      idx->a = std::move(target);
      idx->b = std::move(key);
      deepen(*idx);
      target = std::move(idx);
      if (method) break;
    }
    auto s = std::make_unique<Stat>(StatKind::Assign, line);
    auto fn = std::make_unique<Expr>(ExprKind::Function, line);
    fn->fn = body(method, line, &fn->depth);
    s->targets.push_back(std::move(target));
    s->exprs.push_back(std::move(fn));
    return s;
  }

  StatPtr expr_stat(int line) {
    ExprPtr e = suffixed();
    if (tok_.kind == Tok::Assign || tok_.kind == Tok::Comma) {
      auto s = std::make_unique<Stat>(StatKind::Assign, line);
      s->targets.push_back(std::move(e));
      while (accept(Tok::Comma)) s->targets.push_back(suffixed());
      for (auto& t : s->targets)
        if (t->kind != ExprKind::Name && t->kind != ExprKind::Index)
          throw TlcFail{t->line, "cannot assign to this expression"};
      expect(Tok::Assign);
      s->exprs = expr_list();
      return s;
    }
    if (!e->is_call()) throw TlcFail{e->line, "syntax error: a statement must be a call or an assignment"};
    auto s = std::make_unique<Stat>(StatKind::Call, line);
    s->exprs.push_back(std::move(e));
    return s;
  }

  // Parses a function body; `height` gets the height of what it holds.
  std::unique_ptr<FuncBody> body(bool method, int line, int* height = nullptr) {
    int saved_height = body_height_, saved_depth = block_depth_;
    body_height_ = 0;
    block_depth_ = 0;
    auto fn = body_inner(method, line);
    if (height) *height = body_height_ + 1;
    int own = body_height_ + 1;
    body_height_ = saved_height;
    block_depth_ = saved_depth;
    note_height(own, line);
    return fn;
  }

  std::unique_ptr<FuncBody> body_inner(bool method, int line) {
    auto fn = std::make_unique<FuncBody>();
    fn->line = line;
    if (method) fn->params.push_back("self");
    expect(Tok::LParen);
    if (tok_.kind != Tok::RParen) {
      do {
        if (accept(Tok::Dots)) {
          fn->is_vararg = true;
          if (tok_.kind == Tok::Name) fn->vararg_name = name();
          break;
        }
        fn->params.push_back(name());
      } while (accept(Tok::Comma));
    }
    expect(Tok::RParen);
    fn->body = block();
    fn->end_line = tok_.line;
    expect_match(Tok::End, Tok::Function, line);
    return fn;
  }

  std::vector<ExprPtr> expr_list() {
    std::vector<ExprPtr> list;
    list.push_back(expr());
    while (accept(Tok::Comma)) list.push_back(expr());
    return list;
  }

  ExprPtr primary() {
    int line = tok_.line;
    if (tok_.kind == Tok::Name) {
      auto e = std::make_unique<Expr>(ExprKind::Name, line);
      e->text = name();
      return e;
    }
    if (accept(Tok::LParen)) {
      auto e = std::make_unique<Expr>(ExprKind::Paren, line);
      e->a = expr();
      expect_match(Tok::RParen, Tok::LParen, line);
      deepen(*e);
      return e;
    }
    if (tok_.kind == Tok::Dots) fail_near("the extra arguments are a table: name it after '...' (default 'arg')");
    fail_near("unexpected symbol");
  }

  ExprPtr suffixed() {
    ExprPtr e = primary();
    for (;;) {
      int line = tok_.line;
      switch (tok_.kind) {
        case Tok::Dot: {
          advance();
          auto key = std::make_unique<Expr>(ExprKind::String, tok_.line);
          key->text = name();
          auto idx = std::make_unique<Expr>(ExprKind::Index, line);
          idx->a = std::move(e);
          idx->b = std::move(key);
          deepen(*idx);
          e = std::move(idx);
          break;
        }
        case Tok::LBracket: {
          advance();
          auto idx = std::make_unique<Expr>(ExprKind::Index, line);
          idx->a = std::move(e);
          idx->b = expr();
          expect(Tok::RBracket);
          deepen(*idx);
          e = std::move(idx);
          break;
        }
        case Tok::Colon: {
          advance();
          auto call = std::make_unique<Expr>(ExprKind::MethodCall, line);
          call->text = name();
          call->a = std::move(e);
          call->args = call_args();
          deepen(*call);
          e = std::move(call);
          break;
        }
        case Tok::LParen:
        case Tok::String:
        case Tok::LBrace: {
          auto call = std::make_unique<Expr>(ExprKind::Call, line);
          call->a = std::move(e);
          call->args = call_args();
          deepen(*call);
          e = std::move(call);
          break;
        }
        default: return e;
      }
    }
  }

  std::vector<ExprPtr> call_args() {
    std::vector<ExprPtr> args;
    int line = tok_.line;
    if (tok_.kind == Tok::String) {
      auto s = std::make_unique<Expr>(ExprKind::String, line);
      s->text = tok_.text;
      advance();
      args.push_back(std::move(s));
    } else if (tok_.kind == Tok::LBrace) {
      args.push_back(table());
    } else {
      expect(Tok::LParen);
      if (tok_.kind != Tok::RParen) args = expr_list();
      expect_match(Tok::RParen, Tok::LParen, line);
    }
    return args;
  }

  ExprPtr table() {
    int line = tok_.line;
    expect(Tok::LBrace);
    auto t = std::make_unique<Expr>(ExprKind::Table, line);
    while (tok_.kind != Tok::RBrace) {
      TableField f;
      if (tok_.kind == Tok::Name && ahead_.kind == Tok::Assign) {
        f.key = std::make_unique<Expr>(ExprKind::String, tok_.line);
        f.key->text = name();
        advance();
        f.value = expr();
      } else if (accept(Tok::LBracket)) {
        f.key = expr();
        expect(Tok::RBracket);
        expect(Tok::Assign);
        f.value = expr();
      } else {
        f.value = expr();
      }
      t->fields.push_back(std::move(f));
      if (!accept(Tok::Comma) && !accept(Tok::Semi)) break;
    }
    expect_match(Tok::RBrace, Tok::LBrace, line);
    deepen(*t);
    return t;
  }

  ExprPtr simple() {
    int line = tok_.line;
    ExprPtr e;
    switch (tok_.kind) {
      case Tok::Number:
        e = std::make_unique<Expr>(ExprKind::Number, line);
        e->number = tok_.number;
        break;
      case Tok::String:
        e = std::make_unique<Expr>(ExprKind::String, line);
        e->text = tok_.text;
        break;
      case Tok::Nil: e = std::make_unique<Expr>(ExprKind::Nil, line); break;
      case Tok::True: e = std::make_unique<Expr>(ExprKind::True, line); break;
      case Tok::False: e = std::make_unique<Expr>(ExprKind::False, line); break;
      case Tok::LBrace: return table();
      case Tok::Function: {
        advance();
        e = std::make_unique<Expr>(ExprKind::Function, line);
        e->fn = body(false, line, &e->depth);
        return e;
      }
      default: return suffixed();
    }
    advance();
    return e;
  }

  static bool binary_op(Tok k, BinOp& op, Priority& p) {
    switch (k) {
      case Tok::Or: op = BinOp::Or, p = {1, 1}; return true;
      case Tok::And: op = BinOp::And, p = {2, 2}; return true;
      case Tok::Lt: op = BinOp::Lt, p = {3, 3}; return true;
      case Tok::Le: op = BinOp::Le, p = {3, 3}; return true;
      case Tok::Gt: op = BinOp::Gt, p = {3, 3}; return true;
      case Tok::Ge: op = BinOp::Ge, p = {3, 3}; return true;
      case Tok::Eq: op = BinOp::Eq, p = {3, 3}; return true;
      case Tok::Ne: op = BinOp::Ne, p = {3, 3}; return true;
      case Tok::Pipe: op = BinOp::BitOr, p = {4, 4}; return true;
      case Tok::Tilde: op = BinOp::BitXor, p = {5, 5}; return true;
      case Tok::Amp: op = BinOp::BitAnd, p = {6, 6}; return true;
      case Tok::Shl: op = BinOp::Shl, p = {7, 7}; return true;
      case Tok::Shr: op = BinOp::Shr, p = {7, 7}; return true;
      case Tok::DotDot: op = BinOp::Concat, p = {9, 8}; return true;
      case Tok::Plus: op = BinOp::Add, p = {10, 10}; return true;
      case Tok::Minus: op = BinOp::Sub, p = {10, 10}; return true;
      case Tok::Star: op = BinOp::Mul, p = {11, 11}; return true;
      case Tok::Slash: op = BinOp::Div, p = {11, 11}; return true;
      case Tok::SlashSlash: op = BinOp::IntDiv, p = {11, 11}; return true;
      case Tok::Percent: op = BinOp::Mod, p = {11, 11}; return true;
      case Tok::Caret: op = BinOp::Pow, p = {14, 13}; return true;
      default: return false;
    }
  }

  // Operators binding tighter than `limit` are taken into this operand.
  ExprPtr subexpr(int limit) {
    Nesting guard(this);
    ExprPtr e;
    UnOp uop;
    bool unary = true;
    switch (tok_.kind) {
      case Tok::Not: uop = UnOp::Not; break;
      case Tok::Minus: uop = UnOp::Neg; break;
      case Tok::Tilde: uop = UnOp::BitNot; break;
      default: unary = false; break;
    }
    if (unary) {
      int line = tok_.line;
      advance();
      e = std::make_unique<Expr>(ExprKind::Unary, line);
      e->un = uop;
      e->a = subexpr(kUnaryPriority);
      deepen(*e);
    } else {
      e = simple();
    }
    BinOp op;
    Priority p;
    while (binary_op(tok_.kind, op, p) && p.left > limit) {
      int line = tok_.line;
      advance();
      auto bin = std::make_unique<Expr>(ExprKind::Binary, line);
      bin->bin = op;
      bin->a = std::move(e);
      bin->b = subexpr(p.right);
      deepen(*bin);
      e = std::move(bin);
    }
    return e;
  }

  ExprPtr expr() { return subexpr(0); }

  Lexer lex_;
  Token tok_, ahead_;
  int depth_ = 0;        // recursion of the parser
  int block_depth_ = 0;  // statement nesting inside the current function
  int body_height_ = 0;  // highest path seen in the current function
};

}  // namespace

std::unique_ptr<FuncBody> tlc_parse(std::string_view source) { return Parser(source).main(); }
