// PENDING: the Base64 coder arrives with the dos library's branch
// (src/stdlib/base64.h). Until it is merged, this file declares its encoder
// as that header does and stands in with a stub that fails, so Basic
// authorization reports an error instead of sending wrong credentials.
// When stdlib/base64.h is on the branch: include it, delete the declaration
// and the stub below, and keep http_basic_credentials.
#include <cstdint>
#include <string>
#include <vector>

#include "core/error/error_codes.h"
#include "stdlib/net/url_client.h"

struct FileHandle;
struct VmBuffer;

ErrorCode base64_encode(FileHandle* file, VmBuffer* string_buffer, uint8_t* memory, const uint8_t* data,
                        size_t length, size_t* out_count, int no_line_breaks);

ErrorCode base64_encode(FileHandle*, VmBuffer*, uint8_t*, const uint8_t*, size_t, size_t*, int)
{
  return ERR_UNKNOWN;
}

ErrorCode http_basic_credentials(const std::string& user, const std::string& password, std::string* out)
{
  std::string plain = user + ":" + password;
  std::vector<uint8_t> text((plain.size() + 2) / 3 * 4);
  size_t count = 0;
  ErrorCode code = base64_encode(nullptr, nullptr, text.data(), reinterpret_cast<const uint8_t*>(plain.data()),
                                 plain.size(), &count, 1);
  if (code) return code;
  out->assign(reinterpret_cast<const char*>(text.data()), count);
  return ERR_NONE;
}
