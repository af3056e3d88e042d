#include "platform/process.h"

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

bool is_file(const std::string& path, bool* executable)
{
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  *executable = S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
  return true;
}

// The file a program name stands for; empty when there is none.
std::string resolve(const std::string& name, bool* executable)
{
  *executable = false;
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return is_file(name, executable) ? name : std::string();
  if (is_file(name, executable)) return "./" + name;
  std::string found = process_find_in_path(name);
  *executable = !found.empty();
  return found;
}

std::vector<std::string> split(const char* text)
{
  std::vector<std::string> words;
  if (!text) return words;
  const char* p = text;
  while (*p) {
    while (*p == ' ' || *p == '\t') p++;
    if (!*p) break;
    std::string word;
    bool quoted = false;
    for (; *p && (quoted || (*p != ' ' && *p != '\t')); p++) {
      if (*p == '"') quoted = !quoted;
      else word += *p;
    }
    words.push_back(std::move(word));
  }
  return words;
}

long spawn(const std::string& file, const std::vector<std::string>& args)
{
  return process_spawn(file, args, nullptr, -1, -1, false);
}

}  // namespace

long process_start(const char* program, const char* arguments)
{
  bool executable = false;
  std::string file = resolve(program ? program : "", &executable);
  if (file.empty()) return -1;
  std::vector<std::string> args = split(arguments);
  if (executable) {
    args.insert(args.begin(), program);
    return spawn(file, args);
  }
  // A document: the desktop's opener chooses the program.
  bool opener_x = false;
  std::string opener = resolve("xdg-open", &opener_x);
  if (opener.empty() || !opener_x) return -1;
  args.insert(args.begin(), file);
  args.insert(args.begin(), "xdg-open");
  return spawn(opener, args);
}

int process_open_with_desktop(const char* text)
{
  bool executable = false;
  std::string opener = resolve("xdg-open", &executable);
  if (opener.empty() || !executable) return 0;
  long pid = spawn(opener, {"xdg-open", text ? text : ""});
  if (pid <= 0) return 0;
  std::thread([pid] { process_wait(pid); }).detach();
  return 1;
}

int process_wait(long pid)
{
  if (pid <= 0) return -1;
  int status = 0;
  while (waitpid(static_cast<pid_t>(pid), &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string process_find_in_path(const std::string& name)
{
  if (name.empty() || name.find('/') != std::string::npos) return {};
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t at = 0;
  while (at <= dirs.size()) {
    size_t colon = dirs.find(':', at);
    std::string dir = dirs.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    bool x = false;
    if (is_file(candidate, &x) && x) return candidate;
    if (colon == std::string::npos) break;
    at = colon + 1;
  }
  return {};
}

long process_spawn(const std::string& file, const std::vector<std::string>& args,
                   const std::vector<std::string>* env, int stdin_fd, int stdout_fd, bool own_group)
{
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  if (env) {
    for (const std::string& e : *env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdin_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdin_fd, 0);
  if (stdout_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdout_fd, 1);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child starts with the default signal handling, whatever the player set.
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (own_group) {
    posix_spawnattr_setpgroup(&attr, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  }
  posix_spawnattr_setflags(&attr, flags);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, file.c_str(), &actions, &attr, argv.data(), env ? envp.data() : environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? static_cast<long>(pid) : -1;
}

struct ProcessWatch {
  std::thread thread;
  std::mutex lock;
  std::condition_variable changed;
  bool stop = false;
  long pid = -1;
  void (*on_end)(void*) = nullptr;
  void* context = nullptr;
};

namespace {

void watch_body(ProcessWatch* w)
{
  pthread_setname_np(pthread_self(), "External progr");  // 15 characters at most
  std::unique_lock<std::mutex> hold(w->lock);
  while (!w->stop) {
    int status = 0;
    pid_t r = waitpid(static_cast<pid_t>(w->pid), &status, WNOHANG);
    if (r == static_cast<pid_t>(w->pid) || (r < 0 && errno == ECHILD)) {
      hold.unlock();
      w->on_end(w->context);
      hold.lock();
      break;
    }
    w->changed.wait_for(hold, std::chrono::milliseconds(5));
  }
}

}  // namespace

ProcessWatch* process_watch_start(const char* program, const char* arguments,
                                  void (*on_end)(void* context), void* context)
{
  long pid = process_start(program, arguments);
  if (pid <= 0) return nullptr;
  auto* w = new (std::nothrow) ProcessWatch;
  if (!w) return nullptr;
  w->pid = pid;
  w->on_end = on_end;
  w->context = context;
  try {
    w->thread = std::thread(watch_body, w);
  } catch (...) {
    delete w;
    return nullptr;
  }
  return w;
}

void process_watch_stop(ProcessWatch* w)
{
  if (!w) return;
  {
    std::lock_guard<std::mutex> hold(w->lock);
    w->stop = true;
  }
  w->changed.notify_all();
  if (w->thread.joinable()) w->thread.join();
  delete w;
}

const char* env_get(const char* name) { return name ? getenv(name) : nullptr; }
int env_set(const char* name, const char* value) { return name && value && setenv(name, value, 1) == 0; }
int env_unset(const char* name) { return name && unsetenv(name) == 0; }
