// Where the window system's server listens, from the session's variables,
// so that a requester can tell a dead display from a cancelled dialog (the
// dialog helper exits as if cancelled when it cannot reach its display).
#pragma once

#include <string>

struct DisplayAddress {
  enum Kind { Local, Tcp } kind = Local;
  std::string path;  // Local: the socket file (X11 also listens on its abstract twin)
  std::string host;  // Tcp
  int port = 0;
};

// DISPLAY ("[protocol/][host]:number[.screen]"): a local socket for no host
// or "unix", else a TCP port 6000 + number. False when it is no such text.
bool x11_display_address(const std::string& display, DisplayAddress* out);
// WAYLAND_DISPLAY: an absolute path, or a name in XDG_RUNTIME_DIR. False when
// empty or when a name has no runtime folder.
bool wayland_display_address(const std::string& name, const std::string& runtime_dir, DisplayAddress* out);
