// The registered script libraries in registration order (the built-in ones
// in start-up order, then plug-in libraries), used to find the spelling under
// which a command was registered.
#pragma once

#include "core/auxlib/auxlib.h"

struct LibraryRegistryNode {
  LibraryRegistryNode* next;
  const CommandTable* commands;
  char name[64];  // at most 63 characters kept
};

ErrorCode register_library(const CommandTable* commands, const char* name);
// The registered spelling of a command, compared without regard to case;
// NULL when no registered table holds it.
const char* command_canonical_name(const char* name);
const LibraryRegistryNode* library_registry_first();
void library_registry_free();
