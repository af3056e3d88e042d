// Feeds arbitrary bytes as FTP control replies to the reply reader, and each
// reply's text to the PASV, SIZE and RETR readers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "stdlib/net/ftp_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  MemoryPeer peer(std::string_view(reinterpret_cast<const char*>(data), size));
  for (int i = 0; i < 64; i++) {
    int code = 0;
    std::string text;
    if (ftp_read_reply(peer, &code, &text)) break;
    if (text.size() >= FTP_LINE_SIZE) __builtin_trap();
    uint8_t n[6];
    ftp_parse_pasv(text, n);
    uint64_t bytes = 0;
    ftp_parse_size(text, &bytes);
    ftp_parse_bytes_note(text, &bytes);
  }
  return 0;
}
