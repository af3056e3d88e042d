// Message ports over Unix stream sockets: the private folder, the claim of a
// socket name, the listener thread and the sender.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "base/error_text.h"
#include "platform/ports.h"
#include "platform/temp.h"
#include "platform/thread.h"
#include "platform/worker.h"

namespace {

constexpr int kReadMs = 2000;    // a sender has this long to deliver its frame
constexpr int kAnswerMs = 5000;  // an owner has this long to answer
constexpr int kNameMax = 199;

using Clock = std::chrono::steady_clock;

// The folder of the sockets: a real folder of ours, mode 0700. "" when none.
std::string ports_folder(bool create)
{
  std::string base;
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  struct stat st;
  if (xdg && *xdg && stat(xdg, &st) == 0 && S_ISDIR(st.st_mode)) {
    base = std::string(xdg) + "/pantomime-ports";
  } else {
    char temp[1024];
    if (!temp_folder_get(temp, sizeof temp)) return "";
    base = std::string(temp) + "/pantomime-ports-" + std::to_string(geteuid());
  }
  if (create && mkdir(base.c_str(), 0700) == 0) chmod(base.c_str(), 0700);  // whatever the umask
  if (lstat(base.c_str(), &st) != 0) return "";
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 0777) != 0700) return "";
  return base;
}

bool socket_address(const std::string& folder, const char* name, sockaddr_un* addr, std::string* path)
{
  char file[17];
  port_socket_name(name, file);
  *path = folder + "/" + file;
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  if (path->size() + 1 > sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path->c_str(), path->size() + 1);
  return true;
}

