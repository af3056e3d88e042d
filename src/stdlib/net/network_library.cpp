#include "stdlib/net/network_library.h"

#include <algorithm>
#include <string>

#include "core/args/command_args.h"
#include "core/auxlib/auxlib.h"
#include "core/error/error.h"
#include "core/runtime/library_registry.h"
#include "core/vm/vm.h"
#include "stdlib/net/inet_address.h"
#include "stdlib/net/net_engines.h"
#include "stdlib/net/net_objects.h"
#include "stdlib/net/net_settings.h"
#include "stdlib/net/url_client.h"

namespace {

enum : int { NETWORKCONNECTION = 99, NETWORKSERVER = 115, NETWORKUDP = 117 };
constexpr int kDefaultBacklog = 32;

// A creating command's id: a number, or nil for an automatic one.
NetId arg_net_id(VmState* s, int index)
{
  IntOrNil id;
  arg_int_or_nil(&id, s, index);
  if (id.was_nil) return kAutomaticId;
  return NetId{ObjectRef{id.value, nullptr}, false};
}

ObjectRef arg_ref(VmState* s, int index)
{
  ObjectRef ref;
  arg_check_object_ref(&ref, s, index);
  return ref;
}

// The handle of an automatic id is the command's result.
int created(VmState* s, const NetId& id, const ObjectHeader& header)
{
  if (!id.automatic) return 0;
  return push_object_ref(s, header.ref);
}

ErrorCode socket_failure(int status)
{
  set_error_arg_string(socket_error_text(status));
  return ERR_SOCKET;
}

ErrorCode host_failure(int status)
{
  set_error_arg_string(host_error_text(status));
  return ERR_SOCKET;
}

// "*" is any address; otherwise a dotted quad or a name to look up.
ErrorCode bind_address(const char* text, uint32_t* address)
{
  if (text[0] == '*' && text[1] == 0) {
    *address = SOCKADDR_ANY;
    return ERR_NONE;
  }
  int e = net_resolve(text, address);
  return e ? host_failure(e) : ERR_NONE;
}

void push_dotted(VmState* s, uint32_t address)
{
  char text[16];
  inet_format_dotted(address, text);
  vm_push_string(s, text);
}

// Truthy as scripts count it: nil, false, 0 and "" are false.
bool arg_truthy(VmState* s, int index)
{
  switch (vm_type(s, index)) {
    case VM_TNONE:
    case VM_TNIL: return false;
    case VM_TBOOLEAN: return vm_to_boolean(s, index) != 0;
    case VM_TNUMBER: return vm_to_number(s, index) != 0;
    case VM_TSTRING: return vm_strlen(s, index) > 0;
    default: return true;
  }
}

// {name, alias = {aliases from 1}, ip = {addresses from 1}}
void push_host_table(VmState* s, const HostEntry& e)
{
  vm_new_table(s);
  table_set_string(s, "name", e.name.c_str());
  vm_push_string(s, "alias");
  vm_new_table(s);
  for (size_t i = 0; i < e.aliases.size(); i++) {
    vm_push_string(s, e.aliases[i].c_str());
    vm_raw_set_index(s, -2, static_cast<int>(i + 1));
  }
  vm_set_table(s, -3);
  vm_push_string(s, "ip");
  vm_new_table(s);
  for (size_t i = 0; i < e.addresses.size(); i++) {
    push_dotted(s, e.addresses[i]);
    vm_raw_set_index(s, -2, static_cast<int>(i + 1));
  }
  vm_set_table(s, -3);
}

// The socket behind an id of the kind GetLocalIP and GetLocalPort name.
ErrorCode local_socket(VmState* s, SocketHandle* out)
{
  arg_check_count(s, 1, 2, 0, 0);
  ObjectRef ref = arg_ref(s, 1);
  int kind = arg_opt_int(s, 2, NETWORKCONNECTION);
  ErrorCode code;
  if (kind == NETWORKUDP) {
    NetUdp* u = nullptr;
    if ((code = net_udp_find(ref, &u)) != ERR_NONE) return code;
    *out = u->socket->socket;
  } else if (kind == NETWORKCONNECTION) {
    NetClient* c = nullptr;
    if ((code = net_client_find(ref, &c)) != ERR_NONE) return code;
    *out = c->socket->socket;
  } else {
    NetServer* v = nullptr;
    if ((code = net_server_find(ref, &v)) != ERR_NONE) return code;
    *out = v->socket->socket;
  }
  return ERR_NONE;
}

ErrorCode peer_of(VmState* s, SockAddr* out)
{
  arg_check_count(s, 1, 1, 0, 0);
  NetClient* c = nullptr;
  ErrorCode code = net_client_find(arg_ref(s, 1), &c);
  if (code) return code;
  return psock_peer_address(c->socket->socket, out) ? ERR_PEERNAME : ERR_NONE;
}

ErrorCode lookup(VmState* s, HostEntry* e)
{
  arg_check_count(s, 1, 1, 0, 0);
  const char* host = arg_check_string(s, 1, nullptr);
  ErrorCode code = net_start();
  if (code) return code;
  uint32_t address = 0;
  int status = inet_parse_dotted(host, &address) ? socket_gethostbyaddr(address, e)
                                                   : socket_gethostbyname(host, e);
  return status ? host_failure(status) : ERR_NONE;
}

// ---- Commands ---------------------------------------------------------------------

int cmd_open_connection(VmState* s)
{
  arg_check_count(s, 3, 3, 0, 0);
  NetId id = arg_net_id(s, 1);
  const char* host = arg_check_string(s, 2, nullptr);
  int port = arg_check_int(s, 3);
  if (port < 1 || port > 65535) return ERR_WRONGUSAGE;
  ErrorCode code = net_start();
  if (code) return code;
  if (!id.automatic) net_client_free_ref(s, id.ref);
  NetClient* c = nullptr;
  if ((code = net_client_connect(s, id, host, port, &c)) != ERR_NONE) return code;
  return created(s, id, c->header);
}

int cmd_close_connection(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  return net_client_free_ref(s, arg_ref(s, 1));
}

int cmd_create_server(VmState* s)
{
  arg_check_count(s, 1, 4, 0, 0);
  NetId id = arg_net_id(s, 1);
  int port = arg_opt_int(s, 2, 0);
  const char* address_text = arg_opt_string(s, 3, "*", nullptr);
  int backlog = arg_opt_int(s, 4, kDefaultBacklog);
  if (port < 0 || port > 65535) return ERR_WRONGUSAGE;
  ErrorCode code = net_start();
  if (code) return code;
  if (!id.automatic) net_server_free_ref(s, id.ref);
  SocketRecord* r = nullptr;
  if ((code = socket_record_new(&r)) != ERR_NONE) return code;
  if (psock_set_reuse_address(r->socket) != 0) {
    socket_record_free(r);
    return ERR_SOCKOPT;
  }
  uint32_t address = 0;
  if ((code = bind_address(address_text, &address)) != ERR_NONE) {
    socket_record_free(r);
    return code;
  }
  int e = socket_bind(r->socket, SockAddr{address, static_cast<uint16_t>(port)});
  if (!e) e = socket_listen(r->socket, backlog);
  if (e) {
    socket_record_free(r);
    return socket_failure(e);
  }
  NetServer* server = net_server_register(id, r);
  if (!server) return ERR_MEM;
  return created(s, id, server->header);
}

int cmd_close_server(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  return net_server_free_ref(s, arg_ref(s, 1));
}

int cmd_send_data(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  ObjectRef ref = arg_ref(s, 1);
  size_t length = 0;
  const char* data = arg_check_string(s, 2, &length);
  NetClient* c = nullptr;
  ErrorCode code = net_client_find(ref, &c);
  if (code) return code;
  // What could be sent is the result; a failure is not raised.
  SendResult r = net_send(s, c, data, length);
  vm_push_number(s, static_cast<double>(r.sent));
  return 1;
}

int cmd_receive_data(VmState* s)
{
  arg_check_count(s, 2, 5, 0, 0);
  ObjectRef ref = arg_ref(s, 1);
  int mode = arg_check_int(s, 2);
  bool wait = true;
  int count = 0, callback = 0, userdata = 0;
  switch (mode) {
    case RECEIVE_ALL:
      if (!arg_is_absent(s, 3)) wait = vm_type(s, 3) == VM_TNIL || arg_truthy(s, 3);
      callback = arg_opt_function(s, 4);
      userdata = arg_is_absent(s, 5) ? 0 : 5;
      break;
    case RECEIVE_BYTES:
      count = arg_check_int(s, 3);
      if (count <= 0) return ERR_WRONGUSAGE;
      callback = arg_opt_function(s, 4);
      userdata = arg_is_absent(s, 5) ? 0 : 5;
      break;
    case RECEIVE_LINE:
      callback = arg_opt_function(s, 3);
      userdata = arg_is_absent(s, 4) ? 0 : 4;
      break;
    default: return ERR_WRONGUSAGE;
  }
  NetClient* c = nullptr;
  ErrorCode code = net_client_find(ref, &c);
  if (code) return code;
  std::string text;
  ReceiveTarget target;
  if (callback) {
    target.callback = callback;
    target.userdata = userdata;
  } else {
    target.text = &text;
  }
  ReceiveResult r = net_receive(s, c, mode, static_cast<uint64_t>(count), wait, target);
  if (net_client_alive(c)) c->data_pending = 0;
  // A callback that asks to stop ends the receive; a quit ends the script.
  if (r.code && !(r.code == ERR_USERABORT && !err_stop_flag())) return r.code;
  if (r.status != SOCK_DONE && r.status != SOCK_TIMEOUT && r.status != SOCK_CLOSED)
    return socket_failure(r.status);
  vm_push_lstring(s, text.data(), text.size());
  vm_push_number(s, static_cast<double>(r.count));
  vm_push_boolean(s, mode != RECEIVE_ALL || (r.status == SOCK_DONE && !r.code));
  return 3;
}

int cmd_get_connection_ip(VmState* s)
{
  SockAddr peer{};
  ErrorCode code = peer_of(s, &peer);
  if (code) return code;
  push_dotted(s, peer.address);
  return 1;
}

int cmd_get_connection_port(VmState* s)
{
  SockAddr peer{};
  ErrorCode code = peer_of(s, &peer);
  if (code) return code;
  vm_push_number(s, peer.port);
  return 1;
}

int cmd_get_host_name(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  ErrorCode code = net_start();
  if (code) return code;
  char name[256];
  if (psock_host_name(name, sizeof name)) return ERR_HOSTNAME;
  vm_push_string(s, name);
  return 1;
}

int cmd_to_ip(VmState* s)
{
  HostEntry e;
  ErrorCode code = lookup(s, &e);
  if (code) return code;
  if (e.addresses.empty())
    vm_push_string(s, "");
  else
    push_dotted(s, e.addresses[0]);
  push_host_table(s, e);
  return 2;
}

int cmd_to_host_name(VmState* s)
{
  HostEntry e;
  ErrorCode code = lookup(s, &e);
  if (code) return code;
  vm_push_string(s, e.name.c_str());
  push_host_table(s, e);
  return 2;
}

int cmd_download_file(VmState* s) { return url_transfer(s, 0); }
int cmd_upload_file(VmState* s) { return url_transfer(s, 1); }

int cmd_set_network_timeout(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  int ms = arg_check_int(s, 1);
  if (ms < 0) return ERR_WRONGUSAGE;
  net_set_timeout_ms(ms);
  return 0;
}

int cmd_get_local_ip(VmState* s)
{
  SocketHandle socket = SOCKET_NONE;
  ErrorCode code = local_socket(s, &socket);
  if (code) return code;
  SockAddr local{};
  if (psock_local_address(socket, &local)) return ERR_SOCKNAME;
  push_dotted(s, local.address);
  return 1;
}

int cmd_get_local_port(VmState* s)
{
  SocketHandle socket = SOCKET_NONE;
  ErrorCode code = local_socket(s, &socket);
  if (code) return code;
  SockAddr local{};
  if (psock_local_address(socket, &local)) return ERR_SOCKNAME;
  vm_push_number(s, local.port);
  return 1;
}

int cmd_create_udp_object(VmState* s)
{
  arg_check_count(s, 1, 3, 0, 0);
  NetId id = arg_net_id(s, 1);
  int port = arg_opt_int(s, 2, 0);
  const char* address_text = arg_opt_string(s, 3, "*", nullptr);
  if (port < 0 || port > 65535) return ERR_WRONGUSAGE;
  ErrorCode code = net_start();
  if (code) return code;
  if (!id.automatic) net_udp_free_ref(s, id.ref);
  UdpSocketRecord* r = udp_record_new();
  if (!r) return ERR_MEM;
  int e = socket_create(&r->socket, SOCKET_DATAGRAM);
  if (!e) e = socket_set_nonblocking(r->socket);
  if (e) {
    udp_record_free(r);
    return socket_failure(e);
  }
  uint32_t address = 0;
  if ((code = bind_address(address_text, &address)) != ERR_NONE) {
    udp_record_free(r);
    return code;
  }
  if ((e = socket_bind(r->socket, SockAddr{address, static_cast<uint16_t>(port)})) != 0) {
    udp_record_free(r);
    return socket_failure(e);
  }
  NetUdp* u = net_udp_register(id, r);
  if (!u) return ERR_MEM;
  return created(s, id, u->header);
}

int cmd_close_udp_object(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  return net_udp_free_ref(s, arg_ref(s, 1));
}

int cmd_send_udp_data(VmState* s)
{
  arg_check_count(s, 4, 4, 0, 0);
  ObjectRef ref = arg_ref(s, 1);
  size_t length = 0;
  const char* data = arg_check_string(s, 2, &length);
  const char* ip = arg_check_string(s, 3, nullptr);
  int port = arg_check_int(s, 4);
  if (port < 1 || port > 65535 || length == 0) return ERR_WRONGUSAGE;
  uint32_t address = 0;
  if (!inet_parse_dotted(ip, &address)) return ERR_BADIP;
  NetUdp* u = nullptr;
  ErrorCode code = net_udp_find(ref, &u);
  if (code) return code;
  double sent = 0;
  int status = socket_sendto(u->socket, data, length, SockAddr{address, static_cast<uint16_t>(port)}, &sent);
  if (status == SOCK_CLOSED) {
    set_error_arg_string("connection refused");
    return ERR_SOCKET;
  }
  if (status) return socket_failure(status);
  vm_push_number(s, sent);
  return 1;
}

int cmd_receive_udp_data(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  ObjectRef ref = arg_ref(s, 1);
  int maximum = arg_opt_int(s, 2, static_cast<int>(SOCKET_BUFFER_SIZE));
  // A size below one byte would read past nothing useful or underflow.
  if (maximum < 1) return ERR_WRONGUSAGE;
  NetUdp* u = nullptr;
  ErrorCode code = net_udp_find(ref, &u);
  if (code) return code;
  u->datagram_pending = 0;
  UdpSocketRecord* r = u->socket;
  size_t size = std::min(static_cast<size_t>(maximum), sizeof r->datagram);
  double got = 0;
  SockAddr from{};
  int status = socket_recvfrom(r, r->datagram, size, &got, &from);
  if (status == SOCK_TIMEOUT) {
    vm_push_string(s, "");
    vm_push_string(s, "");
    vm_push_number(s, 0);
    return 3;
  }
  if (status == SOCK_CLOSED) {
    set_error_arg_string("connection refused");
    return ERR_SOCKET;
  }
  if (status) return socket_failure(status);
  vm_push_lstring(s, r->datagram, static_cast<size_t>(got));
  push_dotted(s, from.address);
  vm_push_number(s, from.port);
  return 3;
}

int cmd_is_online(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  ErrorCode code = net_start();
  if (code) return code;
  NetClient* c = nullptr;
  code = net_client_connect(s, kAutomaticId, PM_ONLINE_HOST, PM_ONLINE_PORT, &c);
  if (code == ERR_USERABORT) return code;
  if (c) net_client_free(s, c);
  vm_push_boolean(s, code == ERR_NONE);
  return 1;
}

int cmd_get_mac_address(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  char text[18] = "Unknown";
  mac_address_text(text);
  vm_push_string(s, text);
  return 1;
}

}  // namespace

