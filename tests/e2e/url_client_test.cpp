// DownloadFile and UploadFile through the real player against scripted
// peers that record the raw request bytes and play canned replies, and
// against Python's http.server and pyftpdlib.
#include <string>
#include <vector>

#include "support/applet_run.h"
#include "support/net_peer.h"

namespace {

using pm_test::json_bytes;
using pm_test::NetPeer;
using pm_test::replace_all;
using pm_test::spit;

std::string replies_scenario(const std::vector<std::string>& replies)
{
  std::string scenario = "{\"replies\": [";
  for (size_t i = 0; i < replies.size(); i++) scenario += (i ? ", " : "") + json_bytes(replies[i]);
  return scenario + "]}";
}

class UrlClient : public pm_test::NetAppletTest {
 protected:
  // One HTTP exchange per reply; the requests the peer received.
  Played http(const std::vector<std::string>& replies, const std::string& source,
              std::vector<std::string>* requests = nullptr)
  {
    NetPeer peer(dir_ / "peer", "http", replies_scenario(replies));
    Played p = play_source(source, peer.port());
    peer.finish();
    if (requests)
      for (size_t i = 0; peer.has("req" + std::to_string(i) + ".bin"); i++)
        requests->push_back(peer.file("req" + std::to_string(i) + ".bin"));
    return p;
  }

