#include "stdlib/net/url_client.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/args/command_args.h"
#include "core/error/error.h"
#include "core/files/vfs.h"
#include "core/vm/vm.h"
#include "platform/clock.h"
#include "stdlib/net/ftp_reply.h"
#include "stdlib/net/http_reader.h"
#include "stdlib/net/inet_address.h"
#include "stdlib/net/net_engines.h"
#include "stdlib/net/net_objects.h"
#include "stdlib/net/net_settings.h"
#include "stdlib/net/url_text.h"

namespace {

constexpr int kMaxRedirects = 5;

struct FormPart {
  std::string name;
  std::string mimetype;  // empty for a plain field
  std::string filealias;
  std::string data;
  FileHandle* file = nullptr;
  uint64_t bytes = 0;
  std::string head;  // the part's lines before its bytes
};

struct Options {
  int transfermode = FTPBINARY;
  bool has_file = false;
  std::string file;
  bool encoded = false;
  bool has_proxy = false;
  std::string proxy;
  bool silentfail = false;
  std::string customheaders;
  bool has_data = false;
  std::string data;
  bool fail404 = false;
  bool redirect = true;
  bool has_post = false;
  std::string post;
  std::string posttype = "application/x-www-form-urlencoded";
  std::string useragent = "Pantomime 7.1";
  bool has_formdata = false;
};

// A connection of the transfer: closed when the guard goes.
struct Connection {
  VmState* vm = nullptr;
  NetClient* c = nullptr;
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { close(); }
  void close()
  {
    if (c) net_client_free(vm, c);
    c = nullptr;
  }
};

// Everything one transfer holds, released whichever way it ends.
struct Transfer {
  VmState* vm = nullptr;
  bool upload = false;
  bool ftp = false;
  bool has_callback = false;
  bool has_userdata = false;
  Options o;
  std::vector<FormPart> parts;
  std::string boundary;
  FileHandle* body_file = nullptr;    // download target
  FileHandle* upload_file = nullptr;  // FTP upload source
  std::string body;                   // memory target
  uint64_t body_count = 0;
  int64_t abort_count = 0;  // the carrying connection's progress count at an abort
  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer()
  {
    for (FormPart& p : parts)
      if (p.file) vfs_close(p.file);
    if (body_file) vfs_close(body_file);
    if (upload_file) vfs_close(upload_file);
  }
};

bool aborted_by_callback(ErrorCode code) { return code == ERR_USERABORT && !err_stop_flag(); }

// ---- Options ----------------------------------------------------------------------

// Pushes table[field] of the table at index; false (nothing pushed) when nil.
bool push_field(VmState* vm, int table, const char* field)
{
  vm_push_string(vm, field);
  vm_get_table(vm, table < 0 ? table - 1 : table);
  if (vm_type(vm, -1) == VM_TNIL) {
    vm_set_top(vm, -2);
    return false;
  }
  return true;
}

// A text option (raises ERR_STREXPECTED for another type); true when given.
bool opt_text(VmState* vm, const char* field, std::string* out)
{
  if (!push_field(vm, 2, field)) return false;
  size_t n = 0;
  const char* text = arg_check_string_field(vm, -1, &n, field);
  out->assign(text, n);
  vm_set_top(vm, -2);
  return true;
}

// A switch option: nil, false, 0 and "" are off.
bool opt_switch(VmState* vm, const char* field, bool def)
{
  if (!push_field(vm, 2, field)) return def;
  bool on = true;
  switch (vm_type(vm, -1)) {
    case VM_TBOOLEAN: on = vm_to_boolean(vm, -1) != 0; break;
    case VM_TNUMBER: on = vm_to_number(vm, -1) != 0; break;
    case VM_TSTRING: on = vm_strlen(vm, -1) > 0; break;
    default: break;
  }
  vm_set_top(vm, -2);
  return on;
}

// A text field of a form part (the part's table is on the top): 0 when
// absent, 1 when read, or ERR_STRINGEXPECTED.
int part_text(VmState* vm, const char* field, std::string* out, ErrorCode* code)
{
  if (!push_field(vm, -1, field)) return 0;
  if (vm_type(vm, -1) != VM_TSTRING) {
    vm_set_top(vm, -2);
    *code = ERR_STRINGEXPECTED;
    return 0;
  }
  size_t n = vm_strlen(vm, -1);
  out->assign(vm_to_string(vm, -1), n);
  vm_set_top(vm, -2);
  return 1;
}

std::string file_part_of(const std::string& path)
{
  size_t cut = path.find_last_of("/\\:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

ErrorCode read_part(Transfer& t, FormPart* part)
{
  VmState* vm = t.vm;
  ErrorCode code = ERR_NONE;
  std::string file;
  int has_name = part_text(vm, "name", &part->name, &code);
  if (code) return code;
  if (!has_name) {
    set_error_arg_string("Name");
    return ERR_MISSINGFIELD;
  }
  if (part->name.empty()) return ERR_WRONGUSAGE;
  int has_file = part_text(vm, "file", &file, &code);
  if (code) return code;
  int has_data = part_text(vm, "data", &part->data, &code);
  if (code) return code;
  if (has_file && has_data) return ERR_WRONGUSAGE;
  if (!has_file && !has_data) {
    set_error_arg_string("Data");
    return ERR_MISSINGFIELD;
  }
  if (has_data && part->data.empty()) return ERR_WRONGUSAGE;
  int has_mime = part_text(vm, "mimetype", &part->mimetype, &code);
  if (code) return code;
  int has_alias = part_text(vm, "filealias", &part->filealias, &code);
  if (code) return code;
  if (has_mime && part->mimetype.empty()) return ERR_WRONGUSAGE;
  if (has_file) {
    part->file = vfs_open(file.c_str(), VFS_READ | VFS_ADAPTERS, nullptr);
    if (!part->file) {
      set_error_arg_string(file.c_str());
      return ERR_READFILE;
    }
    int64_t size = vfs_size(part->file);
    if (size < 0) return ERR_FILESIZE;
    if (size == 0) return ERR_WRONGUSAGE;
    part->bytes = static_cast<uint64_t>(size);
    if (!has_mime) part->mimetype = "application/octet-stream";
    if (!has_alias) part->filealias = file_part_of(file);
    has_mime = has_alias = 1;
  } else {
    part->bytes = part->data.size();
  }
  if (has_alias && !has_mime) {
    set_error_arg_string("MIMEType");
    return ERR_MISSINGFIELD;
  }
  if (has_mime && !has_alias) {
    set_error_arg_string("FileAlias");
    return ERR_MISSINGFIELD;
  }
  return ERR_NONE;
}

ErrorCode read_formdata(Transfer& t)
{
  VmState* vm = t.vm;
  if (!push_field(vm, 2, "formdata")) return ERR_NONE;
  t.o.has_formdata = true;
  if (vm_type(vm, -1) != VM_TTABLE) {
    vm_set_top(vm, -2);
    set_error_arg_string("formdata");
    return ERR_TABEXPECTED2;
  }
  ErrorCode code = ERR_NONE;
  for (int i = 0; !code; i++) {
    vm_raw_get_index(vm, -1, i);
    int type = vm_type(vm, -1);
    if (type == VM_TNIL) {
      vm_set_top(vm, -2);
      break;
    }
    if (type != VM_TTABLE) {
      set_error_arg_string("formdata");
      code = ERR_TABEXPECTED2;
    } else {
      t.parts.emplace_back();
      code = read_part(t, &t.parts.back());
    }
    vm_set_top(vm, -2);
  }
  vm_set_top(vm, -2);
  return code;
}

// Reads the options table (argument 2); argument errors raise at once.
ErrorCode read_options(Transfer& t)
{
  VmState* vm = t.vm;
  Options& o = t.o;
  if (arg_is_absent(vm, 2) || vm_type(vm, 2) == VM_TNIL) return ERR_NONE;
  arg_check_table(vm, 2);
  o.silentfail = opt_switch(vm, "silentfail", false);
  int present = 0;
  opt_get_int(vm, 2, "transfermode", &o.transfermode, &present);
  if (present && o.transfermode != FTPBINARY && o.transfermode != FTPASCII) return ERR_WRONGUSAGE;
  o.has_file = opt_text(vm, "file", &o.file);
  o.encoded = opt_switch(vm, "encoded", false);
  o.has_proxy = opt_text(vm, "proxy", &o.proxy);
  opt_text(vm, "customheaders", &o.customheaders);
  if (t.upload) {
    o.has_data = opt_text(vm, "data", &o.data);
    if (o.has_data && (o.data.empty() || o.has_file)) return ERR_WRONGUSAGE;
    return read_formdata(t);
  }
  o.fail404 = opt_switch(vm, "fail404", false);
  o.redirect = opt_switch(vm, "redirect", true);
  o.has_post = opt_text(vm, "post", &o.post);
  if (o.has_post && o.post.empty()) return ERR_WRONGUSAGE;
  opt_text(vm, "posttype", &o.posttype);
  opt_text(vm, "useragent", &o.useragent);
  return ERR_NONE;
}

// ---- Reading from a connection ------------------------------------------------

// Lines and bytes of one connection; body bytes go to the transfer's file or
// memory and count for the progress callback, nothing else does.
struct ConnectionReader : PeerReader {
  Transfer& t;
  NetClient* c;
  ConnectionReader(Transfer& transfer, NetClient* client) : t(transfer), c(client) {}

  ErrorCode finish(const ReceiveResult& r, bool body)
  {
    if (body) t.body_count += r.count;
    if (aborted_by_callback(r.code)) t.abort_count = c->progress_count;
    return receive_outcome(r);
  }
  ReceiveTarget body_target()
  {
    ReceiveTarget target;
    if (t.body_file)
      target.file = t.body_file;
    else
      target.text = &t.body;
    return target;
  }
  ErrorCode line(char* buffer, size_t capacity) override
  {
    c->progress_callback = 0;
    ReceiveTarget target;
    target.buffer = buffer;
    target.capacity = capacity;
    return finish(net_receive(t.vm, c, RECEIVE_LINE, 0, true, target), false);
  }
  ErrorCode bytes(uint64_t count, bool body) override
  {
    c->progress_callback = body && t.has_callback;
    ReceiveTarget target = body ? body_target() : ReceiveTarget{};
    return finish(net_receive(t.vm, c, RECEIVE_BYTES, count, true, target), body);
  }
  ErrorCode rest() override
  {
    c->progress_callback = t.has_callback;
    ReceiveTarget target = body_target();
    ReceiveResult r = net_receive(t.vm, c, RECEIVE_ALL, 0, true, target);
    // The server ends such a body by closing, also when it is empty.
    if (!r.code && r.status == SOCK_CLOSED) r.status = SOCK_DONE;
    return finish(r, true);
  }
};

// ---- Connections ----------------------------------------------------------------

void start_progress(Transfer& t, NetClient* c, int action, int64_t total)
{
  c->progress_callback = t.has_callback;
  c->progress_userdata = t.has_userdata;
  c->progress_action = action;
  c->progress_count = 0;
  c->progress_total = total;
}

ErrorCode connect_to(Transfer& t, const std::string& host, int port, Connection* out)
{
  NetClient* c = nullptr;
  ErrorCode code = net_client_connect(t.vm, kAutomaticId, host.c_str(), port, &c);
  if (code) return code;
  // The transfer reads its own connections: no event is raised for them,
  // and no command reaches them.
  c->data_pending = 1;
  c->closed = 1;
  c->transfer_owned = 1;
  out->vm = t.vm;
  out->c = c;
  return ERR_NONE;
}

// A send that may carry body bytes for the progress callback.
ErrorCode send(Transfer& t, NetClient* c, const std::string& text)
{
  ErrorCode code = net_send_all(t.vm, c, text.data(), text.size());
  if (aborted_by_callback(code)) t.abort_count = c->progress_count;
  return code;
}

ErrorCode open_body_file(Transfer& t)
{
  if (!t.o.has_file || t.upload) return ERR_NONE;
  t.body_file = vfs_open(t.o.file.c_str(), VFS_WRITE | VFS_ADAPTERS, nullptr);
  if (t.body_file) return ERR_NONE;
  set_error_arg_string(t.o.file.c_str());
  return ERR_WRITEFILE;
}

// ---- HTTP -------------------------------------------------------------------------

// The request target: the URL from the first "/" after its scheme, or
// through a proxy the whole URL without its credentials.
std::string request_target(const std::string& url, bool proxied)
{
  size_t scheme = url.find("://");
  size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  size_t slash = url.find('/', start);
  std::string path = slash == std::string::npos ? "/" : url.substr(slash);
  if (!proxied) return path;
  std::string authority = url.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
  return url.substr(0, start) + url_authority_without_credentials(authority) + path;
}

void build_multipart(Transfer& t, uint64_t* length)
{
  uint64_t total = 0;
  for (FormPart& p : t.parts) {
    p.head = t.boundary + "\r\nContent-Disposition: form-data; name=\"" + p.name + "\"";
    if (!p.mimetype.empty())
      p.head += "; filename=\"" + p.filealias + "\"\r\nContent-Type: " + p.mimetype + "\r\n";
    else
      p.head += "\r\n";
    p.head += "\r\n";
    total += p.head.size() + p.bytes + 2;
  }
  *length = total + t.boundary.size() + 4;
}

ErrorCode send_multipart(Transfer& t, NetClient* c)
{
  for (FormPart& p : t.parts) {
    ErrorCode code = send(t, c, p.head);
    if (!code) {
      code = net_send_source(t.vm, c, p.data.data(), p.data.size(), p.file,
                             static_cast<int64_t>(p.bytes));
      if (aborted_by_callback(code)) t.abort_count = c->progress_count;
    }
    if (!code) code = send(t, c, "\r\n");
    if (code) return code;
  }
  return send(t, c, t.boundary + "--\r\n");
}

struct HttpRound {
  bool redirect = false;
  std::string location;
};

ErrorCode http_round(Transfer& t, const std::string& target_url, const UrlParts& url,
                     const UrlParts* proxy, NetClient* c, int redirects, HttpRound* round)
{
  const Options& o = t.o;
  bool has_body = t.upload || o.has_post;
  std::string head = std::string(has_body ? "POST" : "GET") + " " +
                     request_target(target_url, proxy != nullptr) +
                     " HTTP/1.1\r\nTE: trailers\r\nConnection: close, TE\r\nHost: " +
                     (proxy ? url_authority_without_credentials(url.authority) : url.host) +
                     "\r\nUser-Agent: " + o.useragent + "\r\n";
  std::string value;
  ErrorCode code;
  if (url.has_credentials) {
    if ((code = http_basic_credentials(url.user, url.password, &value)) != ERR_NONE) return code;
    head += "Authorization: Basic " + value + "\r\n";
  }
  if (proxy && proxy->has_credentials) {
    if ((code = http_basic_credentials(proxy->user, proxy->password, &value)) != ERR_NONE) return code;
    head += "Proxy-Authorization: Basic " + value + "\r\n";
  }
  uint64_t body_length = 0;
  std::string type = o.posttype;
  if (t.upload) {
    build_multipart(t, &body_length);
    type = "multipart/form-data; boundary=" + t.boundary.substr(2);
  } else if (o.has_post) {
    body_length = o.post.size();
  }
  if (has_body) {
    char length[32];
    std::snprintf(length, sizeof length, "%llu", static_cast<unsigned long long>(body_length));
    head += "Content-Type: " + type + "\r\nContent-Length: " + length + "\r\n";
  }
  head += o.customheaders + "\r\n";
  c->progress_callback = 0;
  if ((code = send(t, c, head)) != ERR_NONE) return code;
  if (o.has_post && (code = send(t, c, o.post + "\r\n")) != ERR_NONE) return code;
  if (t.upload) {
    start_progress(t, c, UPLOADFILE_STATUS, static_cast<int64_t>(body_length));
    if ((code = send_multipart(t, c)) != ERR_NONE) return code;
    c->progress_callback = 0;
  }

  ConnectionReader reader(t, c);
  std::vector<char> status_line(HTTP_STATUS_LINE_SIZE), header_line(HTTP_HEADER_LINE_SIZE);
  int status = 0;
  if ((code = http_read_final_status(reader, status_line.data(), header_line.data(), &status)) != ERR_NONE)
    return code;
  if (status == 401 && !url.has_credentials) return ERR_REQAUTH;
  if (status == 404 && o.fail404) {
    set_error_arg_string(url.path.c_str());
    return ERR_FILENOTFOUND;
  }
  HttpHead response{-1, false, false, {}};
  if ((code = http_read_headers(reader, header_line.data(), &response)) != ERR_NONE) return code;
  if ((status == 301 || status == 302) && response.has_location && !t.upload && o.redirect &&
      redirects < kMaxRedirects) {
    round->redirect = true;
    round->location = response.location;
    return ERR_NONE;
  }
  if ((status >= 101 && status <= 199) || status == 204 || status == 304) {
    set_error_arg_index(status);
    return ERR_HTTPERROR;
  }
  if ((code = open_body_file(t)) != ERR_NONE) return code;
  int64_t announced = response.content_length > 0 && !response.chunked ? response.content_length : 0;
  start_progress(t, c, t.upload ? UPLOADFILE_RESPONSE : DOWNLOADFILE_STATUS, announced);
  return http_read_body(reader, header_line.data(), response);
}

// ---- FTP --------------------------------------------------------------------------

ErrorCode ftp_error(int detail)
{
  set_error_arg_index(detail);
  return ERR_FTPERROR;
}

bool positive(int code) { return code >= 200 && code <= 299; }

ErrorCode ftp_command(Transfer& t, NetClient* c, ConnectionReader& reader, const std::string& command,
                      int* reply, std::string* text)
{
  ErrorCode code = send(t, c, command + "\r\n");
  if (!code) code = ftp_read_reply(reader, reply, text);
  return code;
}

ErrorCode ftp_transfer(Transfer& t, const UrlParts& url)
{
  Connection control;
  ErrorCode code = connect_to(t, url.host, url.port, &control);
  if (code) return code;
  NetClient* c = control.c;
  ConnectionReader reader(t, c);
  int reply = 0;
  std::string text;
  if ((code = ftp_read_reply(reader, &reply, &text)) != ERR_NONE) return code;
  if (reply >= 100 && reply <= 199 && (code = ftp_read_reply(reader, &reply, &text)) != ERR_NONE) return code;
  if (!positive(reply)) return ftp_error(0);

  std::string user = url.has_credentials ? url.user : "anonymous";
  std::string password = url.has_credentials ? url.password : PM_FTP_ANONYMOUS_PASSWORD;
  if ((code = ftp_command(t, c, reader, "user " + user, &reply, &text)) != ERR_NONE) return code;
  if (reply == 331 && (code = ftp_command(t, c, reader, "pass " + password, &reply, &text)) != ERR_NONE)
    return code;
  if (reply == 530) return ERR_FTPAUTH;
  if (!positive(reply)) return ftp_error(0);

  if ((code = ftp_command(t, c, reader, "pasv", &reply, &text)) != ERR_NONE) return code;
  if (!positive(reply)) return ftp_error(0);
  uint8_t n[6];
  if (!ftp_parse_pasv(text, n)) return ftp_error(2);
  // The data connection goes to the server we talk to; the address in the
  // reply is not trusted, only its port.
  SockAddr peer{};
  if (psock_peer_address(c->socket->socket, &peer) != 0) return ftp_error(2);
  char host[16];
  inet_format_dotted(peer.address, host);
  Connection data;
  if ((code = connect_to(t, host, n[4] * 256 + n[5], &data)) != ERR_NONE) return code;

  char type = url.ftp_type ? url.ftp_type : (t.o.transfermode == FTPASCII ? 'a' : 'i');
  if ((code = ftp_command(t, c, reader, std::string("type ") + type, &reply, &text)) != ERR_NONE) return code;
  if (reply != 200) return ftp_error(0);

  uint64_t size = 0;
  bool size_known = false;
  if (!t.upload) {
    if ((code = ftp_command(t, c, reader, "size " + url.path, &reply, &text)) != ERR_NONE) return code;
    if (reply == 213) size_known = ftp_parse_size(text, &size);
  }
  if ((code = ftp_command(t, c, reader, (t.upload ? "stor " : "retr ") + url.path, &reply, &text)) !=
      ERR_NONE)
    return code;
  if (reply == 550) {
    set_error_arg_string(url.path.c_str());
    return t.upload ? ERR_UPLOADFORBIDDEN : ERR_FILENOTFOUND;
  }
  if (reply < 100 || reply > 299) return ftp_error(0);
  int started = reply;
  if (!t.upload && reply == 150 && !size_known) size_known = ftp_parse_bytes_note(text, &size);

  NetClient* d = data.c;
  if (t.upload) {
    int64_t expected = -1;
    if (t.upload_file) expected = vfs_size(t.upload_file);
    int64_t total = t.upload_file ? (expected > 0 ? expected : 0) : static_cast<int64_t>(t.o.data.size());
    start_progress(t, d, UPLOADFILE_STATUS, total);
    code = net_send_source(t.vm, d, t.o.data.data(), t.o.data.size(), t.upload_file, expected);
    if (aborted_by_callback(code)) t.abort_count = d->progress_count;
  } else {
    if ((code = open_body_file(t)) != ERR_NONE) return code;
    start_progress(t, d, DOWNLOADFILE_STATUS, size_known ? static_cast<int64_t>(size) : 0);
    ConnectionReader data_reader(t, d);
    code = data_reader.rest();
  }
  if (code) return code;
  data.close();
  if (started >= 100 && started <= 199) {
    if ((code = ftp_read_reply(reader, &reply, &text)) != ERR_NONE) return code;
    if (!positive(reply)) return ftp_error(0);
  }
  send(t, c, "quit\r\n");
  return ERR_NONE;
}

// ---- The transfer -------------------------------------------------------------------

ErrorCode parse_proxy(const std::string& text, UrlParts* proxy)
{
  if (url_has_control_byte(text)) return ERR_BADURL;
  ErrorCode code = url_split(text, proxy);
  if (code == ERR_UNKPROTOCOL || (!code && proxy->scheme != URL_HTTP)) return ERR_WRONGUSAGE;
  if (code) return code;
  if (proxy->path != "/" || proxy->host.empty()) return ERR_WRONGUSAGE;
  return ERR_NONE;
}

ErrorCode run(Transfer& t, const std::string& given_url)
{
  const Options& o = t.o;
  std::string parse_url = given_url, target_url;
  if (url_has_control_byte(given_url)) return ERR_BADURL;
  if (o.encoded) {
    if (!url_unescape_safe(given_url, &parse_url)) return ERR_WRONGUSAGE;
    target_url = parse_url;
  } else {
    target_url = url_escape(given_url);
  }
  for (int redirects = 0;; redirects++) {
    UrlParts url;
    ErrorCode code = url_split(parse_url, &url);
    if (code) return code;
    if (url.scheme == URL_FTP) {
      t.ftp = true;
      if (o.has_proxy) return ERR_WRONGUSAGE;
      if (t.upload && o.has_file) {
        t.upload_file = vfs_open(o.file.c_str(), VFS_READ | VFS_ADAPTERS, nullptr);
        if (!t.upload_file) {
          set_error_arg_string(o.file.c_str());
          return ERR_READFILE;
        }
      }
      return ftp_transfer(t, url);
    }
    if (t.upload && (o.has_data || t.parts.empty())) return ERR_WRONGUSAGE;
    UrlParts proxy;
    if (o.has_proxy && (code = parse_proxy(o.proxy, &proxy)) != ERR_NONE) return code;
    const UrlParts& peer = o.has_proxy ? proxy : url;
    Connection connection;
    if ((code = connect_to(t, peer.host, peer.port, &connection)) != ERR_NONE) return code;
    HttpRound round;
    code = http_round(t, target_url, url, o.has_proxy ? &proxy : nullptr, connection.c, redirects, &round);
    if (code || !round.redirect) return code;
    // Redirect targets are used as they stand, relative ones against this URL.
    parse_url = target_url = url_resolve(target_url, round.location);
  }
}

}  // namespace

ErrorCode net_send_source(VmState* vm, NetClient* c, const char* data, size_t length, FileHandle* file,
                          int64_t expected)
{
  if (!file) return net_send_all(vm, c, data, length);
  std::vector<char> block(NET_PIECE_SIZE);
  uint64_t total = 0;
  for (;;) {
    size_t n = vfs_read(file, block.data(), block.size());
    if (n > 0) {
      ErrorCode code = net_send_all(vm, c, block.data(), n);
      if (code) return code;
      total += n;
    }
    if (n < block.size()) break;
  }
  bool complete = expected >= 0 ? total == static_cast<uint64_t>(expected) : vfs_eof(file) != 0;
  return complete ? ERR_NONE : ERR_SENDDATA;
}

int url_transfer(VmState* vm, int upload)
{
  arg_check_count(vm, upload ? 2 : 1, 4, 0, 0);
  size_t url_length = 0;
  const char* url = arg_check_string(vm, 1, &url_length);
  std::string given(url, url_length);
  Transfer t;
  t.vm = vm;
  t.upload = upload != 0;
  TimeValue now;
  current_time_sec_usec(&now);
  char boundary[64];
  std::snprintf(boundary, sizeof boundary, "-----------Pantomime%.8x%.8x", now.seconds, now.microseconds);
  t.boundary = boundary;
  t.has_callback = arg_opt_function(vm, 3) != 0;
  t.has_userdata = !arg_is_absent(vm, 4);
  ErrorCode code = read_options(t);
  if (!code) code = net_start();
  if (!code) code = run(t, given);
  bool aborted = aborted_by_callback(code);
  if (!code || aborted) {
    if (t.body_file) {
      int closed = vfs_close(t.body_file);
      t.body_file = nullptr;
      if (!closed) return ERR_CLOSEFILE;
    }
    if (t.upload_file) {
      int closed = vfs_close(t.upload_file);
      t.upload_file = nullptr;
      if (!closed) return ERR_CLOSEFILE;
    }
    if (t.upload && t.ftp) return 0;  // an FTP upload has no result
    vm_push_lstring(vm, t.body.data(), t.body.size());
    vm_push_number(vm, aborted ? static_cast<double>(t.abort_count) : static_cast<double>(t.body_count));
    return 2;
  }
  if (code == ERR_USERABORT || !t.o.silentfail) return code;
  char text[1024];
  error_text(code, text, sizeof text);
  vm_push_string(vm, text);
  vm_push_number(vm, -1);
  return 2;
}