const CommandTable kNetworkCommands[] = {
    {"OpenConnection", cmd_open_connection},
    {"CloseConnection", cmd_close_connection},
    {"CreateServer", cmd_create_server},
    {"CloseServer", cmd_close_server},
    {"SendData", cmd_send_data},
    {"ReceiveData", cmd_receive_data},
    {"GetConnectionIP", cmd_get_connection_ip},
    {"GetConnectionPort", cmd_get_connection_port},
    {"GetHostName", cmd_get_host_name},
    {"ToIP", cmd_to_ip},
    {"ToHostName", cmd_to_host_name},
    {"DownloadFile", cmd_download_file},
    {"UploadFile", cmd_upload_file},
    {"SetNetworkTimeout", cmd_set_network_timeout},
    {"GetLocalIP", cmd_get_local_ip},
    {"GetLocalPort", cmd_get_local_port},
    {"CreateUDPObject", cmd_create_udp_object},
    {"CloseUDPObject", cmd_close_udp_object},
    {"SendUDPData", cmd_send_udp_data},
    {"ReceiveUDPData", cmd_receive_udp_data},
    {"IsOnline", cmd_is_online},
    {"GetMACAddress", cmd_get_mac_address},
    {nullptr, nullptr},
};

const ConstantTable kNetworkConstants[] = {
    {"RECEIVEALL", nullptr, RECEIVE_ALL},
    {"RECEIVEBYTES", nullptr, RECEIVE_BYTES},
    {"RECEIVELINE", nullptr, RECEIVE_LINE},
    {"FTPASCII", nullptr, FTPASCII},
    {"FTPBINARY", nullptr, FTPBINARY},
    {"DOWNLOADFILE_STATUS", nullptr, DOWNLOADFILE_STATUS},
    {"UPLOADFILE_STATUS", nullptr, UPLOADFILE_STATUS},
    {"UPLOADFILE_RESPONSE", nullptr, UPLOADFILE_RESPONSE},
    {"NETWORKCONNECTION", nullptr, NETWORKCONNECTION},
    {"NETWORKSERVER", nullptr, NETWORKSERVER},
    {"NETWORKUDP", nullptr, NETWORKUDP},
    {"RECEIVEDATA_PACKET", nullptr, RECEIVEDATA_PACKET},
    {nullptr, nullptr, 0},
};

ErrorCode network_library_open(VmState* vm)
{
  // Called with the globals table on the top.
  register_commands(vm, nullptr, kNetworkCommands, 0);
  ErrorCode code = register_library(kNetworkCommands, "network");
  if (code) return code;
  register_constants(vm, kNetworkConstants, 0);
  return net_objects_open();
}

void network_free_all(VmState* vm) { net_objects_free_all(vm); }
