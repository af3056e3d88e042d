// IPv4 addresses as text: the strict dotted-quad reader and its writer.
#pragma once

#include <cstddef>
#include <cstdint>

// 1 when text is exactly four decimal numbers 0..255 joined by dots (digits
// only: no blank, sign or other character anywhere); the address is stored
// in network byte order.
int inet_parse_dotted(const char* text, uint32_t* address_out);
// Writes "a.b.c.d" (at most 15 characters and the zero) of a network-order address.
void inet_format_dotted(uint32_t address, char out[16]);
