/*
 * Turns an X11 or Wayland display name into the address to connect to: a local socket path or, for
 * X11 only, a TCP host and port. Both functions write *out only when they return true.
 */
#include "platform/requester/display_address.h"

#include <cstdlib>

bool x11_display_address(const std::string& display, DisplayAddress* out)
{
  if (!display.empty() && display[0] == '/') {
    *out = {DisplayAddress::Local, display, "", 0};
    return true;
  }
  // The last colon counts, since an IPv6 host holds colons itself: "[::1]:0.0" splits into "[::1]"
  // and "0.0".
  size_t colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  std::string host = display.substr(0, colon), rest = display.substr(colon + 1);
  std::string protocol;
  size_t slash = host.find('/');
  if (slash != std::string::npos) {
    protocol = host.substr(0, slash);
    host = host.substr(slash + 1);
  }
  if (!host.empty() && host.back() == ':') return false;  // DECnet
  size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') digits++;
  // At most five digits keep atoi within an int; a screen number after '.' is ignored.
  if (digits == 0 || digits > 5 || (digits < rest.size() && rest[digits] != '.')) return false;
  int number = std::atoi(rest.substr(0, digits).c_str());
  bool local = protocol == "unix" || host.empty() || host == "unix";
  if (local) {
    *out = {DisplayAddress::Local, "/tmp/.X11-unix/X" + std::to_string(number), "", 0};
    return true;
  }
  // 6000 + 59535 is 65535, the highest port.
  if (number > 59535) return false;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  *out = {DisplayAddress::Tcp, "", host, 6000 + number};
  return true;
}

bool wayland_display_address(const std::string& name, const std::string& runtime_dir, DisplayAddress* out)
{
  if (name.empty()) return false;
  if (name[0] == '/') {
    *out = {DisplayAddress::Local, name, "", 0};
    return true;
  }
  // A relative name such as "wayland-0" needs the runtime directory in front of it.
  if (runtime_dir.empty()) return false;
  *out = {DisplayAddress::Local, runtime_dir + "/" + name, "", 0};
  return true;
}