  std::string python(const std::string& args)
  {
    return run("/usr/bin/python3 " + args).out;
  }
};

const std::string kHead = " HTTP/1.1\r\nTE: trailers\r\nConnection: close, TE\r\nHost: 127.0.0.1\r\n";
const std::string kAgent = "User-Agent: Pantomime 7.1\r\n";
const std::string kOk = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

TEST_F(UrlClient, RequestsAreSentByteForByte)
{
  struct Case {
    const char* call;
    std::string request;
  } cases[] = {
      {"DownloadFile('http://127.0.0.1:$PORT/a b/c?x=1&y=\"q\"+$')",
       "GET /a%20b/c?x=1&y=%22q%22%2b%24" + kHead + kAgent + "\r\n"},
      {"DownloadFile('http://127.0.0.1:$PORT/%41%20b%7e%4', {encoded = true})",
       "GET /A%20b%7e%4" + kHead + kAgent + "\r\n"},
      {"DownloadFile('HTTP://127.0.0.1:$PORT')", "GET /" + kHead + kAgent + "\r\n"},
      {"DownloadFile('http://127.0.0.1:$PORT/f', {post = 'a=1&b=2', useragent = 'Agent/2'})",
       "POST /f" + kHead +
           "User-Agent: Agent/2\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "Content-Length: 7\r\n\r\na=1&b=2\r\n"},
      {"DownloadFile('http://127.0.0.1:$PORT/', {post = '<x/>', posttype = 'text/xml', "
       "customheaders = 'X-One: 1\\r\\nX-Two: 2\\r\\n'})",
       "POST /" + kHead + kAgent +
           "Content-Type: text/xml\r\nContent-Length: 4\r\nX-One: 1\r\nX-Two: 2\r\n\r\n<x/>\r\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> requests;
    Played p = http({kOk}, std::string("local d, n = ") + c.call + "\nDebugPrint(d, n)\n", &requests);
    EXPECT_EQ(p.out, "ok 2\n") << c.call << "\n" << p.error;
    ASSERT_EQ(requests.size(), 1u) << c.call;
    EXPECT_EQ(requests[0], c.request) << c.call;
  }
}

TEST_F(UrlClient, ResponsesGiveTheirBodyOrTheirError)
{
  struct Case {
    std::string reply;
    const char* options;
    const char* out;    // printed body and count
    const char* error;  // or the error report
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", "{}", "hello 5", ""},
      {"HTTP/1.1 200 OK\r\ntransfer-encoding:  Chunked\r\n\r\n3;x=1\r\nabc\r\n2\r\nde\r\n0\r\nT: 1\r\n\r\n",
       "{}", "abcde 5", ""},
      {"HTTP/1.1 100 Continue\r\nX: y\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", "{}", "ok 2", ""},
      {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef", "{}", "abc 3", ""},
      {"HTTP/1.0 200 OK\r\n\r\nuntil close", "{}", "until close 11", ""},
      {"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", "{}", " 0", ""},
      {"HTTP/1.1 500 Broken\r\nContent-Length: 4\r\n\r\nfail", "{}", "fail 4", ""},
      {"HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone", "{}", "gone 4", ""},
      {"HTTP/1.1 302 Found\r\nLocation: /x\r\n\r\nmoved", "{redirect = false}", "moved 5", ""},
      {"HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone", "{fail404 = true}", "",
       "File /p not found on server!"},
      {"HTTP/1.1 401 Unauthorized\r\n\r\n", "{}", "", "Authentication required!"},
      {"HTTP/1.1 204 No Content\r\n\r\n", "{}", "", "HTTP error 204!"},
      {"HTTP/1.1 304 Not Modified\r\n\r\n", "{}", "", "HTTP error 304!"},
      {"HTTP/1.1 204 No Content\r\n\r\n", "{silentfail = true}", "HTTP error 204! -1", ""},
      {"HTTX/1.1 200 OK\r\n\r\n", "{}", "", "HTTP error 1001!"},
      {"HTTP/x 200 OK\r\n\r\n", "{}", "", "HTTP error 1002!"},
      {"HTTP/1.1-200 OK\r\n\r\n", "{}", "", "HTTP error 1003!"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nxx", "{}", "", "Unsupported HTTP transfer encoding!"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\nxx", "{}", "", "HTTP error 3000!"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1ffffffffffffffff\r\nxx", "{}", "",
       "HTTP error 3000!"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nxx", "{}", "", "HTTP error 3000!"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", "{}", "",
       "Connection was closed while receiving data!"},
      {"HTTP/1.1 302 Found\r\nLocation: /a\tb\r\n\r\n", "{}", "", "Invalid URL!"},
  };
  for (const Case& c : cases) {
    Played p = http({c.reply},
                     std::string("local d, n = DownloadFile('http://127.0.0.1:$PORT/p', ") + c.options +
                         ")\nDebugPrint(d, n)\n");
    EXPECT_EQ(p.out, *c.out ? std::string(c.out) + "\n" : "") << c.reply;
    EXPECT_EQ(p.error, c.error) << c.reply;
  }
}

TEST_F(UrlClient, RedirectsAreFollowedFiveTimes)
{
  std::string again = "HTTP/1.1 301 Moved\r\nLocation: http://127.0.0.1:{port}/again\r\nContent-Length: 5\r\n\r\nsixth";
  std::vector<std::string> requests;
  Played p = http({again, again, again, again, again, again},
                  "local d, n = DownloadFile('http://127.0.0.1:$PORT/start')\nDebugPrint(d, n)\n", &requests);
  EXPECT_EQ(p.out, "sixth 5\n") << p.error;
  ASSERT_EQ(requests.size(), 6u);
  EXPECT_EQ(requests[0].substr(0, 11), "GET /start ");
  EXPECT_EQ(requests[5].substr(0, 11), "GET /again ");
}

TEST_F(UrlClient, RelativeLocationsResolveAgainstTheRequest)
{
  std::vector<std::string> requests;
  Played p = http({"HTTP/1.1 302 Found\r\nLocation: next?x=1\r\n\r\n",
                   "HTTP/1.1 301 Moved\r\nLocation: /top\r\n\r\n",
                   "HTTP/1.1 302 Found\r\nLocation: ?q\r\n\r\n", kOk},
                  "local d, n = DownloadFile('http://127.0.0.1:$PORT/dir/page?old')\nDebugPrint(d, n)\n",
                  &requests);
  EXPECT_EQ(p.out, "ok 2\n") << p.error;
  ASSERT_EQ(requests.size(), 4u);
  const char* lines[] = {"GET /dir/page?old ", "GET /dir/next?x=1 ", "GET /top ", "GET /top?q "};
  for (int i = 0; i < 4; i++) EXPECT_EQ(requests[i].substr(0, std::string(lines[i]).size()), lines[i]);
}

TEST_F(UrlClient, BodiesGoToAFileAndGzipBytesStayAsSent)
{
  // The peer sends gzip bytes as Content-Encoding: they arrive unchanged,
  // which Python's own decoder confirms.
  std::string text = "compressed text\n";
  spit(dir_ / "plain", text);
  run("gzip -n -9 plain");
  std::string gz = pm_test::slurp(dir_ / "plain.gz");
  ASSERT_FALSE(gz.empty());
  std::string reply = "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " + std::to_string(gz.size()) +
                      "\r\n\r\n" + gz;
  Played p = http({reply}, "local d, n = DownloadFile('http://127.0.0.1:$PORT/z', {file = 'got.gz'})\n"
                           "DebugPrint('[' .. d .. ']', n)\n");
  EXPECT_EQ(p.out, "[] " + std::to_string(gz.size()) + "\n") << p.error;
  EXPECT_EQ(python("-c 'import gzip,sys; sys.stdout.write(gzip.open(\"got.gz\").read().decode())'"), text);
}

TEST_F(UrlClient, AFileThatCannotTakeTheBodyIsAFailure)
{
  // /dev/full takes a small body into its buffer and fails when it is
  // closed; a large one fails at once.
  std::string write = pm_test::error_message(ERR_WRITE);
  struct Case {
    std::string reply;
    std::string error;
  } cases[] = {
      {kOk, "Error closing file handle!"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 200000\r\n\r\n" + std::string(200000, 'b'),
       write.substr(0, write.find('\n'))},
  };
  for (const Case& c : cases) {
    Played p = http({c.reply}, "DownloadFile('http://127.0.0.1:$PORT/', {file = '/dev/full'})\nDebugPrint('no')\n");
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(p.error, c.error);
  }
}

TEST_F(UrlClient, ProgressCallbackSeesEveryBlockAndMayStop)
{
  std::string body(20000, 'x');
  std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 20000\r\n\r\n" + body;
  Played all = http({reply},
                    "local calls, last = 0, nil\n"
                    "local function cb(m) calls = calls + 1 last = m end\n"
                    "local d, n = DownloadFile('http://127.0.0.1:$PORT/', {file = 'all.bin'}, cb, 'ud')\n"
                    "DebugPrint(n, calls > 1, last.action, last.count, last.total, last.userdata)\n");
  EXPECT_EQ(all.out, "20000 1 0 20000 20000 ud\n") << all.error;
  EXPECT_EQ(pm_test::slurp(dir_ / "all.bin"), body);

  // Returning true stops the transfer; what arrived so far is the result.
  Played stop = http({reply},
                     "local function cb(m) return true end\n"
                     "local d, n = DownloadFile('http://127.0.0.1:$PORT/', {file = 'part.bin'}, cb)\n"
                     "DebugPrint('[' .. d .. ']', n > 0, n < 20000)\n"
                     "DebugPrint(n)\n");
  EXPECT_EQ(stop.out.substr(0, 7), "[] 1 1\n") << stop.error;
  std::string count = stop.out.substr(stop.out.find('\n') + 1);
  EXPECT_EQ(std::to_string(pm_test::slurp(dir_ / "part.bin").size()) + "\n", count);
}

TEST_F(UrlClient, TheTransfersOwnConnectionIsOutOfTheScriptsReach)
{
  // The callback finds the transfer's connection among the objects; closing
  // it fails, and the transfer goes on to the end.
  std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 20000\r\n\r\n" + std::string(20000, 'x');
  Played p = http({reply},
                  "local tried = 0\n"
                  "local function cb(m)\n"
                  "  if tried == 0 then\n"
                  "    local h = GetObjects(54)[0]\n"
                  "    ExitOnError(0) CloseConnection(h) GetConnectionIP(h) tried = GetLastError() ExitOnError(1)\n"
                  "  end\n"
                  "end\n"
                  "local d, n = DownloadFile('http://127.0.0.1:$PORT/', {}, cb)\n"
                  "DebugPrint(tried, n)\n");
  EXPECT_EQ(p.out, std::to_string(ERR_FINDARRAY) + " 20000\n") << p.error;
}

TEST_F(UrlClient, MultipartUploadMatchesItsContentLength)
{
  ASSERT_EQ(run("/usr/bin/convert -size 40x30 gradient:red-blue pic.png").status, 0);
  std::string png = pm_test::slurp(dir_ / "pic.png");
  ASSERT_GT(png.size(), 100u);
  std::vector<std::string> requests;
  Played p = http({"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nthx!"},
                  "local log = ''\n"
                  "local function cb(m) log = m.action .. '/' .. m.total end\n"
                  "local d, n = UploadFile('http://127.0.0.1:$PORT/up', {formdata = {\n"
                  "  {name = 'field', data = 'value \\0 bytes'},\n"
                  "  {name = 'picture', file = 'pic.png'},\n"
                  "  {name = 'note', data = 'hi', mimetype = 'text/plain', filealias = 'n.txt'}}}, cb)\n"
                  "DebugPrint(d, n, log)\n",
                  &requests);
  ASSERT_EQ(requests.size(), 1u) << p.error;
  const std::string& req = requests[0];
  EXPECT_EQ(req.substr(0, 9), "POST /up ");
  spit(dir_ / "req.bin", req);
  std::string parsed = python(pm_test::quote(pm_test::source_dir() + "/tests/e2e/net/multipart.py") + " req.bin");
  size_t body = req.size() - (req.find("\r\n\r\n") + 4);
  auto hex = [](const std::string& s) {
    std::string h;
    char buf[3];
    for (unsigned char c : s) {
      std::snprintf(buf, sizeof buf, "%02x", c);
      h += buf;
    }
    return h;
  };
  EXPECT_EQ(parsed, "length " + std::to_string(body) + " " + std::to_string(body) + "\n" +
                        "part field - - " + hex(std::string("value \0 bytes", 13)) + "\n" +
                        "part picture pic.png application/octet-stream " + hex(png) + "\n" +
                        "part note n.txt text/plain " + hex("hi") + "\n");
  // The response of an upload reports as UPLOADFILE_RESPONSE against its length.
  EXPECT_EQ(p.out, "thx! 4 1/4\n") << p.error;
  size_t type = req.find("Content-Type: multipart/form-data; boundary=---------Pantomime");
  EXPECT_NE(type, std::string::npos);
}

TEST_F(UrlClient, ProxyGetsTheWholeUrlAndItsOwnHost)
{
  std::vector<std::string> requests;
  Played p = http({kOk},
                  "local d, n = DownloadFile('http://origin.invalid:8080/p q?x', "
                  "{proxy = 'http://127.0.0.1:$PORT'})\nDebugPrint(d, n)\n",
                  &requests);
  EXPECT_EQ(p.out, "ok 2\n") << p.error;
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0],
            "GET http://origin.invalid:8080/p%20q?x HTTP/1.1\r\nTE: trailers\r\nConnection: close, TE\r\n"
            "Host: origin.invalid:8080\r\n" + kAgent + "\r\n");
}

TEST_F(UrlClient, CredentialsGoToTheirOwnHeaders)
{
  // Base64 of RFC 7617's example; the proxy's pair never reaches the origin.
  std::vector<std::string> requests;
  Played direct = http({"HTTP/1.1 401 Unauthorized\r\nContent-Length: 2\r\n\r\nno"},
                       "local d, n = DownloadFile('http://Aladdin:open sesame@127.0.0.1:$PORT/x')\n"
                       "DebugPrint(d, n)\n",
                       &requests);
  EXPECT_EQ(direct.out, "no 2\n") << direct.error;  // with credentials a 401 is a body
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], "GET /x" + kHead + kAgent + "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n\r\n");

