// The 21 built-in script libraries in the fixed order start-up opens them,
// and their shutdown functions in the fixed order shutdown calls them.
#pragma once

#include "base/error_codes.h"

struct VmState;

struct LibraryEntry {
  const char* name;
  // Called with the globals table pushed; registers commands, constants and
  // object lists. Non-zero stops start-up.
  ErrorCode (*open)(VmState* vm);
};
// Ends at an entry without name.
extern const LibraryEntry kLibraryTable[];
// Replaces the open function of a library (tests; libraries not built yet).
void library_table_override(const char* name, ErrorCode (*open)(VmState* vm));
ErrorCode (*library_open_function(int index))(VmState*);

// Library shutdown, in exactly this order (NULL steps do nothing yet).
using LibraryFree = void (*)(VmState* vm);
extern const LibraryFree kLibraryShutdown[];
extern const int kLibraryShutdownCount;
