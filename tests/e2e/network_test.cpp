// The network library through the real player: connections to scripted
// Python peers, servers that curl talks to, UDP round trips, the failures of
// connects, and the four network events through CheckEvent.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "support/applet_run.h"
#include "support/net_peer.h"

namespace {

using pm_test::json_bytes;
using pm_test::NetPeer;
using pm_test::replace_all;

// A port on 127.0.0.1 where nothing listens (bound once, then released).
int free_port()
{
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still zero here, which asks the kernel to pick an unused one. A fixed number could
  // collide with another program on the machine.
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  // Reads back the port the kernel picked, so it must come after bind and before close gives the
  // socket up.
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  // The kernel stores the port in network byte order. Callers write it as a decimal number into
  // applet source and URLs, so it is turned into host order first.
  return ntohs(a.sin_port);
}

bool listening(int port)
{
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

// Adds the pattern most stream tests here share: start a scripted peer, play one applet against
// it, then collect what the peer received. UDP tests and tests where the applet is its own server
// call play_source directly.
class Network : public pm_test::NetAppletTest {
 protected:
  // A scripted stream peer: one list of steps per connection.
  Played with_tcp_peer(const std::string& connections_json, const std::string& source, std::string* received = nullptr)
  {
    // The peer has to exist before the applet is played, because its port is handed to play_source
    // to stand in for $PORT in the source.
    NetPeer peer(dir_ / "tcp", "tcp", "{\"connections\": " + connections_json + "}");
    Played p = play_source(source, peer.port());
    // The peer is finished before its file is read, so recv0.bin is not looked at while the script
    // is still being played.
    peer.finish();
    if (received) *received = peer.file("recv0.bin");
    return p;
  }
};

// The first lines of every applet that talks to a peer: no run can hang.
const std::string kGuard = "SetTimeout(nil, function() DebugPrint('guard') End() end, 8000)\n";

// A server and a connection to it, client 2 and its accepted end `peer`.
const std::string kLoopbackPair =
    "SetNetworkTimeout(300)\nCreateServer(1, 0, '127.0.0.1')\nOpenConnection(2, '127.0.0.1', GetLocalPort(1, 115))\n"
    "local peer\nInstallEventHandler({OnConnect = function(m) peer = m.clientid end})\n"
    "repeat CheckEvent() until peer\nInstallEventHandler({OnConnect = 0})\n";

// Walks one connection through the three receive modes: 2 takes a line, 1 a number of bytes, 0
// whatever comes. Each call starts with what the one before left unread, so the order of the calls
// is part of the test.
TEST_F(Network, ReceiveModesOnAScriptedPeer)
{
  // The pauses are chosen around the applet's time-out of 400 ms. "yz12" comes after 300 ms and is
  // still caught by the 10-byte receive, while "tail" comes 900 ms later, so that receive has to
  // give up with 4 bytes.
  std::string steps = "[[[\"send\", \"abc\\r\\ndef\\nwx\"], [\"sleep\", 0.3], [\"send\", \"yz12\"], [\"sleep\", 0.9],"
                      " [\"send\", \"tail\"], [\"close\"]]]";
  Played p = with_tcp_peer(steps, kGuard +
                                      "SetNetworkTimeout(400)\n"
                                      "OpenConnection(1, '127.0.0.1', $PORT)\n"
                                      "DebugPrint(ReceiveData(1, 2))\n"
                                      "DebugPrint(ReceiveData(1, 2))\n"
                                      "DebugPrint(ReceiveData(1, 0, 0))\n"   // what is buffered, at once
                                      "DebugPrint(ReceiveData(1, 1, 10))\n"  // 4 bytes, then the time-out
                                      "DebugPrint(ReceiveData(1, 0, 0))\n"
                                      "SetNetworkTimeout(0)\n"               // no limit: waits for the close
                                      "DebugPrint(ReceiveData(1, 0))\n"
                                      "DebugPrint(ReceiveData(1, 0, 0))\n");
  // Both line ends, CR LF and a bare LF, are cut off and not counted: "abc" gives 3. "wx" is the
  // rest of the first send, which had no line end. A read after the close yields an empty string,
  // 0 and false rather than an error.
  EXPECT_EQ(p.out, "abc 3 true\ndef 3 true\nwx 2 false\nyz12 4 true\n 0 false\ntail 4 true\n 0 false\n") << p.error;
}

TEST_F(Network, LinesLongerThanOneReadAndCallbackBlocks)
{
  // 20000 bytes arrive in several reads; the callback sees every block.
  std::string big(20000, 'q');
  // The first send holds a 20000-byte line with its CR LF and a short second line. The second send
  // has no line end and is left for the callback receive, which runs to the close.
  std::string steps = "[[[\"send\", " + json_bytes(big + "\r\nnext\n") + "], [\"send\", " + json_bytes(big) +
                      "], [\"close\"]]]";
  Played p = with_tcp_peer(steps, kGuard +
                                      "SetNetworkTimeout(2000)\n"
                                      "OpenConnection(1, '127.0.0.1', $PORT)\n"
                                      "local expect = ''\n"
                                      "for i = 1, 2000 do expect = expect .. 'qqqqqqqqqq' end\n"
                                      "local line, n = ReceiveData(1, 2)\n"
                                      "DebugPrint(n, line == expect)\n"
                                      "DebugPrint(ReceiveData(1, 2))\n"
                                      "local sum, last, calls = 0, nil, 0\n"
                                      "local function cb(m) sum = sum + m.size calls = calls + 1 last = m end\n"
                                      "local d, count, done = ReceiveData(1, 0, 1, cb, 'ud')\n"
                                      "DebugPrint('[' .. d .. ']', count, done, sum, calls > 1, last.total,"
                                      " last.action, last.userdata)\n");
  // With a callback the returned string is empty, yet the count is still the full 20000 and equals
  // the sum of the block sizes. Comparisons made in the script print as 1, while the flag from
  // ReceiveData prints as true.
  EXPECT_EQ(p.out, "20000 1\nnext 4 true\n[] 20000 true 20000 1 20000 0 ud\n") << p.error;
}

TEST_F(Network, ACallbackThatReturnsTrueEndsTheReceive)
{
  // 30000 bytes are far more than one block, so a count of at most 8192 shows that the receive
  // stopped after the first callback and did not drain the connection.
  std::string steps = "[[[\"send\", " + json_bytes(std::string(30000, 'z')) + "], [\"sleep\", 0.3], [\"close\"]]]";
  Played p = with_tcp_peer(steps, kGuard +
                                      "SetNetworkTimeout(2000)\n"
                                      "OpenConnection(1, '127.0.0.1', $PORT)\n"
                                      "local calls = 0\n"
                                      "local d, n, done = ReceiveData(1, 0, 1, function(m) calls = calls + 1 return true end)\n"
                                      "DebugPrint(calls, n > 0, n <= 8192, done)\n"
                                      "DebugPrint('still running')\n");
  // One call, a count between 1 and 8192, and a false flag since the receive was cut short. The
  // second line shows that stopping this way is no error: the script carries on.
  EXPECT_EQ(p.out, "1 1 1 false\nstill running\n") << p.error;
}

TEST_F(Network, ACallbackThatClosesItsConnectionEndsTheReceive)
{
  // In each mode the callback closes the connection it is called for; the
  // receive stops there with the connection's lookup error.
  for (const char* receive : {"ReceiveData(1, 0, 1, f)", "ReceiveData(1, 1, 5000, f)", "ReceiveData(1, 2, f)"}) {
    // The 3001 bytes suit all three modes: mode 0 takes them as they come, mode 1 wants 5000 and
    // so is still short when its callback runs, and mode 2 finds the newline that completes its
    // line.
    std::string steps = "[[[\"send\", " + json_bytes(std::string(3000, 'z') + "\n") + "], [\"sleep\", 0.3], [\"close\"]]]";
    Played p = with_tcp_peer(steps, kGuard +
                                        "SetNetworkTimeout(2000)\n"
                                        "OpenConnection(1, '127.0.0.1', $PORT)\n"
                                        "local function f(m) CloseConnection(1) end\n" +
                                        receive + "\nDebugPrint('not reached')\n");
    // Empty output proves that the script ended inside the receive, as the DebugPrint after it did
    // not run.
    EXPECT_EQ(p.out, "") << receive;
    EXPECT_EQ(p.error, "Could not find client 1!") << receive;
  }
}

TEST_F(Network, ACallbackInsideACallbackLeavesItsLevel)
{
  // A receive callback run from a ForEach callback: afterwards the script
  // is back at the top level, where WaitEvent may wait.
  Played p = play_source(kGuard + kLoopbackPair +
                         "SendData(2, 'x')\nWait(5, 1)\n"
                         "ForEach({1}, function() ReceiveData(peer, 0, 0, function(m) DebugPrint('cb', m.size) end) end)\n"
                         "SetTimeout(nil, function() DebugPrint('waited') End() end, 100)\nWaitEvent()\n");
  // "waited" appears only if WaitEvent is allowed to wait and the 100 ms timer fires within it. If
  // either callback left its level behind, the script would not be back at the top here.
  EXPECT_EQ(p.out, "cb 1\nwaited\n") << p.error;
}

TEST_F(Network, SendDataDeliversEveryByte)
{
  // A megabyte in pieces, then bytes that a text would stop at.
  std::string received;
  // Eight bytes doubled 17 times make 8 x 131072 = 1048576. The second string has a zero byte, a
  // CR LF and byte 255 in its 6 bytes, so the counts printed are 1048576 and 6.
  Played p = with_tcp_peer("[[[\"recvall\"]]]",
                           kGuard +
                               "SetNetworkTimeout(2000)\n"
                               "OpenConnection(1, '127.0.0.1', $PORT)\n"
                               "local s = 'abcdefgh'\n"
                               "for i = 1, 17 do s = s .. s end\n"
                               "DebugPrint(SendData(1, s))\n"
                               "DebugPrint(SendData(1, 'a\\0b\\r\\n\\255'))\n"
                               "CloseConnection(1)\n",
                           &received);
  EXPECT_EQ(p.out, "1048576\n6\n") << p.error;
  // An assertion that stops the test, because substr below throws when its start lies beyond the
  // end of a shorter string.
  ASSERT_EQ(received.size(), 1048576u + 6u);
  std::string tail = received.substr(1048576);
  // The length 6 is given explicitly; without it the expected string would end at its zero byte
  // and hold just "a".
  EXPECT_EQ(tail, std::string("a\0b\r\n\xff", 6));
  EXPECT_EQ(received.substr(0, 16), "abcdefghabcdefgh");
}

TEST_F(Network, AResetFailsTheReceiveAndACloseDoesNot)
{
  // One applet is played against two endings, so the way the peer hangs up is the sole difference
  // between the runs.
  const std::string source = kGuard +
                             "SetNetworkTimeout(2000)\n"
                             "OpenConnection(1, '127.0.0.1', $PORT)\n"
                             "DebugPrint(ReceiveData(1, 0))\n";
  Played closed = with_tcp_peer("[[[\"sleep\", 0.1], [\"close\"]]]", source);
  EXPECT_EQ(closed.out, " 0 false\n") << closed.error;
  Played reset = with_tcp_peer("[[[\"sleep\", 0.1], [\"reset\"]]]", source);
  EXPECT_EQ(reset.out, "");
  // An orderly close is reported as an empty receive, but a reset raises an error and nothing is
  // printed.
  EXPECT_EQ(reset.error, "Socket error: closed");
}

TEST_F(Network, ConnectFailures)
{
  // free_port has closed its socket again, so the kernel refuses the connect at once and no
  // time-out is involved.
  Played refused = play_source(kGuard + "OpenConnection(1, '127.0.0.1', $PORT)\n", free_port());
  EXPECT_EQ(refused.error, "Socket error: connection refused");

  // A listener whose queue is full lets the connect hang until the time-out;
  // a time-out of 0 ends it after the first 10 ms.
  NetPeer backlog(dir_ / "backlog", "backlog", "{\"limit\": 2.5}");
  for (const char* timeout : {"300", "0"}) {
    auto start = std::chrono::steady_clock::now();
    Played hung = play_source(kGuard + "SetNetworkTimeout(" + timeout + ")\nOpenConnection(nil, '127.0.0.1', $PORT)\n",
                              backlog.port());
    // The time covers the whole run of the player, with its start and end, so the upper bound is
    // loose. It still lies well under the 8 seconds of the guard.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(hung.error, "Socket error: timeout") << timeout;
    EXPECT_LT(seconds, 3.0) << timeout;
    // Only the 300 ms run has a lower bound: it shows that the connect waited for its time-out
    // instead of failing early. 0.25 leaves some slack below 0.3.
    if (std::string(timeout) == "300") {
      EXPECT_GT(seconds, 0.25);
    }
  }
}

// Runs the player on source in the background, waits until its debug text
// says "ready", sends SIGINT (a quit request) and returns how long the
// player took from then to end, with its exit status and debug text.
struct Interrupted {
  // Both numbers start at -1, which no finished run yields: a measured time is not negative and an
  // exit status lies between 0 and 255.
  double seconds = -1;
  int status = -1;
  std::string debug;
};

// Starts the player with fork and execv instead of through a shell, so that the pid is the
// player's own and the signal and the exit status belong to it alone.
Interrupted interrupt_when_ready(const std::filesystem::path& dir, const std::string& applet)
{
  Interrupted r;
  std::string player = pm_test::player_path(), device = "::file" + (dir / "debug.txt").string();
  // execv takes pointers to writable characters, so each argument gets a string of its own. They
  // are built before the fork and outlive it, as argv merely points into them.
  std::string a0 = player, a1 = "-QUIET", a2 = "-DEBUGDEVICE", a3 = device, a4 = (dir / applet).string();
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), nullptr};
  // The dup2 copies in the child do not inherit the close-on-exec flag. The player thus keeps
  // /dev/null as its input and output, while this extra descriptor vanishes at execv.
  int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  pid_t pid = fork();
  if (pid == 0) {
    // An ignored signal stays ignored across execv. If the test itself was started with SIGINT
    // ignored, the player would inherit that, so the default is put back first.
    signal(SIGINT, SIG_DFL);
    dup2(null, 0);
    dup2(null, 1);
    setenv("CI", "1", 1);
    execv(player.c_str(), argv);
    // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied from
    // the test process, which must not run or be written twice.
    _exit(127);
  }
  close(null);
  // Polls the debug file every 5 ms, at most 1000 times. If "ready" does not show up within those
  // 5 seconds or so, the signal is sent anyway and the caller's check of the debug text fails.
  for (int i = 0; i < 1000 && pm_test::slurp(dir / "debug.txt").find("ready") == std::string::npos; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // "ready" is printed before the blocking call starts. The pause lets the player get into that
  // call, so that the signal meets the wait itself and not the lines before it.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  kill(pid, SIGINT);
  auto start = std::chrono::steady_clock::now();
  int raw = 0;
  // Waits without blocking, so a player that ignores the quit cannot hang the test. The loop ends
  // after about 5 seconds at the latest, and the 5 ms step is also the precision of the measured
  // time.
  for (int i = 0; i < 1000 && waitpid(pid, &raw, WNOHANG) != pid; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Signal 0 only asks whether the process exists. Once waitpid has collected the player its pid
  // is gone, so this branch is for a player that outlived the loop: it is killed and collected,
  // leaving no process behind.
  if (kill(pid, 0) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &raw, 0);
  }
  // A player ended by a signal has no exit status and reports -1. This covers the SIGKILL above as
  // well as a SIGINT that was not handled, so a status of 0 means the player ended by itself.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.debug = pm_test::slurp(dir / "debug.txt");
  return r;
}

TEST_F(Network, AQuitEndsNetworkWaits)
{
  // This peer accepts and then stays silent for 2 seconds. With the applet's time-out of 0,
  // meaning no limit, nothing but the quit can end the receive within the second allowed below.
  NetPeer silent(dir_ / "silent", "tcp", "{\"limit\": 2.5, \"connections\": [[[\"sleep\", 2]]]}");
  NetPeer backlog(dir_ / "backlog", "backlog", "{\"limit\": 2.5}");
  struct Case {
    const char* what;
    int port;
    std::string source;
  } cases[] = {
      {"receive", silent.port(),
       "SetNetworkTimeout(0)\nOpenConnection(1, '127.0.0.1', $PORT)\nDebugPrint('ready')\n"
       "ReceiveData(1, 1, 10)\nDebugPrint('not reached')\n"},
      {"connect", backlog.port(),
       "SetNetworkTimeout(60000)\nDebugPrint('ready')\nOpenConnection(1, '127.0.0.1', $PORT)\n"
       "DebugPrint('not reached')\n"},
  };
  for (const Case& c : cases) {
    // The case's name also names the compiled applet: "receive" is run as receive.pma.
    compile_tl(replace_all(c.source, "$PORT", std::to_string(c.port)), c.what);
    // Without this the second case would find the "ready" of the first in the old file and send
    // its signal before its own applet had got that far.
    std::filesystem::remove(dir_ / "debug.txt");
    Interrupted r = interrupt_when_ready(dir_, std::string(c.what) + ".pma");
    EXPECT_LT(r.seconds, 1.0) << c.what;  // long before the peer would end the wait
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.debug, "ready\n") << c.what;  // no error report for a quit
  }
}

