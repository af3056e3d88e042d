// The credentials of Basic authorization headers.
#include <cstdint>
#include <string>
#include <vector>

#include "stdlib/base64.h"
#include "stdlib/net/url_client.h"

ErrorCode http_basic_credentials(const std::string& user, const std::string& password, std::string* out)
{
  std::string plain = user + ":" + password;
  std::vector<uint8_t> text(base64_encoded_size(plain.size()));
  size_t count = 0;
  ErrorCode code = base64_encode(nullptr, nullptr, text.data(), reinterpret_cast<const uint8_t*>(plain.data()),
                                 plain.size(), &count, 1);
  if (code) return code;
  out->assign(reinterpret_cast<const char*>(text.data()), count);
  return ERR_NONE;
}
