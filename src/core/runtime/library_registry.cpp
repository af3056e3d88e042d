/*
 * Chains the command tables in registration order and searches them for a command's registered
 * spelling. Nodes refer to the tables without copying them, so a table must stay valid while it is
 * registered.
 */
#include "core/runtime/library_registry.h"

#include <cstring>

#include "base/mem.h"
#include "base/text_encoding.h"

namespace {
LibraryRegistryNode* g_libraries = nullptr;
}

ErrorCode register_library(const CommandTable* commands, const char* name) {
  auto* node = static_cast<LibraryRegistryNode*>(mem_alloc(sizeof(LibraryRegistryNode), 1));
  if (!node) return ERR_MEM;
  node->commands = commands;
  if (name) {
    // Leaves room for the terminator: a name of 70 characters keeps its first 63.
    std::strncpy(node->name, name, sizeof node->name - 1);
    node->name[sizeof node->name - 1] = 0;
  }
  LibraryRegistryNode** tail = &g_libraries;
  while (*tail) tail = &(*tail)->next;
  *tail = node;
  return ERR_NONE;
}

const char* command_canonical_name(const char* name) {
  if (!name) return nullptr;
  // A table ends at the entry whose name is NULL. When two tables hold the same command, the one
  // registered first decides the spelling.
  for (const LibraryRegistryNode* n = g_libraries; n; n = n->next)
    for (const CommandTable* c = n->commands; c && c->name; ++c)
      if (text_compare_nocase(c->name, name) == 0) return c->name;
  return nullptr;
}

const LibraryRegistryNode* library_registry_first() { return g_libraries; }

void library_registry_free() {
  while (g_libraries) {
    LibraryRegistryNode* next = g_libraries->next;
    mem_free(g_libraries);
    g_libraries = next;
  }
}