TEST_F(Network, ServerAnswersCurl)
{
  // The test's own probe for the listener is a connection too: the server
  // closes every connection that sends no request line.
  int port = free_port();
  // Written by the applet thread and read here only after join, which is what makes sharing it
  // without a lock correct.
  Played played;
  // play_source returns when the applet has ended, so it runs in a thread while this one plays the
  // client. The applet leaves its loop after one request with a request line, and that ends the
  // thread.
  std::thread applet([&] {
    played = play_source(kGuard +
                             "CreateServer(1, $PORT, '127.0.0.1')\n"
                             "local pending = nil\n"
                             "InstallEventHandler({OnConnect = function(m) pending = m.clientid end})\n"
                             "SetNetworkTimeout(2000)\n"
                             "local served = 0\n"
                             "while served == 0 do\n"
                             "  pending = nil\n"
                             "  while not pending do WaitEvent() end\n"
                             "  local request = ReceiveData(pending, 2)\n"
                             "  if request ~= '' then\n"
                             "    DebugPrint(request)\n"
                             "    repeat local line = ReceiveData(pending, 2) until line == ''\n"
                             "    DebugPrint(GetConnectionIP(pending), GetConnectionPort(pending) > 0)\n"
                             "    SendData(pending, 'HTTP/1.0 200 OK\\r\\nContent-Length: 6\\r\\n\\r\\nhello\\n')\n"
                             "    served = 1\n"
                             "  end\n"
                             "  CloseConnection(pending)\n"
                             "end\n",
                         port);
  });
  // Up to 300 tries, 10 ms apart, give the player about 3 seconds to open its port. Running curl
  // earlier would meet a refused connection.
  for (int i = 0; i < 300 && !listening(port); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::filesystem::create_directories(dir_ / "curl");
  // The limit of 5 seconds is shorter than the applet's guard of 8, so a server that does not
  // answer fails curl first.
  pm_test::RunResult curl =
      pm_test::run_in(dir_ / "curl", "curl -s --max-time 5 http://127.0.0.1:" + std::to_string(port) + "/hello?x=1");
  applet.join();
  EXPECT_EQ(curl.out, "hello\n");
  // The first line is the request line, without its line end. The applet then reads headers up to
  // the empty line before it answers; the 6 bytes it announces are "hello" and a newline.
  EXPECT_EQ(played.out, "GET /hello?x=1 HTTP/1.1\n127.0.0.1 1\n") << played.error;
}

TEST_F(Network, UdpRoundTrips)
{
  // The peer answers "ping" with an empty datagram and "pong", "abc" with "ABC".
  NetPeer peer(dir_ / "udp", "udp", "{\"replies\": [[\"\", \"pong\"], [\"ABC\"]]}");
  Played p = play_source(kGuard +
                             "CreateUDPObject(1, 0, '127.0.0.1')\n"
                             "local none, from, at = ReceiveUDPData(1)\n"  // nothing waits
                             "DebugPrint('[' .. none .. ']', '[' .. from .. ']', at)\n"
                             "InstallEventHandler({OnReceiveUDPData = function(m) DebugPrint('event', m.id) end})\n"
                             "DebugPrint(SendUDPData(1, 'ping', '127.0.0.1', $PORT))\n"
                             "WaitEvent()\n"
                             "local d, ip, port = ReceiveUDPData(1)\n"
                             "DebugPrint('[' .. d .. ']', ip, port == $PORT)\n"
                             "WaitEvent()\n"
                             "DebugPrint(ReceiveUDPData(1, 2))\n"
                             "SendUDPData(1, 'abc', '127.0.0.1', $PORT)\n"
                             "WaitEvent()\n"
                             "d, ip, port = ReceiveUDPData(1)\n"
                             "DebugPrint(d, GetLocalIP(1, 117), GetLocalPort(1, 117) > 0)\n",
                         peer.port());
  peer.finish();
  // The 4 is the length of "ping". The empty reply still raises an event and carries its sender.
  // Reading at most 2 bytes of "pong" gives "po", and the next receive returns "ABC", so the
  // cut-off "ng" was dropped with its datagram.
  EXPECT_EQ(p.out, "[] [] 0\n4\nevent 1\n[] 127.0.0.1 1\nevent 1\npo 127.0.0.1 " + peer.port_text() +
                       "\nevent 1\nABC 127.0.0.1 1\n")
      << p.error;
  EXPECT_EQ(peer.file("datagrams.json"), "[\"ping\", \"abc\"]");
}

// Checks events until a handler runs (the guard ends a run that hangs),
// and checks a few more times where nothing may run.
const std::string kEventLoops =
    "local function next_event() repeat local r = CheckEvent() until r.triggered == 1 end\n"
    "local function quiet() for i = 1, 50 do if CheckEvent().triggered == 1 then DebugPrint('unexpected') end end end\n";

TEST_F(Network, TheFourEventsThroughCheckEvent)
{
  // The applet holds both ends of the connection: client 2 sends and `peer` is the end the server
  // accepted. Each step waits for its event before the next begins, so the log has one possible
  // order.
  Played p = play_source(kGuard + kEventLoops +
                         "SetNetworkTimeout(2000)\n"
                         "CreateServer(1, 0, '127.0.0.1')\n"
                         "OpenConnection(2, '127.0.0.1', GetLocalPort(1, 115))\n"
                         "CreateUDPObject(3, 0, '127.0.0.1')\n"
                         "local log, peer = '', nil\n"
                         "InstallEventHandler({\n"
                         "  OnConnect = function(m) peer = m.clientid log = log .. 'connect' .. m.serverid .. ' ' end,\n"
                         "  OnReceiveData = function(m) log = log .. 'data ' end,\n"
                         "  OnDisconnect = function(m) log = log .. 'disconnect ' CloseConnection(m.id) end,\n"
                         "  OnReceiveUDPData = function(m) log = log .. 'udp' .. m.id .. ' ' end})\n"
                         "next_event()\n"
                         "SendData(2, 'one') SendData(2, 'two')\n"
                         "next_event() quiet()\n"                   // one event for the burst
                         "DebugPrint(ReceiveData(peer, 1, 6))\n"
                         "SendData(2, 'three')\n"
                         "next_event()\n"                           // again after ReceiveData
                         "DebugPrint(ReceiveData(peer, 1, 5))\n"    // a close waits behind unread data
                         "SendUDPData(3, 'u', '127.0.0.1', GetLocalPort(3, 117))\n"
                         "next_event() quiet()\n"
                         "CloseConnection(2)\n"
                         "next_event() quiet()\n"
                         "DebugPrint(log)\n"
                         "DebugPrint(GetConnectionIP(peer))\n");
  // "one" and "two" raise a single data event, and the next comes only after ReceiveData has taken
  // the 6 bytes. The disconnect handler closes the connection, so quiet() sees no second
  // disconnect.
  EXPECT_EQ(p.out, "onetwo 6 true\nthree 5 true\nconnect1 data data udp3 disconnect \n") << p.out;
  // The message is compared up to its first line end, as p.error holds just that line.
  std::string gone = pm_test::error_message(ERR_FINDARRAY);
  EXPECT_EQ(p.error, gone.substr(0, gone.find('\n')));  // the handler closed it
}

TEST_F(Network, HandlersThatCloseConnectionsKeepTheWalkGoing)
{
  // Three accepted connections have data; the first one's handler closes
  // itself and the next one, so the walk goes on with the third.
  Played p = play_source(kGuard + kEventLoops +
                         "SetNetworkTimeout(300)\n"
                         "CreateServer(1, 0, '127.0.0.1')\n"
                         "local port = GetLocalPort(1, 115)\n"
                         "local accepted = {}\n"
                         "local count = 0\n"
                         "InstallEventHandler({OnConnect = function(m) accepted[count] = m.clientid count = count + 1 end})\n"
                         "for i = 0, 2 do OpenConnection(10 + i, '127.0.0.1', port) next_event() end\n"
                         "local log = ''\n"
                         "local function name(id) for i = 0, 2 do if accepted[i] == id then return 'p' .. i end end return '?' end\n"
                         "InstallEventHandler({OnConnect = 0, OnReceiveData = function(m)\n"
                         "  log = log .. name(m.id) .. ' '\n"
                         "  if m.id == accepted[0] then CloseConnection(accepted[0]) CloseConnection(accepted[1]) end\n"
                         "end})\n"
                         "for i = 0, 2 do SendData(10 + i, 'x') end\n"
                         "SetNetworkTimeout(100) ReceiveData(10, 1, 1)\n"  // a pause: the bytes land
                         "next_event() next_event() quiet()\n"
                         "DebugPrint(count, log)\n");
  // p1 is missing because its connection was closed before its turn, although its byte had
  // arrived. Two events and then silence show that p2 was neither skipped nor reported twice.
  EXPECT_EQ(p.out, "3 p0 p2 \n") << p.error;
}

TEST_F(Network, DisconnectAfterAReset)
{
  // A reset makes a receive fail, but with nothing receiving it arrives as an ordinary
  // OnDisconnect event and the script goes on without an error.
  Played p = with_tcp_peer("[[[\"sleep\", 0.1], [\"reset\"]]]",
                           kGuard +
                               "OpenConnection(1, '127.0.0.1', $PORT)\n"
                               "InstallEventHandler({OnDisconnect = function(m) DebugPrint('gone', m.id) end})\n"
                               "WaitEvent()\n");
  EXPECT_EQ(p.out, "gone 1\n") << p.error;
}

TEST_F(Network, LookupsAndLocalFacts)
{
  pm_test::RunResult facts = run(
      "/usr/bin/python3 -c 'import socket; print(socket.gethostname()); print(socket.gethostbyaddr(\"127.0.0.1\")[0])'");
  std::string hostname = facts.out.substr(0, facts.out.find('\n'));
  std::string loopback_name = facts.out.substr(hostname.size() + 1);
  // Drops the newline that Python's print puts after the second name.
  loopback_name.pop_back();
  Played p = play_source("local ip, t = ToIP('localhost')\n"
                         "DebugPrint(ip, t.ip[1])\n"
                         "local name, u = ToHostName('127.0.0.1')\n"
                         "DebugPrint(name, u.name, u.ip[1])\n"
                         "DebugPrint(GetHostName())\n"
                         "DebugPrint(GetMACAddress())\n");
  std::string out = p.out;
  // The applet's output is checked a line at a time: each line is compared and then erased, so the
  // next one stands at the front.
  EXPECT_EQ(out.substr(0, out.find('\n')), "127.0.0.1 127.0.0.1") << p.error;
  out.erase(0, out.find('\n') + 1);
  EXPECT_EQ(out.substr(0, out.find('\n')), loopback_name + " " + loopback_name + " 127.0.0.1");
  out.erase(0, out.find('\n') + 1);
  EXPECT_EQ(out.substr(0, out.find('\n')), hostname);
  out.erase(0, out.find('\n') + 1);
  std::string mac = out.substr(0, out.find('\n'));
  // The hardware addresses the kernel lists (loopback and zeros aside).
  std::set<std::string> addresses;
  for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net")) {
    std::string a = pm_test::slurp(entry.path() / "address");
    // An address is six pairs of hex digits and five colons, 6 x 2 + 5 = 17 characters. Shorter
    // entries are no such address, and the cut at 17 also removes the newline that follows.
    if (a.size() < 17 || a.substr(0, 17) == "00:00:00:00:00:00") continue;
    // The kernel writes its addresses in lower case and the player prints upper case. The cast to
    // unsigned char is needed because toupper is undefined for negative values.
    for (char& c : a) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    addresses.insert(a.substr(0, 17));
  }
  // A machine may have several interfaces and the test does not say which one the player must
  // pick: any listed address will do. With none listed the answer has to be "Unknown".
  if (addresses.empty())
    EXPECT_EQ(mac, "Unknown");
  else
    EXPECT_EQ(addresses.count(mac), 1u) << mac;
}

