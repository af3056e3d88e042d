#include "stdlib/net/net_objects.h"

#include "core/error/error.h"
#include "core/events/event_dispatcher.h"
#include "core/events/event_hooks.h"
#include "core/objects/object_data.h"
#include "base/mem.h"
#include "platform/clock.h"
#include "stdlib/net/inet_address.h"

namespace {

ObjectHeader* g_clients = nullptr;
ObjectHeader* g_servers = nullptr;
ObjectHeader* g_udps = nullptr;
bool g_started = false;
bool g_lists_registered = false;
int g_timeout_ms = 10000;

// The dispatcher's cursor names the next record to examine: NULL starts the
// list, this marker says the walk is past its end.
char g_end_of_list;
void* const kEndOfList = &g_end_of_list;

void* cursor_after(ObjectHeader* o) { return o->next ? static_cast<void*>(o->next) : kEndOfList; }

ObjectHeader* cursor_start(void* cursor, ObjectHeader* head)
{
  if (!cursor) return head;
  if (cursor == kEndOfList) return nullptr;
  return static_cast<ObjectHeader*>(cursor);
}

// Moves a cursor that stands on o to the record after it.
void cursor_leave(void** cursor, ObjectHeader* o)
{
  if (*cursor == o) *cursor = cursor_after(o);
}

template <typename T>
ErrorCode find(ObjectHeader* list, ObjectRef ref, T** out, ErrorCode not_found)
{
  *out = reinterpret_cast<T*>(object_list_find(list, ref));
  return *out ? ERR_NONE : object_not_found(ref, not_found);
}

// A new record at the tail of its list; an automatic one is known by its address.
template <typename T>
T* make(ObjectHeader** list, int type, const NetId& id)
{
  auto* o = static_cast<T*>(mem_alloc(sizeof(T), 1));
  if (!o) return nullptr;
  o->header.type = static_cast<uint32_t>(type);
  o->header.ref = id.automatic ? ObjectRef{0, o} : id.ref;
  object_list_append(list, &o->header);
  return o;
}

// Dispatcher entries: each walks its list from *cursor and leaves the cursor
// on the record after the one that reports.
int udp_next_with_data(void** cursor, ObjectRef* udp)
{
  for (ObjectHeader* o = cursor_start(*cursor, g_udps); o; o = o->next) {
    if (!net_udp_check_data(reinterpret_cast<NetUdp*>(o))) continue;
    *cursor = cursor_after(o);
    *udp = o->ref;
    return 1;
  }
  *cursor = kEndOfList;
  return 0;
}

int server_next_accept(void** cursor, ObjectRef* server, ObjectRef* client)
{
  for (ObjectHeader* o = cursor_start(*cursor, g_servers); o; o = o->next) {
    if (!net_server_accept(reinterpret_cast<NetServer*>(o), client)) continue;
    *cursor = cursor_after(o);
    *server = o->ref;
    return 1;
  }
  *cursor = kEndOfList;
  return 0;
}

template <int (*Check)(NetClient*)>
int client_next(void** cursor, ObjectRef* client)
{
  for (ObjectHeader* o = cursor_start(*cursor, g_clients); o; o = o->next) {
    if (!Check(reinterpret_cast<NetClient*>(o))) continue;
    *cursor = cursor_after(o);
    *client = o->ref;
    return 1;
  }
  *cursor = kEndOfList;
  return 0;
}

void free_object(VmState* vm, ObjectHeader* o)
{
  objdata_free_all(vm, &o->data);
  mem_free(o);
}

// A new object around a socket record, whose own calls return at once;
// without memory the record goes too.
template <typename T, typename Record>
T* attach(ObjectHeader** list, int type, const NetId& id, Record* r, void (*free_record)(Record*))
{
  T* o = make<T>(list, type, id);
  if (!o) {
    free_record(r);
    return nullptr;
  }
  o->socket = r;
  r->timeout.block = r->timeout.total = 0;
  return o;
}

template <typename T, ErrorCode (*Find)(ObjectRef, T**), void (*Free)(VmState*, T*)>
ErrorCode free_ref(VmState* vm, ObjectRef ref)
{
  T* o = nullptr;
  ErrorCode code = Find(ref, &o);
  if (!code) Free(vm, o);
  return code;
}

}  // namespace