  requests.clear();
  Played proxied = http({kOk},
                        "local d, n = DownloadFile('http://Aladdin:open sesame@origin.invalid/x', "
                        "{proxy = 'http://pu:pp@127.0.0.1:$PORT'})\nDebugPrint(d, n)\n",
                        &requests);
  EXPECT_EQ(proxied.out, "ok 2\n") << proxied.error;
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0],
            "GET http://origin.invalid/x HTTP/1.1\r\nTE: trailers\r\nConnection: close, TE\r\n"
            "Host: origin.invalid\r\n" + kAgent +
            "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\nProxy-Authorization: Basic cHU6cHA=\r\n\r\n");
}

TEST_F(UrlClient, BadUrlsAndOptionsAreRefusedBeforeAnyConnection)
{
  struct Case {
    const char* call;
    const char* error;
  } cases[] = {
      {"DownloadFile('gopher://127.0.0.1/')", "Unknown protocol!"},
      {"DownloadFile('http://127.0.0.1/a\\r\\nX-Evil: 1')", "Invalid URL!"},
      {"DownloadFile('ftp://127.0.0.1/a\\r\\ndele x')", "Invalid URL!"},
      {"DownloadFile('http://user@127.0.0.1/')", "Invalid URL!"},
      {"DownloadFile('http://:pw@127.0.0.1/')", "Invalid URL!"},
      {"DownloadFile('http://user:@127.0.0.1/')", "Invalid URL!"},
      {"DownloadFile('http://127.0.0.1:x/')", "Invalid URL!"},
      {"DownloadFile('http://127.0.0.1:99999/')", "Invalid URL!"},
      {"DownloadFile('ftp://127.0.0.1/file;type=x')", "Invalid URL!"},
      {"DownloadFile('http://127.0.0.1/', {proxy = 'socks://127.0.0.1'})", nullptr},
      {"DownloadFile('http://127.0.0.1/', {proxy = 'http://127.0.0.1/\\n'})", "Invalid URL!"},
      {"DownloadFile('ftp://127.0.0.1/', {proxy = 'http://127.0.0.1'})", nullptr},
      {"DownloadFile('http://127.0.0.1/%g', {encoded = true})", nullptr},
      {"DownloadFile('http://127.0.0.1/', {transfermode = 5})", nullptr},
      {"DownloadFile('http://127.0.0.1/', {post = ''})", nullptr},
      {"DownloadFile('http://127.0.0.1/', {}, 5)", "Function expected in argument 3!"},
      {"UploadFile('http://127.0.0.1/', {})", nullptr},
      {"UploadFile('http://127.0.0.1/', {data = 'x'})", nullptr},
      {"UploadFile('ftp://127.0.0.1/', {data = ''})", nullptr},
      {"UploadFile('http://127.0.0.1/', {formdata = {{data = 'x'}}})", "Table field \"Name\" must be specified!"},
      {"UploadFile('http://127.0.0.1/', {formdata = {{name = 'n'}}})", "Table field \"Data\" must be specified!"},
      {"UploadFile('http://127.0.0.1/', {formdata = {{name = 'n', data = 'x', mimetype = 't/t'}}})",
       "Table field \"FileAlias\" must be specified!"},
      {"UploadFile('http://127.0.0.1/', {formdata = {{name = 'n', data = 'x', filealias = 'a'}}})",
       "Table field \"MIMEType\" must be specified!"},
      {"UploadFile('http://127.0.0.1/', {formdata = {{name = '', data = 'x'}}})", nullptr},
      {"UploadFile('http://127.0.0.1/', {formdata = {{name = 5, data = 'x'}}})", "String expected!"},
      {"UploadFile('http://127.0.0.1/', {formdata = {5}})", "Subtable expected in table \"formdata\"!"},
      {"UploadFile('http://127.0.0.1/', {formdata = {{name = 'n', file = 'missing.bin'}}})",
       "Cannot read file missing.bin !"},
  };
  std::string usage = pm_test::error_message(ERR_WRONGUSAGE);
  usage = usage.substr(0, usage.find('\n'));
  for (const Case& c : cases) {
    Played p = play_source(std::string(c.call) + "\n", 0);
    EXPECT_EQ(p.error, c.error ? c.error : usage) << c.call;
  }
  Played quiet = play_source("local d, n = DownloadFile('gopher://x/', {silentfail = true})\nDebugPrint(d, n)\n", 0);
  EXPECT_EQ(quiet.out, "Unknown protocol! -1\n");
}

