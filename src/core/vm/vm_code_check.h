// The load-time code check: a symbolic pass over a function's instructions
// that rejects anything able to reach outside the function's registers,
// constants, nested functions, upvalues or code. The same pass, run up to an
// instruction, tells which instruction last wrote a register.
#pragma once

struct VmProto;

// The deepest nesting of function records that the loader accepts (the
// compiler's own nesting limit; it also bounds the loader's recursion).
constexpr int VM_MAX_FUNCTION_NESTING = 200;

// True when the function may run: its own records only (nested functions are
// checked when they are loaded).
bool vm_code_check(const VmProto* p);

// Gives the arithmetic instructions of a function that passed vm_code_check
// their load-time forms (see vm_opcodes.h).
void vm_code_specialize(VmProto* p);

// The last instruction before lastpc that wrote register reg, -1 when none.
// The function must have passed vm_code_check.
int vm_code_last_writer(const VmProto* p, int lastpc, int reg);

// The name of register reg while instruction pc runs: an active local
// ("local"), or what last wrote it: a global ("global"), a constant key
// ("field", "method"). NULL when there is none; *namewhat gets the kind.
const char* vm_code_register_name(const VmProto* p, int pc, int reg, const char** namewhat);
