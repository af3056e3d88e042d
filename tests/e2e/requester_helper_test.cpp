// The requesters through the dialog helper, with fake yad and zenity
// programs that log the arguments they get (NUL-separated) and answer what
// each test lays out for them. PATH holds only the fakes; a listening socket
// stands for a Wayland compositor, so the session has a display but no X11
// (SDL's X11 box stays out of it and the message requester takes the list).
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/system_test_support.h"

namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

// The fake helper. Call n (from 1) leaves n.argv, n.stdin, n.lc_all and n.pid
// in calls/ and answers from what the test put there: n.out (printed as it
// is), n.names (NUL-separated names printed with the --separator it got and
// a final line end), n.status (its exit status, 0 without), n.do ("kill":
// SIGKILL itself after printing; "sleep": wait a minute).
const char* const kFake = R"(#!/usr/bin/python3
import os, sys, time
d = sys.argv[0].rsplit('/', 2)[0] + '/calls'
n = 1
while os.path.exists('%s/%d.argv' % (d, n)):
    n += 1
def put(name, data):
    with open('%s/%d.%s' % (d, n, name), 'wb') as f:
        f.write(data)
def get(name):
    try:
        with open('%s/%d.%s' % (d, n, name), 'rb') as f:
            return f.read()
    except FileNotFoundError:
        return None
put('lc_all', os.environb.get(b'LC_ALL', b''))
put('pid', str(os.getpid()).encode())
put('stdin', sys.stdin.buffer.read())
put('argv', b''.join(os.fsencode(a) + b'\0' for a in sys.argv[1:]))
out = get('out') or b''
names = get('names')
if names is not None:
    sep = b'|'
    for a in sys.argv[1:]:
        if a.startswith('--separator='):
            sep = os.fsencode(a)[len('--separator='):]
    out = sep.join(names.split(b'\0')) + b'\n'
try:
    sys.stdout.buffer.write(out)
    sys.stdout.buffer.flush()
except BrokenPipeError:
    pass
todo = get('do')
if todo == b'kill':
    os.kill(os.getpid(), 9)
if todo == b'sleep':
    time.sleep(60)
status = get('status')
sys.exit(int(status) if status else 0)
)";

class RequesterHelper : public system_test::SystemTest {
 protected:
  void SetUp() override
  {
    SystemTest::SetUp();
    fs::create_directories(dir_ / "bin");
    fs::create_directories(dir_ / "calls");
    // Something that accepts connections where WAYLAND_DISPLAY points.
    listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener_, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = (dir_ / "wayland-test").string();
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener_, 64), 0);
  }
  void TearDown() override
  {
    if (listener_ >= 0) close(listener_);
    SystemTest::TearDown();
  }

  void fake(const std::string& tool)
  {
    pm_test::spit(dir_ / "bin" / tool, kFake);
    fs::permissions(dir_ / "bin" / tool, fs::perms::owner_all);
  }
  void answer(int call, const std::string& out, int status = 0)
  {
    put("calls/" + std::to_string(call) + ".out", out);
    if (status) put("calls/" + std::to_string(call) + ".status", std::to_string(status));
  }
  void answer_names(int call, const Strings& names)
  {
    std::string joined;
    for (const std::string& n : names) joined += (joined.empty() ? "" : std::string(1, '\0')) + n;
    put("calls/" + std::to_string(call) + ".names", joined);
  }
  void act(int call, const std::string& what) { put("calls/" + std::to_string(call) + ".do", what); }

  Strings argv_of(int call) const
  {
    std::string raw = file("calls/" + std::to_string(call) + ".argv");
    Strings out;
    size_t start = 0;
    for (size_t nul; (nul = raw.find('\0', start)) != std::string::npos; start = nul + 1)
      out.push_back(raw.substr(start, nul - start));
    return out;
  }
  std::string stdin_of(int call) const { return file("calls/" + std::to_string(call) + ".stdin"); }
  int calls() const
  {
    int n = 0;
    while (fs::exists(dir_ / "calls" / (std::to_string(n + 1) + ".argv"))) n++;
    return n;
  }

  // The session: the socket as the display, PATH with only the fakes.
  std::string session(const std::string& extra = "") const
  {
    return "WAYLAND_DISPLAY=" + pm_test::quote((dir_ / "wayland-test").string()) +
           " PATH=" + pm_test::quote((dir_ / "bin").string()) + " " + extra;
  }
  std::string play(const std::string& source, const std::string& extra = "", const std::string& options = "")
  {
    return ok_env(source, session(extra), options);
  }
  std::string err() const { return file("stderr.txt"); }

  int listener_ = -1;
};