// ---- FTP against a scripted server ---------------------------------------------

class FtpScripted : public UrlClient {
 protected:
  struct Session {
    Played played;
    std::string control;  // the commands the server received
    std::string stored;   // the bytes of a STOR
  };

  Session ftp(const std::string& replies_json, const std::string& source, const std::string& extra = "")
  {
    std::string scenario = "{\"greeting\": " + json_bytes(greeting_) + ", \"data\": " + json_bytes(data_) +
                       extra + ", \"replies\": " + replies_json + "}";
    NetPeer peer(dir_ / "ftp", "ftp", scenario);
    Session s{play_source(source, peer.port()), {}, {}};
    peer.finish();
    s.control = peer.file("control.txt");
    s.stored = peer.file("stor.bin");
    return s;
  }

  static std::string replies(const std::string& pasv = "227 Entering Passive Mode ({h},{p1},{p2})\\r\\n",
                             const std::string& pass = "230 in\\r\\n")
  {
    return "{\"user\": \"331 pw\\r\\n\", \"pass\": \"" + pass + "\", \"pasv\": \"" + pasv +
           "\", \"type\": \"200 ok\\r\\n\", \"size\": \"213 5\\r\\n\", \"retr\": \"150 go\\r\\n\", "
           "\"stor\": \"150 go\\r\\n\"}";
  }

