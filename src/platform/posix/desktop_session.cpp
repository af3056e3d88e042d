#include "platform/posix/desktop_session.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/process.h"
#include "platform/requester/display_address.h"

namespace {

constexpr int kConnectMs = 1000;

std::string env_text(const char* name)
{
  const char* v = std::getenv(name);
  return v ? v : "";
}

bool connect_local(const std::string& path, bool abstract)
{
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  size_t skip = abstract ? 1 : 0;
  if (path.size() + skip >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path + skip, path.data(), path.size());
  socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + skip + path.size() + (abstract ? 0 : 1));
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  // A server whose queue of connections is full is there all the same (and
  // a blocking connect would wait for it).
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 || errno == EAGAIN;
  close(fd);
  return ok;
}

// A connection within the time limit to any address of the host.
bool connect_tcp(const std::string& host, int port)
{
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool ok = false;
  for (addrinfo* a = found; a && !ok; a = a->ai_next) {
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      ok = true;
    } else if (errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int err = 0;
      socklen_t len = sizeof err;
      ok = poll(&p, 1, kConnectMs) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
    }
    close(fd);
  }
  freeaddrinfo(found);
  return ok;
}

bool reachable(const DisplayAddress& a, bool x11)
{
  if (a.kind == DisplayAddress::Tcp) return connect_tcp(a.host, a.port);
  return (x11 && connect_local(a.path, true)) || connect_local(a.path, false);
}

bool executable(const std::string& path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

int session_displays(std::string* why)
{
  std::string x = env_text("DISPLAY"), wayland = env_text("WAYLAND_DISPLAY");
  if (x.empty() && wayland.empty()) {
    *why = "no DISPLAY or WAYLAND_DISPLAY";
    return 0;
  }
  int found = 0;
  DisplayAddress a;
  if (!x.empty() && x11_display_address(x, &a) && reachable(a, true)) found |= SESSION_X11;
  if (!wayland.empty() && wayland_display_address(wayland, env_text("XDG_RUNTIME_DIR"), &a) && reachable(a, false))
    found |= SESSION_WAYLAND;
  if (!found) {
    std::string names = x.empty() ? "" : "DISPLAY " + x;
    if (!wayland.empty()) names += (names.empty() ? "" : " or ") + std::string("WAYLAND_DISPLAY ") + wayland;
    *why = "cannot reach " + names;
  }
  return found;
}

bool session_dialog_helper(DialogHelper* helper, std::string* why)
{
  std::string chosen = env_text("PANTOMIME_DIALOG");
  if (chosen.empty()) {
    for (DialogTool tool : {DialogTool::Yad, DialogTool::Zenity}) {
      std::string path = process_find_in_path(tool == DialogTool::Yad ? "yad" : "zenity");
      if (!path.empty()) {
        *helper = {path, tool};
        return true;
      }
    }
    *why = "no yad or zenity on PATH";
    return false;
  }
  size_t slash = chosen.rfind('/');
  std::string base = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
  if (base != "yad" && base != "zenity") {
    *why = "PANTOMIME_DIALOG names neither yad nor zenity: " + chosen;
    return false;
  }
  std::string path = slash == std::string::npos ? process_find_in_path(chosen) : chosen;
  if (path.empty() || !executable(path)) {
    *why = "PANTOMIME_DIALOG " + chosen + (slash == std::string::npos ? " is not on PATH" : " cannot be run");
    return false;
  }
  *helper = {path, base == "yad" ? DialogTool::Yad : DialogTool::Zenity};
  return true;
}
