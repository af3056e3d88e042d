// Error arguments, message lookup and the turning of a code into text.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "base/error_text.h"
#include "base/message_table.h"
#include "base/mem.h"
#include "base/text_util.h"

namespace {

constexpr size_t kArgSize = 1024;

int g_arg_index = 0;
char g_arg_string[kArgSize] = "";
MessageCatalogHook g_catalog = nullptr;
std::vector<char*> g_plugin_texts;

// Codes whose text argument is a file name: only its file part is shown.
bool argument_is_file_name(ErrorCode code) {
  switch (code) {
    case ERR_LOADPICTURE:
    case ERR_READFILE:
    case ERR_OPENSOUND:
    case ERR_NOALPHA:
    case ERR_OPENANIM2:
    case ERR_OPENSOUND2:
    case ERR_LOADPICTURE2:
    case ERR_IMAGEERROR:
    case ERR_LOADVIDEO:
    case ERR_NOTRANSPARENCY:
      return true;
    default:
      return false;
  }
}

// The text argument as the message shows it: a linked file name
// (":::chunk...*inner?container") gives the file part of its inner name.
void prepare_argument(ErrorCode code, char* out, size_t size) {
  const char* arg = g_arg_string;
  if (std::strncmp(arg, ":::chunk", 8) == 0) {
    const char* star = std::strchr(arg, '*');
    char name[kArgSize];
    // A malformed name without '*' has no inner name to show either.
    if (!star || !text_copy_bounded(name, sizeof name, star + 1)) {
      text_copy_bounded(out, size, "unknown");
      return;
    }
    if (char* q = std::strchr(name, '?')) *q = '\0';
    text_copy_bounded(out, size, path_file_part(name));
    return;
  }
  text_copy_bounded(out, size, argument_is_file_name(code) ? path_file_part(arg) : arg);
}

// Appends [p, p + n) to buf at *pos, keeping one byte for the terminator.
void put(char* buf, int size, int* pos, const char* p, size_t n) {
  size_t room = static_cast<size_t>(size - 1 - *pos);
  if (n > room) n = room;
  std::memcpy(buf + *pos, p, n);
  *pos += static_cast<int>(n);
}

}  // namespace

void set_error_arg_index(int n) { g_arg_index = n; }

void set_error_arg_string(const char* s) { text_copy_bounded(g_arg_string, kArgSize, s ? s : ""); }

int error_arg_index() { return g_arg_index; }

const char* error_arg_string() { return g_arg_string; }

void set_message_catalog_hook(MessageCatalogHook hook) { g_catalog = hook; }

const char* message_builtin(int id) {
  auto table = message_table();
  auto it = std::lower_bound(table.begin(), table.end(), id,
                             [](const MessageEntry& e, long long v) { return e.id < v; });
  return (it != table.end() && it->id == id) ? it->text : nullptr;
}

const char* message_text(int id) {
  const char* builtin = message_builtin(id);
  if (g_catalog) {
    if (const char* t = g_catalog(id, builtin)) return t;
  }
  return builtin;
}

void error_format(char* buf, int size, const char* fmt, const char* s, const int* n) {
  if (!buf || size <= 0) return;
  int pos = 0;
  bool s_done = (s == nullptr), d_done = (n == nullptr);
  const char* p = fmt;
  while (*p && pos < size - 1) {
    const char* pct = std::strchr(p, '%');
    if (!pct) {
      put(buf, size, &pos, p, std::strlen(p));
      break;
    }
    put(buf, size, &pos, p, static_cast<size_t>(pct - p));
    if (pct[1] == 's' && !s_done) {
      put(buf, size, &pos, s, std::strlen(s));
      s_done = true;
      p = pct + 2;
    } else if (pct[1] == 'd' && !d_done) {
      char num[16];
      int len = std::snprintf(num, sizeof num, "%d", *n);
      put(buf, size, &pos, num, static_cast<size_t>(len));
      d_done = true;
      p = pct + 2;
    } else if (pct[1] == '%') {
      put(buf, size, &pos, "%", 1);
      p = pct + 2;
    } else {
      put(buf, size, &pos, "%", 1);  // a foreign conversion stays as text
      p = pct + 1;
    }
  }
  buf[pos] = '\0';
}

void error_text(ErrorCode code, char* buf, int size) {
  if (!buf || size <= 0) return;
  const char* format = nullptr;  // the text to show
  const char* model = nullptr;   // the built-in text whose conversions apply
  unsigned ucode = static_cast<unsigned>(code);
  if (ucode > static_cast<unsigned>(ERR_BUILTIN_LAST)) {
    // Negative codes count as above the last built-in one too.
    format = model = (code >= ERR_PLUGIN_FIRST) ? plugin_error_text(code - ERR_PLUGIN_FIRST) : nullptr;
  } else if (code == ERR_OPENFONT || code == ERR_ERRORCALLED) {
    // Script text: copied as it stands, never used as a format.
    text_copy_bounded(buf, static_cast<size_t>(size), g_arg_string);
    return;
  } else if (code == ERR_NONE) {
    format = message_text(MSG_NO_ERROR);
    model = message_builtin(MSG_NO_ERROR);
  } else {
    int id = error_message_id(code);
    if (id >= 0) {
      format = message_text(id);
      model = message_builtin(id);
    }
  }
  if (!format) {
    format = message_text(MSG_UNKNOWN_ERROR);
    model = message_builtin(MSG_UNKNOWN_ERROR);
    if (!format) format = model = "Unknown error code!";
  }
  if (!model) model = format;
  if (std::strstr(model, "%s")) {
    char arg[kArgSize];
    prepare_argument(code, arg, sizeof arg);
    error_format(buf, size, format, arg, nullptr);
  } else if (std::strstr(model, "%d")) {
    error_format(buf, size, format, nullptr, &g_arg_index);
  } else {
    text_copy_bounded(buf, static_cast<size_t>(size), format);
  }
}

int plugin_error_text_add(const char* text) {
  size_t len = std::strlen(text);
  char* copy = static_cast<char*>(mem_alloc(len + 1, 0));
  if (!copy) return ERR_MEM;
  std::memcpy(copy, text, len + 1);
  try {
    g_plugin_texts.push_back(copy);
  } catch (const std::bad_alloc&) {
    mem_free(copy);
    return ERR_MEM;
  }
  return ERR_PLUGIN_FIRST + static_cast<int>(g_plugin_texts.size()) - 1;
}

const char* plugin_error_text(int index) {
  if (index < 0 || static_cast<size_t>(index) >= g_plugin_texts.size()) return nullptr;
  return g_plugin_texts[static_cast<size_t>(index)];
}

void plugin_error_texts_free() {
  for (char* t : g_plugin_texts) mem_free(t);
  g_plugin_texts.clear();
  g_plugin_texts.shrink_to_fit();
}
