#include "platform/posix/dialog_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/process.h"
#include "platform/requester/dialog_env.h"

extern char** environ;

namespace {

constexpr int kLingerMs = 2000;  // after SIGTERM, before SIGKILL

struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  void reset()
  {
    if (fd >= 0) close(fd);
    fd = -1;
  }
};

// Linux's descriptor of a child that becomes readable when it ends; -1 where
// the kernel has none (the end of its output then stands for its end).
int pid_fd(pid_t pid)
{
#ifdef SYS_pidfd_open
  long fd = syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) {
    fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    return static_cast<int>(fd);
  }
#endif
  (void)pid;
  return -1;
}

int reap(pid_t pid)
{
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return 0;
  return status;
}

// SIGTERM, a while to go, then SIGKILL; reaps it.
void end_child(pid_t pid)
{
  kill(pid, SIGTERM);
  for (int waited = 0; waited < kLingerMs; waited += 10) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) return;
    usleep(10 * 1000);
  }
  kill(pid, SIGKILL);
  reap(pid);
}

// Reads what is there; false at the end of the output (or an error).
bool read_some(int fd, std::string* out)
{
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      out->append(buf, static_cast<size_t>(n));
      if (out->size() > DIALOG_OUTPUT_LIMIT) return true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && errno == EAGAIN;
  }
}

}  // namespace

DialogRun dialog_run(const std::string& program, const DialogCall& call, int quit_fd)
{
  DialogRun run;
  // The rows go through a socket: a child that ends before it read them
  // gives an error to send, not SIGPIPE to the player.
  int in_pair[2], out_pipe[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in_pair) != 0) return run;
  Fd in_ours(in_pair[0]), in_theirs(in_pair[1]);
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return run;
  Fd out_ours(out_pipe[0]), out_theirs(out_pipe[1]);

  std::vector<std::string> env;
  for (char** e = environ; e && *e; e++) env.push_back(*e);
  env = dialog_environment(env);
  long child = process_spawn(program, call.argv, &env, in_theirs.fd, out_theirs.fd, true);
  if (child <= 0) return run;
  pid_t pid = static_cast<pid_t>(child);
  in_theirs.reset();
  out_theirs.reset();
  fcntl(in_ours.fd, F_SETFL, O_NONBLOCK);
  fcntl(out_ours.fd, F_SETFL, O_NONBLOCK);
  Fd ended(pid_fd(pid));

  size_t sent = 0;
  if (call.input.empty()) in_ours.reset();
  bool output_open = true;
  for (;;) {
    pollfd fds[4];
    int n = 0, out_at = -1, in_at = -1, quit_at = -1, end_at = -1;
    if (output_open) fds[out_at = n++] = {out_ours.fd, POLLIN, 0};
    if (in_ours.fd >= 0) fds[in_at = n++] = {in_ours.fd, POLLOUT, 0};
    if (quit_fd >= 0) fds[quit_at = n++] = {quit_fd, POLLIN, 0};
    if (ended.fd >= 0) fds[end_at = n++] = {ended.fd, POLLIN, 0};
    if (!output_open && ended.fd < 0) break;  // no way to see its end but waiting
    int r = poll(fds, static_cast<nfds_t>(n), -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      end_child(pid);
      run.outcome = DialogRun::NOT_STARTED;
      return run;
    }
    if (quit_at >= 0 && (fds[quit_at].revents & POLLIN)) {
      end_child(pid);
      run.outcome = DialogRun::QUIT;
      return run;
    }
    if (out_at >= 0 && fds[out_at].revents) {
      output_open = read_some(out_ours.fd, &run.output);
      if (run.output.size() > DIALOG_OUTPUT_LIMIT) {
        end_child(pid);
        run.output.clear();
        run.outcome = DialogRun::TOO_LONG;
        return run;
      }
    }
    if (in_at >= 0 && fds[in_at].revents) {
      ssize_t w = send(in_ours.fd, call.input.data() + sent, call.input.size() - sent, MSG_NOSIGNAL);
      if (w > 0) sent += static_cast<size_t>(w);
      if ((w < 0 && errno != EAGAIN && errno != EINTR) || sent == call.input.size()) in_ours.reset();
    }
    if (end_at >= 0 && (fds[end_at].revents & POLLIN)) {
      // Everything it wrote is in the pipe now; what others holding the
      // pipe write later is no part of its answer.
      if (output_open) read_some(out_ours.fd, &run.output);
      if (run.output.size() > DIALOG_OUTPUT_LIMIT) {
        reap(pid);
        run.output.clear();
        run.outcome = DialogRun::TOO_LONG;
        return run;
      }
      break;
    }
  }
  int status = reap(pid);
  if (WIFSIGNALED(status)) {
    run.outcome = DialogRun::SIGNALLED;
    run.status = WTERMSIG(status);
  } else {
    run.outcome = DialogRun::EXITED;
    run.status = WEXITSTATUS(status);
  }
  return run;
}