  std::string greeting_ = "220 ready\r\n";
  std::string data_ = "hello";
};

const char* kFtpGet = "local d, n = DownloadFile('ftp://127.0.0.1:$PORT/f.txt')\nDebugPrint(d, n)\n";

TEST_F(FtpScripted, DownloadSpeaksPassiveFtp)
{
  Session s = ftp(replies(), kFtpGet);
  EXPECT_EQ(s.played.out, "hello 5\n") << s.played.error;
  EXPECT_EQ(s.control, "user anonymous\npass anonymous@\npasv\ntype i\nsize /f.txt\nretr /f.txt\nquit\n");
}

TEST_F(FtpScripted, DataConnectionGoesToTheControlPeerWhateverPasvSays)
{
  Session s = ftp(replies(), kFtpGet, ", \"pasv_host\": \"10,9,9,9\"");
  EXPECT_EQ(s.played.out, "hello 5\n") << s.played.error;
}

TEST_F(FtpScripted, RepliesThatBreakTheRulesFail)
{
  struct Case {
    std::string greeting;
    std::string replies;
    const char* error;
  } cases[] = {
      {"220 ready\r\n", replies("227 Entering Passive Mode (127,0,0,1,{p1})\\r\\n"), "FTP error 2!"},
      {"220 ready\r\n", replies("227 Entering Passive Mode (127,0,0,1,300,{p2})\\r\\n"), "FTP error 2!"},
      {"220-Welcome\r\n221-other\r\n220 ready\r\n", replies(), "FTP error 1!"},
      {"220 ready\r\n", replies("227 ({h},{p1},{p2})\\r\\n", "530 no\\r\\n"), "FTP authentication failed!"},
      {"120 wait\r\n421 closing\r\n", replies(), "FTP error 0!"},
  };
  for (const Case& c : cases) {
    greeting_ = c.greeting;
    Session s = ftp(c.replies, kFtpGet);
    EXPECT_EQ(s.played.error, c.error) << c.greeting << c.replies;
  }
}

