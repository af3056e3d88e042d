// The name a plug-in was handed in place of the caller's: while an image
// plug-in opens a linked file under a rewritten name, the file layer's
// plug-in slots open the caller's name instead.
#pragma once

// The caller's name while a rewritten one is being served, else NULL.
const char* plugin_served_name();

// Serves name for the guard's lifetime (nesting restores the outer one).
class ServedNameGuard {
 public:
  explicit ServedNameGuard(const char* name);
  ~ServedNameGuard();
  ServedNameGuard(const ServedNameGuard&) = delete;
  ServedNameGuard& operator=(const ServedNameGuard&) = delete;

 private:
  const char* outer_;
};
