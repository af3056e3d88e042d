// The built-in message texts, sorted by id.
#pragma once

#include <span>

#include "base/error_text.h"

struct MessageEntry {
  long long id;
  const char* text;
};

std::span<const MessageEntry> message_table();