const std::string kAll = "--file-filter=All files | *";

// Every requester once, through yad: the exact argument vectors, the rows on
// standard input, and what the answers become.
TEST_F(RequesterHelper, YadGetsOneArgumentPerText)
{
  fake("yad");
  answer(1, "1\n");
  answer(2, "/data/pics/a b.png\n");
  answer(3, "/tmp/x/new.txt\n");
  answer_names(4, {"/d/one.txt", "/d/two words.txt"});
  answer(5, "/srv/data/\n");
  answer(6, "secret\n");
  answer(7, "2\n");
  answer(8, "DejaVu Sans|Bold Oblique|17\n");
  answer(9, "#c80a0b\n");
  std::string out = play(
      "DebugPrint(SystemRequest('--version', 'Body\\\\path\\nline', 'Yes|No|Cancel', 2))\n"
      "DebugPrint(FileRequest('Open', 'png|.jpg', 0, '/data/pics', 'a b.png'))\n"
      "DebugPrint(FileRequest('Save', '', 2, '/tmp/x/', 'new.txt'))\n"
      "local l = FileRequest('Several', 'txt', 1, '/d')\nDebugPrint(l[0], l[1], l[2] == '', ListItems(l))\n"
      "DebugPrint(PathRequest('Folder', 0, '/srv/data'))\n"
      "DebugPrint(StringRequest('', 'Name_x:', 'abc', 0, 0, 1))\n"
      "DebugPrint(ListRequest('Pick', 'Which?', {'a', 'two\\nlines', ''}, 1))\n"
      "local f = FontRequest('Font', 'DejaVu Sans', 12)\n"
      "DebugPrint(f.name, f.size, f.weight, f.slant, f.bold, f.italic, f.underline, f.strikeout, f.color)\n"
      "DebugPrint(ColorRequest('Colour', 0x12AB34))\n");
  EXPECT_EQ(out,
            "2\n/data/pics/a b.png\n/tmp/x/new.txt\n/d/one.txt /d/two words.txt 1 3\n/srv/data\nsecret 1\n2\n"
            "DejaVu Sans Bold Italic 17 200 100 1 1 0 0 0\n13109771\n");
  EXPECT_EQ(err(), "");
  auto with = [](const char* kind, const std::string& title, Strings rest) {
    Strings v = {kind, "--title=" + title, "--center", "--no-markup"};
    v.insert(v.end(), rest.begin(), rest.end());
    return v;
  };
  ASSERT_EQ(calls(), 9);
  EXPECT_EQ(argv_of(1), with("--list", "--version",
                             {"--text=Body\\\\path\nline", "--image=dialog-error", "--no-headers", "--column=Index:HD",
                              "--column=Item", "--print-column=1", "--separator="}));
  EXPECT_EQ(stdin_of(1), "0\nYes\n1\nNo\n2\nCancel\n");
  EXPECT_EQ(argv_of(2), with("--file", "Open",
                             {"--filename=/data/pics/a b.png",
                              "--file-filter=Files (*.png;*.jpg) | *.[pP][nN][gG] *.[jJ][pP][gG]", kAll}));
  EXPECT_EQ(argv_of(3), with("--file", "Save", {"--save", "--confirm-overwrite", "--filename=/tmp/x/new.txt", kAll}));
  Strings several = argv_of(4);
  ASSERT_EQ(several.size(), 9u);
  EXPECT_TRUE(std::regex_match(several[5], std::regex("--separator=\n[0-9a-f]{16}"))) << several[5];
  several[5] = "SEP";
  EXPECT_EQ(several, with("--file", "Several",
                          {"--multiple", "SEP", "--filename=/d/", "--file-filter=Files (*.txt) | *.[tT][xX][tT]", kAll}));
  EXPECT_EQ(argv_of(5), with("--file", "Folder", {"--directory", "--filename=/srv/data"}));
  EXPECT_EQ(argv_of(6), with("--entry", "Input requester", {"--text=Name_x:", "--entry-text=abc", "--hide-text"}));
  EXPECT_EQ(argv_of(7), with("--list", "Pick",
                             {"--text=Which?", "--no-headers", "--column=Index:HD", "--column=Item", "--print-column=1",
                              "--separator="}));
  EXPECT_EQ(stdin_of(7), "0\na\n1\ntwo lines\n2\n \n");
  EXPECT_EQ(argv_of(8), with("--font", "Font", {"--fontname=DejaVu Sans 12", "--separate-output"}));
  EXPECT_EQ(argv_of(9), with("--color", "Colour", {"--init-color=#12ab34"}));
  // The player runs under LC_ALL=C: the helper gets a UTF-8 character type.
  EXPECT_EQ(file("calls/1.lc_all"), "C.UTF-8");
  EXPECT_EQ(stdin_of(2), "");
}

