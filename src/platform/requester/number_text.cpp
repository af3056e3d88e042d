/*
 * One left-to-right scan decides; a second '.' or a later '-' fails as a non-digit.
 */
#include "platform/requester/number_text.h"

bool number_text_valid(std::string_view text)
{
  size_t i = 0;
  if (i < text.size() && text[i] == '-') i++;
  bool dot = false;
  for (; i < text.size(); i++) {
    char c = text[i];
    if (c == '.' && !dot) dot = true;
    else if (c < '0' || c > '9') return false;
  }
  return true;
}
