// Reading FTP control replies: single and multi-line replies, the passive
// address of a PASV reply and the sizes that SIZE and RETR replies name.
#pragma once

#include <cstdint>
#include <string>

#include "base/error_codes.h"
#include "stdlib/net/peer_reader.h"

constexpr size_t FTP_LINE_SIZE = 1024;

// One reply: its code and the text of its last line. A multi-line reply
// ends at the line that starts with its code and a blank; a line between
// that starts with three digits and '-' or ' ' must carry the same code,
// else ERR_FTPERROR with 1 stored for "%d".
ErrorCode ftp_read_reply(PeerReader& peer, int* code, std::string* text);

// The six numbers of a PASV reply, read from its fifth character: 1 when
// there are six, each 0..255.
int ftp_parse_pasv(const std::string& text, uint8_t numbers[6]);
// The number after the code of a "213" reply; 0 when there is none.
int ftp_parse_size(const std::string& text, uint64_t* size);
// The last number of the text after its code when " bytes" follows it.
int ftp_parse_bytes_note(const std::string& text, uint64_t* size);
