// The network library's objects: client connections, servers and UDP
// objects in their lists, the global network time-out, connecting and
// registering connections, and the checks behind the dispatcher's network
// sources (OnConnect, OnReceiveData, OnDisconnect, OnReceiveUDPData).
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "core/objects/object_registry.h"
#include "stdlib/net/socket_layer.h"

struct VmState;

// The id a command was given: a number or handle, or nil for an automatic
// id (the record's address becomes its handle).
struct NetId {
  ObjectRef ref;
  bool automatic;
};
inline constexpr NetId kAutomaticId{{0, nullptr}, true};

struct NetClient {
  ObjectHeader header;  // OBJ_CLIENT
  SocketRecord* socket;
  int32_t data_pending;  // OnReceiveData fired; ReceiveData clears it
  int32_t closed;        // OnDisconnect fired
  int32_t transfer_owned;  // a URL transfer's own connection: no command finds it
  // The URL client's progress callback on its own connections.
  int32_t progress_callback;
  int64_t progress_count;
  int64_t progress_total;
  int32_t progress_userdata;
  int32_t progress_action;
};

struct NetServer {
  ObjectHeader header;  // OBJ_SERVER
  SocketRecord* socket;
};

struct NetUdp {
  ObjectHeader header;  // OBJ_UDPOBJECT
  UdpSocketRecord* socket;
  int32_t datagram_pending;
};

ObjectHeader** net_client_list();
ObjectHeader** net_server_list();
ObjectHeader** net_udp_list();

ErrorCode net_client_find(ObjectRef ref, NetClient** out);
// Whether c is still a listed connection (a script callback may free it);
// c is only compared, never read.
bool net_client_alive(const NetClient* c);
ErrorCode net_server_find(ObjectRef ref, NetServer** out);
ErrorCode net_udp_find(ObjectRef ref, NetUdp** out);

// Starts the sockets at the first need: ERR_OPENSOCKET when they cannot start.
ErrorCode net_start();
// Ends them at shutdown when they were started.
void net_stop();

// Milliseconds; 0 means no limit.
int net_timeout_ms();
void net_set_timeout_ms(int ms);

// The address of host: a dotted quad as it stands, else the first address
// of its lookup. 0 or a host error number.
int net_resolve(const char* host, uint32_t* address);

// Connects to host:port under the network time-out and registers the
// connection (an automatic ref gets the record's address as its handle).
// Failures store their text and return ERR_SOCKET, ERR_USERABORT for a quit
// during the wait, or the events' own code.
ErrorCode net_client_connect(VmState* vm, const NetId& id, const char* host, int port, NetClient** out);
// Appends a connection around r with time-outs 0; NULL when out of memory
// (r is freed then).
NetClient* net_client_register(const NetId& id, SocketRecord* r);
NetServer* net_server_register(const NetId& id, SocketRecord* r);
NetUdp* net_udp_register(const NetId& id, UdpSocketRecord* r);

// Unlink, close and free; the dispatcher's cursor moves past the record.
void net_client_free(VmState* vm, NetClient* c);
void net_server_free(VmState* vm, NetServer* s);
void net_udp_free(VmState* vm, NetUdp* u);
ErrorCode net_client_free_ref(VmState* vm, ObjectRef ref);
ErrorCode net_server_free_ref(VmState* vm, ObjectRef ref);
ErrorCode net_udp_free_ref(VmState* vm, ObjectRef ref);

// The event checks; each reports once until its flag is reset.
int net_server_accept(NetServer* server, ObjectRef* new_handle_out);
int net_client_check_data(NetClient* client);
int net_client_check_closed(NetClient* client);
int net_udp_check_data(NetUdp* udp);

// Fills the dispatcher's network entries and registers the three lists.
ErrorCode net_objects_open();
// Frees every client, server and UDP object, ends the sockets, empties the
// dispatcher's entries and unregisters the lists.
void net_objects_free_all(VmState* vm);