TEST_F(RequesterHelper, ZenityGetsItsOwnVectors)
{
  fake("zenity");
  answer(1, "0\n");
  answer(2, "/a/b.txt\n");
  answer(3, "typed\n");
  answer(4, "rgb(200,10,11)\n");
  std::string out = play(
      "DebugPrint(SystemRequest('T', 'a <b> & c\\\\d', 'OK|Cancel'))\n"
      "DebugPrint(FileRequest('F', 'txt', 2, '/a', 'b.txt'))\n"
      "DebugPrint(StringRequest('S', 'x_y', 'start'))\n"
      "DebugPrint(ColorRequest('C'))\n"
      "local f = FontRequest('Font', 'Serif', 9)\nDebugPrint(f.name, f.size)\n");
  EXPECT_EQ(out, "1\n/a/b.txt\ntyped 1\n13109771\nSerif 9\n");
  ASSERT_EQ(calls(), 4);
  EXPECT_EQ(argv_of(1), (Strings{"--list", "--title=T", "--text=a &lt;b&gt; &amp; c\\\\d", "--hide-header",
                                 "--column=Index", "--column=Item", "--hide-column=1", "--print-column=1"}));
  EXPECT_EQ(stdin_of(1), "0\nOK\n1\nCancel\n");
  EXPECT_EQ(argv_of(2), (Strings{"--file-selection", "--title=F", "--save", "--confirm-overwrite", "--filename=/a/b.txt",
                                 "--file-filter=Files (*.txt) | *.[tT][xX][tT]", kAll}));
  EXPECT_EQ(argv_of(3), (Strings{"--entry", "--title=S", "--text=x__y", "--entry-text=start"}));
  EXPECT_EQ(argv_of(4), (Strings{"--color-selection", "--title=C"}));
  // No font chooser: the start values come back and the line says why.
  EXPECT_EQ(err(), "pantomime: FontRequest: zenity has no font chooser\n");
}

// What each exit means: 0 answers, 1 and yad's 252 cancel, anything else
// (a status or a signal) is a failure, answered as without a window and said.
TEST_F(RequesterHelper, ExitStatusesAndSignals)
{
  fake("yad");
  answer(1, "typed\n");
  answer(2, "ignored\n", 1);
  answer(3, "", 252);
  answer(4, "", 255);
  answer(5, "half an answer");
  act(5, "kill");
  answer(6, "3\n", 70);
  std::string out = play(
      "for i = 1, 5 do DebugPrint(StringRequest('t', 'b', 'x')) end\n"
      "DebugPrint(ListRequest('t', 'b', {'a', 'b', 'c', 'd'}))\n");
  EXPECT_EQ(out, "typed 1\n 0\n 0\n 0\n 0\n-1\n");
  EXPECT_EQ(err(),
            "pantomime: StringRequest: yad exited with status 255\n"
            "pantomime: StringRequest: yad was ended by signal 9\n"
            "pantomime: ListRequest: yad exited with status 70\n");
}

