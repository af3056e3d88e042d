// Syntax tree of the test language, built by the parser, read by the code generator.
#pragma once

#include <memory>
#include <string>
#include <vector>

enum class BinOp {
  Add, Sub, Mul, Div, IntDiv, Mod, Pow, Shl, Shr, BitOr, BitAnd, BitXor, Concat,
  Eq, Ne, Lt, Le, Gt, Ge, And, Or,
};
enum class UnOp { Neg, Not, BitNot };

enum class ExprKind {
  Nil, True, False, Number, String,
  Function,    // fn
  Name,        // text
  Index,       // a[b]
  Call,        // a(args)
  MethodCall,  // a:text(args)
  Binary,      // a op b
  Unary,       // op a
  Table,       // fields
  Paren,       // (a): one value
};

struct Expr;
struct FuncBody;
using ExprPtr = std::unique_ptr<Expr>;

struct TableField {
  ExprPtr key;  // null for a positional item
  ExprPtr value;
};

struct Expr {
  ExprKind kind;
  int line;
  double number = 0;
  std::string text;
  BinOp bin = BinOp::Add;
  UnOp un = UnOp::Neg;
  ExprPtr a, b;
  std::vector<ExprPtr> args;
  std::vector<TableField> fields;
  std::unique_ptr<FuncBody> fn;
  int depth = 1;  // height of this subtree (operands and prefixes)

  Expr(ExprKind k, int l) : kind(k), line(l) {}
  bool is_call() const { return kind == ExprKind::Call || kind == ExprKind::MethodCall; }
};

struct Stat;
using StatPtr = std::unique_ptr<Stat>;

struct Block {
  std::vector<StatPtr> stats;
  int end_line = 0;
};

struct FuncBody {
  std::vector<std::string> params;  // "self" first for methods
  bool is_vararg = false;
  std::string vararg_name = "arg";  // local that holds the extra arguments
  Block body;
  int line = 0;
  int end_line = 0;
};

enum class StatKind {
  Call,           // exprs[0] is the call
  Local,          // names = exprs
  Assign,         // targets = exprs
  LocalFunction,  // names[0], fn
  If,             // conds[i] / blocks[i], else_block
  While,          // cond, body
  Repeat,         // body, cond
  NumFor,         // names[0] = exprs[0], exprs[1], exprs[2] (optional) do body
  GenFor,         // names in exprs do body
  Do,             // body
  Return,         // exprs
  Break,
};

struct Stat {
  StatKind kind;
  int line;
  std::vector<std::string> names;
  std::vector<ExprPtr> targets;
  std::vector<ExprPtr> exprs;
  std::vector<ExprPtr> conds;
  std::vector<Block> blocks;
  std::unique_ptr<Block> else_block;
  ExprPtr cond;
  Block body;
  std::unique_ptr<FuncBody> fn;

  Stat(StatKind k, int l) : kind(k), line(l) {}
};
