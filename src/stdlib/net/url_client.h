// DownloadFile and UploadFile: one resource over HTTP/1.1 or passive FTP on
// the script thread, with an optional progress callback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/error_codes.h"

struct VmState;
struct NetClient;
struct FileHandle;

enum : int { FTPASCII = 97, FTPBINARY = 105 };
enum : int { DOWNLOADFILE_STATUS = 0, UPLOADFILE_STATUS = 0, UPLOADFILE_RESPONSE = 1 };

// The worker of both commands: a CommandResult.
int url_transfer(VmState* vm, int upload);

// Sends a memory block, or a file in blocks of 8192 bytes; with a known size
// (expected >= 0) the file must deliver exactly that many bytes, otherwise it
// must be read to its end (ERR_SENDDATA).
ErrorCode net_send_source(VmState* vm, NetClient* c, const char* data, size_t length, FileHandle* file,
                          int64_t expected);

// The value of a Basic authorization header: the Base64 form of "user:password".
ErrorCode http_basic_credentials(const std::string& user, const std::string& password, std::string* out);
