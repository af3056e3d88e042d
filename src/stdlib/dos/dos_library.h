// The "dos" script library: files, directories, programs and the
// environment, serialised tables and functions, Base64 and MD5.
#pragma once

#include "base/error_codes.h"

struct VmState;
struct CommandTable;
struct ConstantTable;

extern const CommandTable kDosCommands[];
extern const ConstantTable kDosConstants[];

// Called with the globals table on the top: the two userdata metatables,
// the commands, the library name, the constants and the object lists.
ErrorCode dos_library_open(VmState* s);
// Library close: every file and directory object, the temporary files, the
// virtual files and the programs started by Run.
void dos_free_all(VmState* s);