// The port cases lie on the edges: 65536 is one above the highest port, and 0 is refused as a
// destination though a server may use it to get a free port. Servers and clients are numbered
// apart, so server 1 does not answer for client 1.
TEST_F(Network, ArgumentAndLookupErrors)
{
  std::string usage = pm_test::error_message(ERR_WRONGUSAGE);
  usage = usage.substr(0, usage.find('\n'));
  struct Case {
    const char* source;
    std::string error;
  } cases[] = {
      {"CloseConnection(5)", "Could not find client 5!"},
      {"CloseServer(6)", "Could not find server 6!"},
      {"CloseUDPObject(7)", "Could not find UDP object 7!"},
      {"SendData(8, 'x')", "Could not find client 8!"},
      {"GetConnectionIP(9)", "Could not find client 9!"},
      {"GetLocalPort(4, 115)", "Could not find server 4!"},
      {"GetLocalIP(4, 117)", "Could not find UDP object 4!"},
      {"OpenConnection(1, '127.0.0.1', 0)", usage},
      {"OpenConnection(1, '127.0.0.1', 65536)", usage},
      {"CreateServer(1, 65536)", usage},
      {"CreateServer(1, -1)", usage},
      {"CreateUDPObject(1, 70000)", usage},
      {"SetNetworkTimeout(-1)", usage},
      {"CreateServer(1, 0, '127.0.0.1') ReceiveData(1, 0)", "Could not find client 1!"},
      {"CreateUDPObject(1) SendUDPData(1, 'x', '1.2.3', 9)", "Invalid IP address!"},
      {"CreateUDPObject(1) SendUDPData(1, 'x', ' 1.2.3.4', 9)", "Invalid IP address!"},
      {"CreateUDPObject(1) SendUDPData(1, '', '127.0.0.1', 9)", usage},
      {"CreateUDPObject(1) SendUDPData(1, 'x', '127.0.0.1', 0)", usage},
      {"CreateUDPObject(1) ReceiveUDPData(1, 0)", usage},
      {"CreateServer(1, 0, '127.0.0.1') OpenConnection(2, '127.0.0.1', GetLocalPort(1, 115)) ReceiveData(2, 7)",
       usage},
      {"CreateServer(1, 0, '127.0.0.1') OpenConnection(2, '127.0.0.1', GetLocalPort(1, 115)) ReceiveData(2, 1, 0)",
       usage},
      {"CreateServer(1, 0, '127.0.0.1') OpenConnection(2, '127.0.0.1', GetLocalPort(1, 115)) ReceiveData(2, 2, 5)",
       "Function expected in argument 3!"},
      {"CreateServer(1, 0, '127.0.0.1') CreateServer(2, GetLocalPort(1, 115), '127.0.0.1')",
       "Socket error: address already in use"},
      {"CreateServer(1, 0, '10.255.255.1')", "Socket error: Cannot assign requested address"},
  };
  // Every case is played as an applet of its own, so the number 1 can be used again and again and
  // no object is left over from the case before.
  for (const Case& c : cases) {
    EXPECT_EQ(play_source(std::string(c.source) + "\n").error, c.error) << c.source;
  }
}