TEST_F(FtpScripted, MultiLineRepliesMayCarryFreeText)
{
  greeting_ = "120 soon\r\n220-Welcome\r\nfree text\r\n 12 indented\r\n220-more\r\n220 ready\r\n";
  Session s = ftp(replies(), kFtpGet);
  EXPECT_EQ(s.played.out, "hello 5\n") << s.played.error;
}

TEST_F(FtpScripted, TypeSuffixAndUploadedBytes)
{
  Session a = ftp(replies(), "local d, n = DownloadFile('ftp://u:p:w@127.0.0.1:$PORT/dir/f.txt;type=a')\n"
                             "DebugPrint(d, n)\n");
  EXPECT_EQ(a.played.out, "hello 5\n") << a.played.error;
  EXPECT_EQ(a.control, "user u\npass p:w\npasv\ntype a\nsize /dir/f.txt\nretr /dir/f.txt\nquit\n");

  Session u = ftp(replies(), "local r = UploadFile('ftp://127.0.0.1:$PORT/up.bin', {data = 'abc\\0\\255def'})\n"
                             "DebugPrint(r)\n");
  EXPECT_EQ(u.played.out, "Nil\n") << u.played.error;
  EXPECT_EQ(u.stored, std::string("abc\0\xff" "def", 8));
  EXPECT_EQ(u.control, "user anonymous\npass anonymous@\npasv\ntype i\nstor /up.bin\nquit\n");
}

