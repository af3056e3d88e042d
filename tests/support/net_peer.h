// Network peers for end-to-end tests: tests/e2e/net/peer.py started in the
// background, each in a folder of its own. A peer binds 127.0.0.1 on port 0,
// tells its port through a file, records what it receives and exits by
// itself; the destructor waits for it and kills it only as a last resort.
// NetAppletTest plays applets whose source names the peer's port "$PORT".
// Header-only.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/applet_run.h"
#include "support/run_in_folder.h"

extern char** environ;

namespace pm_test {

// A JSON string of bytes, each byte a Latin-1 character (the peer's convention).
inline std::string json_bytes(const std::string& bytes)
{
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    }
  }
  return out + "\"";
}

inline std::string replace_all(std::string text, const std::string& from, const std::string& to)
{
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Applet tests that talk to peers: a source names the peer's port "$PORT".
class NetAppletTest : public AppletTest {
 protected:
  struct Played {
    std::string out;    // what the applet printed
    std::string error;  // the first line of the error report, "" without one
  };

  Played play_source(const std::string& source, int port = 0)
  {
    RunResult r = run_tl(replace_all(source, "$PORT", std::to_string(port)));
    EXPECT_NE(r.status, 99) << "a sanitizer finding:\n" << r.err;
    return {r.out, r.err.substr(0, r.err.find('\n'))};
  }
};

class NetPeer {
 public:
  // Starts `peer.py mode folder scenario.json` and waits until it tells its port.
  NetPeer(const std::filesystem::path& folder, const std::string& mode, const std::string& scenario_json = "{}")
      : folder_(folder)
  {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);  // a folder may serve one peer after another
    std::filesystem::create_directories(folder_);
    spit(folder_ / "scenario.json", scenario_json);
    std::string script = std::string(PM_SOURCE_DIR) + "/tests/e2e/net/peer.py";
    std::string log = (folder_ / "peer.log").string();
    std::vector<std::string> args = {"/usr/bin/python3", script, mode, folder_.string(),
                                     (folder_ / "scenario.json").string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    int r = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0) {
      ADD_FAILURE() << "cannot start the peer";
      pid_ = -1;
      return;
    }
    for (int i = 0; i < 500 && port_ == 0; i++) {
      std::string text = slurp(folder_ / "port");
      if (!text.empty()) port_ = std::stoi(text);
      else if (exited()) break;
      else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (port_ == 0) ADD_FAILURE() << "the peer told no port: " << slurp(folder_ / "peer.log");
  }
  NetPeer(const NetPeer&) = delete;
  NetPeer& operator=(const NetPeer&) = delete;
  ~NetPeer() { finish(); }

  int port() const { return port_; }
  std::string port_text() const { return std::to_string(port_); }
  std::string file(const std::string& name) const { return slurp(folder_ / name); }
  bool has(const std::string& name) const { return std::filesystem::exists(folder_ / name); }

  // Waits for the peer's own end (at most timeout_ms), then kills it; its exit status.
  int finish(int timeout_ms = 15000)
  {
    if (pid_ <= 0) return status_;
    for (int waited = 0; waited < timeout_ms && !exited(); waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      int raw = 0;
      waitpid(pid_, &raw, 0);
      pid_ = -1;
      status_ = -1;
    }
    return status_;
  }

 private:
  bool exited()
  {
    if (pid_ <= 0) return true;
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) != pid_) return false;
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    pid_ = -1;
    return true;
  }

  std::filesystem::path folder_;
  pid_t pid_ = -1;
  int port_ = 0;
  int status_ = -1;
};

}  // namespace pm_test