ObjectHeader** net_client_list() { return &g_clients; }
ObjectHeader** net_server_list() { return &g_servers; }
ObjectHeader** net_udp_list() { return &g_udps; }

ErrorCode net_client_find(ObjectRef ref, NetClient** out)
{
  ErrorCode code = find(g_clients, ref, out, ERR_FINDCLIENT);
  // Only the transfer closes its connections, also when its callback
  // found their handles among the objects.
  if (!code && (*out)->transfer_owned) {
    *out = nullptr;
    return object_not_found(ref, ERR_FINDCLIENT);
  }
  return code;
}
bool net_client_alive(const NetClient* c) { return object_list_contains(g_clients, c); }
ErrorCode net_server_find(ObjectRef ref, NetServer** out) { return find(g_servers, ref, out, ERR_FINDSERVER); }
ErrorCode net_udp_find(ObjectRef ref, NetUdp** out) { return find(g_udps, ref, out, ERR_FINDUDPOBJECT); }

ErrorCode net_start()
{
  if (g_started) return ERR_NONE;
  if (!socket_startup()) return ERR_OPENSOCKET;
  g_started = true;
  return ERR_NONE;
}

void net_stop()
{
  if (!g_started) return;
  socket_cleanup();
  g_started = false;
}

int net_timeout_ms() { return g_timeout_ms; }
void net_set_timeout_ms(int ms) { g_timeout_ms = ms; }

int net_resolve(const char* host, uint32_t* address)
{
  if (inet_parse_dotted(host, address)) return 0;
  HostEntry entry;
  int e = socket_gethostbyname(host, &entry);
  if (e) return e;
  if (entry.addresses.empty()) return NETERR_NO_DATA;
  *address = entry.addresses[0];
  return 0;
}

ErrorCode net_client_connect(VmState* vm, const NetId& id, const char* host, int port, NetClient** out)
{
  *out = nullptr;
  SocketRecord* r = nullptr;
  ErrorCode code = socket_record_new(&r);
  if (code) return code;
  uint32_t address = 0;
  int e = net_resolve(host, &address);
  if (e) {
    socket_record_free(r);
    set_error_arg_string(host_error_text(e));
    return ERR_SOCKET;
  }
  ErrorCode events = ERR_NONE;
  e = socket_connect_pumped(vm, r, SockAddr{address, static_cast<uint16_t>(port)}, g_timeout_ms, &events);
  if (e != SOCK_DONE) {
    socket_record_free(r);
    if (events) return events;
    set_error_arg_string(socket_error_text(e));
    return ERR_SOCKET;
  }
  NetClient* c = net_client_register(id, r);
  if (!c) return ERR_MEM;
  *out = c;
  return ERR_NONE;
}

NetClient* net_client_register(const NetId& id, SocketRecord* r)
{
  return attach<NetClient>(&g_clients, OBJ_CLIENT, id, r, socket_record_free);
}

NetServer* net_server_register(const NetId& id, SocketRecord* r)
{
  return attach<NetServer>(&g_servers, OBJ_SERVER, id, r, socket_record_free);
}

NetUdp* net_udp_register(const NetId& id, UdpSocketRecord* r)
{
  return attach<NetUdp>(&g_udps, OBJ_UDPOBJECT, id, r, udp_record_free);
}

void net_client_free(VmState* vm, NetClient* c)
{
  EventLoopState* loop = event_loop_state();
  cursor_leave(&loop->connection_cursor, &c->header);
  object_list_unlink(&g_clients, &c->header);
  socket_record_free(c->socket);
  free_object(vm, &c->header);
}

void net_server_free(VmState* vm, NetServer* s)
{
  cursor_leave(&event_loop_state()->server_cursor, &s->header);
  object_list_unlink(&g_servers, &s->header);
  socket_record_free(s->socket);
  free_object(vm, &s->header);
}