TEST_F(Network, NumberedObjectsReplaceTheirNamesake)
{
  // `first` keeps the port of the first server 1. The second server 1 gets a port of its own, so a
  // connect to the old port shows whether the first is still listening.
  Played p = play_source("CreateServer(1, 0, '127.0.0.1')\n"
                         "local first = GetLocalPort(1, 115)\n"
                         "CreateServer(1, 0, '127.0.0.1')\n"
                         "OpenConnection(5, '127.0.0.1', first)\n",
                         0);
  EXPECT_EQ(p.error, "Socket error: connection refused");  // the first server was closed
  // With nil in place of a number each call returns a handle, which the other functions accept
  // where a number would go. The last line closes the same handle twice to show what a closed one
  // reports.
  Played handles = play_source("local s = CreateServer(nil, 0, '127.0.0.1')\n"
                               "local c = OpenConnection(nil, '127.0.0.1', GetLocalPort(s, 115))\n"
                               "local u = CreateUDPObject(nil)\n"
                               "DebugPrint(GetLocalIP(c), GetLocalPort(u, 117) > 0)\n"
                               "CloseConnection(c) CloseServer(s) CloseUDPObject(u)\n"
                               "CloseConnection(c)\n");
  EXPECT_EQ(handles.out, "127.0.0.1 1\n");
  // A closed handle gives the general message, cut to its first line, and not "Could not find
  // client", which is kept for numbers.
  EXPECT_EQ(handles.error, pm_test::error_message(ERR_FINDARRAY).substr(0, pm_test::error_message(ERR_FINDARRAY).find('\n')));
}

}  // namespace