int remaining_ms(Clock::time_point deadline)
{
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for fd to become ready for events before the deadline.
bool wait_fd(int fd, short events, Clock::time_point deadline)
{
  for (;;) {
    pollfd p{fd, events, 0};
    int n = poll(&p, 1, remaining_ms(deadline));
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return false;
  }
}

// Moves size bytes to (sending) or from the socket before the deadline.
bool transfer(int fd, char* p, size_t size, Clock::time_point deadline, bool sending)
{
  while (size) {
    if (!wait_fd(fd, sending ? POLLOUT : POLLIN, deadline)) return false;
    ssize_t n = sending ? send(fd, p, size, MSG_NOSIGNAL | MSG_DONTWAIT) : recv(fd, p, size, MSG_DONTWAIT);
    if (n == 0 && !sending) return false;  // the peer closed
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

struct TimedReader {
  int fd;
  Clock::time_point deadline;
};

bool read_exact(void* ctx, void* buffer, size_t size)
{
  auto* r = static_cast<TimedReader*>(ctx);
  return transfer(r->fd, static_cast<char*>(buffer), size, r->deadline, false);
}

// Connects and delivers one frame; the owner's answer byte, or -1 when
// nobody is there (refused, no socket) and -2 when the peer stayed silent.
int deliver(const sockaddr_un& addr, const std::string& frame)
{
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  auto deadline = Clock::now() + std::chrono::milliseconds(kAnswerMs);
  int answer = -2;
  unsigned char byte = 0;
  TimedReader reader{fd, deadline};
  // send() only reads the bytes.
  char* bytes = const_cast<char*>(frame.data());
  if (transfer(fd, bytes, frame.size(), deadline, true) && read_exact(&reader, &byte, 1)) answer = byte;
  close(fd);
  return answer;
}

// ---- This program's port ----------------------------------------------------------

struct Listener {
  int socket_fd = -1;
  int wake_read = -1, wake_write = -1;
};

std::mutex g_lock;  // everything below; never held by the listener thread
std::string g_name;
std::string g_path;
dev_t g_dev = 0;
ino_t g_ino = 0;
Listener* g_listener = nullptr;
WorkerThread* g_thread = nullptr;

void serve_connection(int fd)
{
  TimedReader reader{fd, Clock::now() + std::chrono::milliseconds(kReadMs)};
  std::string payload;
  unsigned char answer = 0;
  bool queued = false;
  if (port_frame_read(read_exact, &reader, &payload) == PORT_FRAME_OK) {
    answer = static_cast<unsigned char>(port_message_receive(payload.data(), payload.size()));
    queued = answer && std::strcmp(payload.c_str() + std::strlen(payload.c_str()) + 1, PORT_PROBE_TEXT) != 0;
  }
  ssize_t n = send(fd, &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
  (void)n;
  close(fd);
  if (queued) wake_event_loop();
}

void listen_body(WorkerThread* w)
{
  worker_thread_make_stop_event(w);
  auto* l = static_cast<Listener*>(w->data);
  worker_thread_signal_ready(w);
  while (!worker_thread_should_stop(w)) {
    pollfd p[2] = {{l->socket_fd, POLLIN, 0}, {l->wake_read, POLLIN, 0}};
    if (poll(p, 2, -1) < 0) continue;
    if (p[1].revents) break;
    if (!(p[0].revents & POLLIN)) continue;
    int c = accept4(l->socket_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (c >= 0) serve_connection(c);
  }
  worker_thread_exit(w, 0);
}

void close_listener(Listener* l)
{
  if (!l) return;
  if (l->socket_fd >= 0) close(l->socket_fd);
  if (l->wake_read >= 0) close(l->wake_read);
  if (l->wake_write >= 0) close(l->wake_write);
  delete l;
}

// Stops the current listener and removes its socket file, when it is still ours.
void stop_current_locked()
{
  if (g_thread) {
    char byte = 0;
    ssize_t n = write(g_listener->wake_write, &byte, 1);
    (void)n;
    worker_thread_stop(g_thread);
    g_thread = nullptr;
  }
  close_listener(g_listener);
  g_listener = nullptr;
  struct stat st;
  if (!g_path.empty() && lstat(g_path.c_str(), &st) == 0 && st.st_dev == g_dev && st.st_ino == g_ino)
    unlink(g_path.c_str());
  g_path.clear();
}

// A listening socket bound to the address; -1 with errno.
int bind_listen(const sockaddr_un& addr)
{
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0) {
    int e = errno;
    close(fd);
    errno = e;
    return -1;
  }
  return fd;
}

// Claims the socket for name: binds it, or, when its file exists, asks the
// owner; a socket nobody listens on is stale and is taken over. The claim
// runs under an exclusive lock on the folder's one lock file, so that two
// programs cannot both find a socket stale and both take it.
ErrorCode claim(const std::string& folder, const char* name, int* out_fd, std::string* out_path)
{
  sockaddr_un addr;
  std::string path;
  if (!socket_address(folder, name, &addr, &path)) return ERR_CREATEPORT;
  int lock = open((folder + "/claim.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock < 0) return ERR_CREATEPORT;
  while (flock(lock, LOCK_EX) != 0 && errno == EINTR) {
  }
  ErrorCode code = ERR_NONE;
  int fd = bind_listen(addr);
  if (fd < 0 && errno == EADDRINUSE) {
    std::string probe;
    port_frame_build(name, PORT_PROBE_TEXT, &probe);
    int answer = deliver(addr, probe);
    struct stat st;
    if (answer == 0) {
      code = ERR_CREATEPORT;  // another name's socket (same hash)
    } else if (answer != -1) {
      code = ERR_PORTNOTAVAIL;  // an owner that answers yes, or that accepted and stays silent
    } else if (lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && unlink(path.c_str()) == 0) {
      fd = bind_listen(addr);  // the owner is gone: the socket was stale
    }
  }
  if (!code && fd < 0) code = ERR_CREATEPORT;
  flock(lock, LOCK_UN);
  close(lock);
  if (code) {
    if (fd >= 0) close(fd);
    return code;
  }
  *out_fd = fd;
  *out_path = path;
  return ERR_NONE;
}

ErrorCode port_error(ErrorCode code, const char* name)
{
  if (code == ERR_PORTNOTAVAIL || code == ERR_CREATEPORT || code == ERR_FINDPORT) set_error_arg_string(name);
  return code;
}

}  // namespace

ErrorCode create_port(const char* name)
{
  if (std::strlen(name) > kNameMax) return ERR_MEM;
  if (!*name) return port_error(ERR_CREATEPORT, name);
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_name == name) return port_error(ERR_PORTNOTAVAIL, name);
  std::string folder = ports_folder(true);
  if (folder.empty()) return port_error(ERR_CREATEPORT, name);
  int fd = -1;
  std::string path;
  if (ErrorCode code = claim(folder, name, &fd, &path)) return port_error(code, name);
  struct stat st;
  auto* l = new (std::nothrow) Listener;
  int pipe_fds[2];
  if (!l || lstat(path.c_str(), &st) != 0 || pipe2(pipe_fds, O_CLOEXEC) != 0) {
    delete l;
    close(fd);
    unlink(path.c_str());
    return port_error(ERR_CREATEPORT, name);
  }
  l->socket_fd = fd;
  l->wake_read = pipe_fds[0];
  l->wake_write = pipe_fds[1];
  WorkerThread* thread = worker_thread_start("port listener", listen_body, l);
  if (!thread) {
    close_listener(l);
    unlink(path.c_str());
    return port_error(ERR_CREATEPORT, name);  // the old port, if any, stays
  }
  // The new port stands: the old one goes and the new name is answered.
  stop_current_locked();
  g_listener = l;
  g_thread = thread;
  g_name = name;
  g_path = path;
  g_dev = st.st_dev;
  g_ino = st.st_ino;
  port_set_owned_name(name);
  return ERR_NONE;
}

ErrorCode send_port_message(const char* port, const char* text)
{
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_name.empty() && g_name == port) return ERR_WRONGUSAGE;
  }
  std::string folder = ports_folder(false);
  sockaddr_un addr;
  std::string path, frame;
  if (folder.empty() || !socket_address(folder, port, &addr, &path)) return port_error(ERR_FINDPORT, port);
  if (!port_frame_build(port, text, &frame)) return port_error(ERR_FINDPORT, port);
  return deliver(addr, frame) == 1 ? ERR_NONE : port_error(ERR_FINDPORT, port);
}

void port_close()
{
  std::lock_guard<std::mutex> hold(g_lock);
  stop_current_locked();
  g_name.clear();
  port_set_owned_name("");
}
