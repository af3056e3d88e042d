// The "network" script library: TCP connections and servers, UDP objects,
// host lookups, the network time-out, addresses and the URL client.
#pragma once

#include "base/error_codes.h"

struct VmState;
struct CommandTable;
struct ConstantTable;

extern const CommandTable kNetworkCommands[];
extern const ConstantTable kNetworkConstants[];

ErrorCode network_library_open(VmState* vm);
// Shutdown: every client, server and UDP object, then the sockets.
void network_free_all(VmState* vm);