// Answers as bytes: empty ones, UTF-8, bytes that are no UTF-8, names with
// blanks, bars and line breaks, choices in one and in two folders.
TEST_F(RequesterHelper, AnswersKeepTheirBytes)
{
  fake("yad");
  answer(1, "\n");
  answer(2, "");
  answer(3, "\n");
  answer(4, "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac\n");
  answer(5, "/d/raw \xff name\n");
  answer(6, "/d/a b|c\nd.txt\n");
  answer_names(7, {"/one/x", "/two/y", "/one/z"});
  answer_names(8, {"/f/a", "/f/b\nc"});
  answer(9, "");
  answer(10, "\n");
  // The font record holds 255 bytes: the family ends before a character
  // that would not fit whole.
  answer(11, std::string(254, 'f') + "\xc3\xbc|Bold|9\n");
  std::string out = play(
      "DebugPrint(StringRequest('t', 'b'))\n"
      "DebugPrint(FileRequest('t') == '')\n"
      "DebugPrint(ListRequest('t', 'b', {'a'}))\n"
      "DebugPrint(StringRequest('t', 'b'))\n"
      "DebugPrint(FileRequest('t') == '/d/raw \\xff name')\n"
      "DebugPrint(FileRequest('t') == '/d/a b|c\\nd.txt')\n"
      "local l = FileRequest('t', '', 1)\nDebugPrint(l[0], l[1], l[2], l[3] == '')\n"
      "l = FileRequest('t', '', 1)\nDebugPrint(l[0], l[1] == '/f/b\\nc', l[2] == '')\n"
      "DebugPrint(ColorRequest('t'))\n"
      "DebugPrint(FileRequest('t', '', 0, '/raw\\xff', 'x') == '')\n"
      "DebugPrint(FontRequest('t').family)\n");
  EXPECT_EQ(out, " 1\n1\n-1\nGr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac 1\n1\n1\n/one/x /two/y /one/z 1\n/f/a 1 1\n-1\n1\n" +
                     std::string(254, 'f') + "\n");
  // A name the file system gave (no UTF-8) starts the next requester as it is.
  EXPECT_EQ(argv_of(6)[4], "--filename=/d/raw \xff name");
  EXPECT_EQ(argv_of(10)[4], "--filename=/raw\xff/x");
  EXPECT_EQ(err(), "pantomime: ColorRequest: yad gave an answer that means nothing here: \n");
}

TEST_F(RequesterHelper, Latin1ModeConvertsBothWays)
{
  fake("yad");
  answer(1, "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac\n");  // the euro sign has no Latin-1 form: asked again
  answer(2, "Gr\xc3\xbc\xc3\x9f" "e\n");
  answer_names(3, {"/d/\xc3\xa4.txt", "/d/\xe2\x82\xac.txt", "/d/\xff.txt"});
  answer(4, "Fl\xc3\xbc|Regular|10\n");
  std::string out = play(
      "local s, ok = StringRequest('T\\xe4', 'B\\xfc', 'Gr\\xfc\\xdfe')\nDebugPrint(s == 'Gr\\xfc\\xdfe', ok)\n"
      "local l = FileRequest('t', '', 1)\nDebugPrint(l[0] == '/d/\\xe4.txt', l[1] == '')\n"
      "local f = FontRequest('t')\nDebugPrint(f.family == 'Fl\\xfc')\n",
      "", "-ENCODING iso8859_1");
  EXPECT_EQ(out, "1 1\n1 1\n1\n");
  EXPECT_EQ(argv_of(1)[4], "--text=B\xc3\xbc");
  EXPECT_EQ(argv_of(1)[1], "--title=T\xc3\xa4");
  EXPECT_EQ(argv_of(1)[5], "--entry-text=Gr\xc3\xbc\xc3\x9f" "e");
  EXPECT_EQ(argv_of(2)[5], "--entry-text=Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac");
  EXPECT_EQ(err(), "pantomime: FileRequest: 2 chosen name(s) left out: not ISO 8859-1 text\n");
}

// A number requester asks again with the last valid text; a text longer than
// maxlen is cut to maxlen characters; a text that is no UTF-8 is refused
// before anything starts.
TEST_F(RequesterHelper, StringRequesterChecksWhatComesBack)
{
  fake("yad");
  answer(1, "1.2.3\n");
  answer(2, "-12.5\n");
  answer(3, "Gr\xc3\xbc\xc3\x9f" "e\n");
  answer(4, "12\n");
  std::string out = play(
      "DebugPrint(StringRequest('t', 'b', '4', 3))\n"
      "DebugPrint(StringRequest('t', 'b', '', 0, 3))\n"
      "DebugPrint(StringRequest('t', 'b', '1e2', 3))\n");
  EXPECT_EQ(out, "-12.5 1\nGr\xc3\xbc 1\n12 1\n");
  EXPECT_EQ(argv_of(1).back(), "--entry-text=4");
  EXPECT_EQ(argv_of(2).back(), "--entry-text=4");
  // A default that is a number to the script but not to the requester starts at 0.
  EXPECT_EQ(argv_of(4).back(), "--entry-text=0");
  EXPECT_EQ(error_env("StringRequest('t', 'bad \\xff')", session()), system_test::message(ERR_TEXTCONVERT));
  EXPECT_EQ(calls(), 4);
}