TEST_F(FtpScripted, RetrReplyNamesTheSizeForTheProgress)
{
  std::string r = replies();
  r = replace_all(r, "213 5", "550 no size");
  r = replace_all(r, "150 go", "150 Opening data connection (5 bytes)");
  Session s = ftp(r, "local total = -1\n"
                     "local d, n = DownloadFile('ftp://127.0.0.1:$PORT/f', {}, function(m) total = m.total end)\n"
                     "DebugPrint(d, n, total)\n");
  EXPECT_EQ(s.played.out, "hello 5 5\n") << s.played.error;
}

// ---- Real servers ---------------------------------------------------------------

class RealServers : public UrlClient {
 protected:
  void SetUp() override
  {
    UrlClient::SetUp();
    std::filesystem::create_directories(dir_ / "root" / "ro");
    ASSERT_EQ(run("/usr/bin/convert -size 64x48 gradient:yellow-navy root/pic.png").status, 0);
    spit(dir_ / "root" / "lines.txt", "one\ntwo\n");
    png_ = pm_test::slurp(dir_ / "root" / "pic.png");
    ASSERT_GT(png_.size(), 100u);
  }
  std::string root_scenario(int count, const char* key) const
  {
    return "{\"root\": " + json_bytes((dir_ / "root").string()) + ", \"" + key + "\": " + std::to_string(count) + "}";
  }
  std::string png_;
};

TEST_F(RealServers, PythonHttpServerDeliversTheFileByteForByte)
{
  NetPeer server(dir_ / "http", "httpserver", root_scenario(3, "requests"));
  Played p = play_source(
      "local d, n = DownloadFile('http://127.0.0.1:$PORT/pic.png', {file = 'got.png'})\n"
      "DebugPrint(n)\n"
      "d, n = DownloadFile('http://127.0.0.1:$PORT/lines.txt')\n"
      "DebugPrint(d, n)\n"
      "DownloadFile('http://127.0.0.1:$PORT/none.txt', {fail404 = true})\n",
      server.port());
  EXPECT_EQ(p.out, std::to_string(png_.size()) + "\none\ntwo\n 8\n");
  EXPECT_EQ(p.error, "File /none.txt not found on server!");
  EXPECT_EQ(pm_test::slurp(dir_ / "got.png"), png_);
}

TEST_F(RealServers, PyftpdlibDownloadsAndUploads)
{
  struct Case {
    std::string source;
    std::string out;
    const char* error;
  } cases[] = {
      {"local d, n = DownloadFile('ftp://user:12345@127.0.0.1:$PORT/pic.png', {file = 'got.png'})\n"
       "DebugPrint(n)\n",
       std::to_string(png_.size()) + "\n", ""},
      {"local d, n = DownloadFile('ftp://127.0.0.1:$PORT/lines.txt;type=a')\nDebugPrint(d, n)\n",
       "one\r\ntwo\r\n 10\n", ""},
      {"local d, n = DownloadFile('ftp://127.0.0.1:$PORT/lines.txt', {transfermode = 105})\nDebugPrint(d, n)\n",
       "one\ntwo\n 8\n", ""},
      {"DownloadFile('ftp://user:12345@127.0.0.1:$PORT/missing.bin')\n", "", "File /missing.bin not found on server!"},
      {"DownloadFile('ftp://user:wrong@127.0.0.1:$PORT/pic.png')\n", "", "FTP authentication failed!"},
      {"UploadFile('ftp://user:12345@127.0.0.1:$PORT/ro/x.bin', {data = 'x'})\n", "", "Upload is not allowed!"},
      {"UploadFile('ftp://user:12345@127.0.0.1:$PORT/up.png', {file = 'root/pic.png'})\nDebugPrint('sent')\n",
       "sent\n", ""},
  };
  for (const Case& c : cases) {
    NetPeer server(dir_ / "ftpd", "ftpserver", root_scenario(1, "sessions"));
    Played p = play_source(c.source, server.port());
    server.finish();
    EXPECT_EQ(p.out, c.out) << c.source;
    EXPECT_EQ(p.error, c.error) << c.source;
  }
  EXPECT_EQ(pm_test::slurp(dir_ / "got.png"), png_);
  EXPECT_EQ(pm_test::slurp(dir_ / "root" / "up.png"), png_);
}

}  // namespace
