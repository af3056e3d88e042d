// A per-user store of typed values under key paths, where the other platform
// keeps its registry. It is one text file in the player's configuration
// folder; every change rewrites it through a temporary file and a rename
// while an exclusive lock is held, so no reader ever sees half a file and
// two players never lose each other's writes. Key paths are data only: they
// never become file names. Levels are separated by '\'; key paths and value
// names compare without regard to case. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum : int { REGVAL_STRING = 1, REGVAL_NUMBER = 2, REGVAL_BINARY = 3 };

struct RegistryValue {
  int type = REGVAL_STRING;
  std::string bytes;    // REGVAL_STRING and REGVAL_BINARY
  uint32_t number = 0;  // REGVAL_NUMBER
};

struct RegistryEntry {
  int root;
  std::string key;   // "" is the root itself
  bool is_value;     // false: the line records that the key exists
  std::string name;  // the value's name
  RegistryValue value;
};

struct RegistryStore {
  std::vector<RegistryEntry> entries;
};

// ---- The store's text form ----
// False for a text that is not a store (the whole text is refused, so that a
// damaged file is never rewritten without its unreadable part).
bool registry_store_parse(const std::string& text, RegistryStore* out);
std::string registry_store_format(const RegistryStore& store);
bool registry_key_exists(const RegistryStore& store, int root, const std::string& key);
const RegistryValue* registry_find_value(const RegistryStore& store, int root, const std::string& key,
                                         const std::string& name);
// Adds the key and every level above it.
void registry_add_key(RegistryStore* store, int root, const std::string& key);
void registry_set_value(RegistryStore* store, int root, const std::string& key, const std::string& name,
                        const RegistryValue& value);

// ---- The user's store file ----
// Roots 0-4 as scripts number them; any other root counts as 4.
// 1 when the key exists; 0 when it does not or the store cannot be read.
int registry_open_key(int root, const std::string& key);
// 1 with the value; 0 when it is missing or the store cannot be read.
int registry_read_value(int root, const std::string& key, const std::string& name, RegistryValue* out);
// Creates the key (with its levels) and sets the value; 0 when the store
// cannot be read, is damaged, or cannot be written.
int registry_write_value(int root, const std::string& key, const std::string& name, const RegistryValue& value);
// Only the key (with its levels).
int registry_create_key(int root, const std::string& key);
// The store file used (tests): the player's configuration folder + "/registry".
std::string registry_store_path();