TEST_F(RequesterHelper, OutputOverSixteenMebibytesIsNoAnswer)
{
  fake("yad");
  answer(1, std::string(17u << 20, 'x') + "\n");
  EXPECT_EQ(play("DebugPrint(StringRequest('t', 'b'))\n"), " 0\n");
  EXPECT_EQ(err(), "pantomime: StringRequest: yad printed more than 16 MiB\n");
}

// Which helper: PANTOMIME_DIALOG first, else yad, then zenity; and what is
// said when the session lacks one or its display.
TEST_F(RequesterHelper, ChoosingTheHelperAndSayingWhatIsMissing)
{
  const std::string source = "DebugPrint(StringRequest('t', 'b', 'x'))\nDebugPrint(SystemRequest('T', 'B', 'OK'))\n";
  fake("zenity");
  answer(1, "from zenity\n");
  answer(2, "0\n");
  EXPECT_EQ(play(source), "from zenity 1\n0\n");
  fake("yad");
  answer(3, "from yad\n");
  answer(4, "0\n");
  EXPECT_EQ(play(source), "from yad 1\n0\n");
  answer(5, "zenity again\n");
  EXPECT_EQ(play("DebugPrint(StringRequest('t', 'b', 'x'))\n", "PANTOMIME_DIALOG=zenity"), "zenity again 1\n");
  EXPECT_EQ(argv_of(5), (Strings{"--entry", "--title=t", "--text=b", "--entry-text=x"}));
  EXPECT_EQ(calls(), 5);
  struct Case {
    std::string env;
    const char* why;
  } cases[] = {
      {"PANTOMIME_DIALOG=kdialog", "PANTOMIME_DIALOG names neither yad nor zenity: kdialog"},
      {"PANTOMIME_DIALOG=/nowhere/yad", "PANTOMIME_DIALOG /nowhere/yad cannot be run"},
      {"PATH=/nonexistent", "no yad or zenity on PATH"},
      {"WAYLAND_DISPLAY=", "no DISPLAY or WAYLAND_DISPLAY"},
      {"WAYLAND_DISPLAY=/nonexistent/socket", "cannot reach WAYLAND_DISPLAY /nonexistent/socket"},
      {"WAYLAND_DISPLAY= DISPLAY=:59999", "cannot reach DISPLAY :59999"},
      {"WAYLAND_DISPLAY=rel XDG_RUNTIME_DIR=", "cannot reach WAYLAND_DISPLAY rel"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(play(source, c.env), " 0\n0\n") << c.env;
    std::string why = std::string("pantomime: StringRequest: ") + c.why + "\npantomime: SystemRequest: " + c.why +
                      "\nT: B [OK]\n";
    EXPECT_EQ(err(), why) << c.env;
  }
  EXPECT_EQ(calls(), 5);
}

// A quit (Ctrl+C) while the helper waits ends it at once: the helper gets
// SIGTERM and is reaped, the script stops at its next line.
TEST_F(RequesterHelper, AQuitEndsTheWaitingHelper)
{
  fake("yad");
  act(1, "sleep");
  std::string applet = compile_tl("DebugPrint('before')\nlocal s = StringRequest('t', 'b')\nDebugPrint('after', s)\n");
  std::string line = "cd " + pm_test::quote(dir_.string()) + " && exec env CI=1 LC_ALL=C ASAN_OPTIONS=exitcode=99 " + env(session()) +
                     pm_test::quote(pm_test::player_path()) + " " + device() + " -QUIET " + applet + " 2>" +
                     pm_test::quote((dir_ / "stderr.txt").string());
  pid_t player = fork();
  ASSERT_GE(player, 0);
  if (player == 0) {
    execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(dir_ / "calls" / "1.stdin") && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(fs::exists(dir_ / "calls" / "1.stdin"));
  pid_t helper = std::stoi(file("calls/1.pid"));
  auto asked = std::chrono::steady_clock::now();
  kill(player, SIGINT);
  int status = 0;
  while (waitpid(player, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  auto took = std::chrono::steady_clock::now() - asked;
  if (kill(player, 0) == 0) {
    kill(player, SIGKILL);
    waitpid(player, &status, 0);
    FAIL() << "the player did not end";
  }
  EXPECT_LT(took, std::chrono::seconds(5));
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(debug_text(), "before\n");
  EXPECT_NE(kill(helper, 0), 0) << "the helper still runs";
  EXPECT_EQ(err(), "");
}

}  // namespace