void net_udp_free(VmState* vm, NetUdp* u)
{
  cursor_leave(&event_loop_state()->udp_cursor, &u->header);
  object_list_unlink(&g_udps, &u->header);
  udp_record_free(u->socket);
  free_object(vm, &u->header);
}

ErrorCode net_client_free_ref(VmState* vm, ObjectRef ref)
{
  return free_ref<NetClient, net_client_find, net_client_free>(vm, ref);
}

ErrorCode net_server_free_ref(VmState* vm, ObjectRef ref)
{
  return free_ref<NetServer, net_server_find, net_server_free>(vm, ref);
}

ErrorCode net_udp_free_ref(VmState* vm, ObjectRef ref)
{
  return free_ref<NetUdp, net_udp_find, net_udp_free>(vm, ref);
}

int net_server_accept(NetServer* server, ObjectRef* new_handle_out)
{
  SocketRecord* r = server->socket;
  r->timeout.start = unix_time_seconds();
  SocketHandle s = SOCKET_NONE;
  if (socket_accept(r, &s, nullptr, &r->timeout) != SOCK_DONE) return 0;
  SocketRecord* wrapped = socket_record_wrap(s);
  if (!wrapped) return 0;
  NetClient* c = net_client_register(kAutomaticId, wrapped);
  if (!c) return 0;
  *new_handle_out = c->header.ref;
  return 1;
}

int net_client_check_data(NetClient* client)
{
  if (client->data_pending || client->closed) return 0;
  SocketRecord* r = client->socket;
  bool data = r->buffer.first < r->buffer.last || socket_peek(r->socket, &r->timeout, 0) == SOCK_DONE;
  if (data) client->data_pending = 1;
  return data;
}

int net_client_check_closed(NetClient* client)
{
  if (client->closed) return 0;
  SocketRecord* r = client->socket;
  if (r->buffer.first < r->buffer.last) return 0;  // unread data comes first
  int status = socket_peek(r->socket, &r->timeout, 0);
  // A peer that reset the connection has gone as surely as one that closed it.
  bool gone = status == SOCK_CLOSED || status == NETERR_CONNRESET || status == NETERR_CONNABORTED;
  if (gone) client->closed = 1;
  return gone;
}

int net_udp_check_data(NetUdp* udp)
{
  if (udp->datagram_pending) return 0;
  UdpSocketRecord* r = udp->socket;
  if (socket_peek(r->socket, &r->timeout, 1) != SOCK_DONE) return 0;
  udp->datagram_pending = 1;
  return 1;
}

ErrorCode net_objects_open()
{
  EventHooks& h = event_hooks();
  h.udp_next_with_data = udp_next_with_data;
  h.server_next_accept = server_next_accept;
  h.client_next_with_data = client_next<net_client_check_data>;
  h.client_next_closed = client_next<net_client_check_closed>;
  if (g_lists_registered) return ERR_NONE;
  ErrorCode code;
  if ((code = register_object_list(&g_servers)) != ERR_NONE) return code;
  if ((code = register_object_list(&g_clients)) != ERR_NONE) return code;
  if ((code = register_object_list(&g_udps)) != ERR_NONE) return code;
  g_lists_registered = true;
  return ERR_NONE;
}

void net_objects_free_all(VmState* vm)
{
  while (g_clients) net_client_free(vm, reinterpret_cast<NetClient*>(g_clients));
  while (g_servers) net_server_free(vm, reinterpret_cast<NetServer*>(g_servers));
  while (g_udps) net_udp_free(vm, reinterpret_cast<NetUdp*>(g_udps));
  net_stop();
  EventHooks& h = event_hooks();
  h.udp_next_with_data = nullptr;
  h.server_next_accept = nullptr;
  h.client_next_with_data = nullptr;
  h.client_next_closed = nullptr;
  if (g_lists_registered) {
    unregister_object_list(&g_servers);
    unregister_object_list(&g_clients);
    unregister_object_list(&g_udps);
    g_lists_registered = false;
  }
  g_timeout_ms = 10000;
}
