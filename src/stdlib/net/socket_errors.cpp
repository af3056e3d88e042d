// The fixed English texts of the socket layer's statuses and error numbers.
#include "stdlib/net/socket_layer.h"

namespace {

struct CodeText {
  int code;
  const char* text;
};

const CodeText kNetworkTexts[] = {
    {10004, "Interrupted function call"},
    {10013, "Permission denied"},
    {10014, "Bad address"},
    {10022, "Invalid argument"},
    {10024, "Too many open files"},
    {10035, "Resource temporarily unavailable"},
    {10036, "Operation now in progress"},
    {10037, "Operation already in progress"},
    {10038, "Socket operation on nonsocket"},
    {10039, "Destination address required"},
    {10040, "Message too long"},
    {10041, "Protocol wrong type for socket"},
    {10042, "Bad protocol option"},
    {10043, "Protocol not supported"},
    {10044, "Socket type not supported"},
    {10045, "Operation not supported"},
    {10046, "Protocol family not supported"},
    {10047, "Address family not supported by protocol family"},
    {10048, "Address already in use"},
    {10049, "Cannot assign requested address"},
    {10050, "Network is down"},
    {10051, "Network is unreachable"},
    {10052, "Network dropped connection on reset"},
    {10053, "Software caused connection abort"},
    {10054, "Connection reset by peer"},
    {10055, "No buffer space available"},
    {10056, "Socket is already connected"},
    {10057, "Socket is not connected"},
    {10058, "Cannot send after socket shutdown"},
    {10060, "Connection timed out"},
    {10061, "Connection refused"},
    {10064, "Host is down"},
    {10065, "No route to host"},
    {10067, "Too many processes"},
    {10091, "Network subsystem is unavailable"},
    {10092, "Winsock.dll version out of range"},
    {10093, "Successful WSAStartup not yet performed"},
    {10101, "Graceful shutdown in progress"},
    {11001, "Host not found"},
    {11002, "Nonauthoritative host not found"},
    {11003, "Nonrecoverable name lookup error"},
    {11004, "Valid name, no data record of requested type"},
};

// The short texts of the common socket errors.
const CodeText kSocketTexts[] = {
    {NETERR_ACCES, "permission denied"},      {NETERR_ADDRINUSE, "address already in use"},
    {NETERR_CONNABORTED, "closed"},           {NETERR_CONNRESET, "closed"},
    {NETERR_ISCONN, "already connected"},     {NETERR_TIMEDOUT, "timeout"},
    {NETERR_CONNREFUSED, "connection refused"},
};

}  // namespace

const char* winsock_error_text(int code)
{
  for (const CodeText& c : kNetworkTexts)
    if (c.code == code) return c.text;
  return "Unknown error";
}

const char* io_error_text(int status)
{
  switch (status) {
    case SOCK_DONE: return "";
    case SOCK_TIMEOUT: return "timeout";
    case SOCK_CLOSED: return "closed";
    default: return "unknown error";
  }
}

const char* socket_error_text(int status)
{
  if (status <= 0) return io_error_text(status);
  for (const CodeText& c : kSocketTexts)
    if (c.code == status) return c.text;
  return winsock_error_text(status);
}

const char* host_error_text(int status)
{
  if (status <= 0) return io_error_text(status);
  if (status == NETERR_HOST_NOT_FOUND) return "host not found";
  return winsock_error_text(status);
}
