// The REQUIRETAGS text: the options handed to each plug-in that the
// REQUIREPLUGINS option names.
#include <cstring>
#include <string>
#include <vector>

#include "base/text_encoding.h"
#include "core/applet/declared_objects.h"
#include "core/applet/parse_number.h"

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// An unquoted value: "true", "false", a number read whole, else the text.
RequireTag typed_value(std::string name, const std::string& value)
{
  RequireTag t;
  t.name = std::move(name);
  int used = 0, error = 0;
  if (text_compare_nocase(value.c_str(), "true") == 0) {
    t.number = 1;
  } else if (text_compare_nocase(value.c_str(), "false") == 0) {
    t.number = 0;
  } else {
    double n = parse_number(value.c_str(), &used, &error);
    if (!value.empty() && !error && used == static_cast<int>(value.size())) {
      t.number = n;
    } else {
      t.kind = 1;
      t.string = value;
    }
  }
  return t;
}

}  // namespace

ErrorCode require_tags_for(const std::string& text, const std::string& plugin, std::vector<RequireTag>* out)
{
  out->clear();
  bool found = false;
  size_t i = 0, n = text.size();
  while (i < n) {
    while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == ',')) i++;
    if (i >= n) break;
    std::string group;
    for (; i < n && text[i] != '['; i++)
      if (text[i] != ' ' && text[i] != '\t') group += text[i];
    if (i >= n) return ERR_REQUIRETAGFMT;
    i++;
    const bool mine =
        !found && !group.empty() && text_compare_nocase_n(group.c_str(), plugin.c_str(), group.size()) == 0;
    std::vector<RequireTag> tags;
    while (true) {
      while (i < n && text[i] == ' ') i++;
      if (i < n && text[i] == ']') {
        i++;
        break;
      }
      if (i >= n || !is_letter(text[i])) return ERR_REQUIRETAGFMT;
      size_t name_start = i;
      while (i < n && text[i] != '=' && text[i] != ']' && text[i] != ',') i++;
      if (i >= n || text[i] != '=') return ERR_REQUIRETAGFMT;
      std::string name = text.substr(name_start, i - name_start);
      i++;
      if (i < n && text[i] == '\'') {
        size_t value_start = ++i;
        while (i < n && text[i] != '\'') i++;
        if (i >= n) return ERR_REQUIRETAGFMT;
        RequireTag t;
        t.name = name;
        t.kind = 1;
        t.string = text.substr(value_start, i - value_start);
        tags.push_back(std::move(t));
        i++;
      } else {
        size_t value_start = i;
        while (i < n && text[i] != ',' && text[i] != ']' && text[i] != ' ') i++;
        tags.push_back(typed_value(name, text.substr(value_start, i - value_start)));
      }
      while (i < n && text[i] == ' ') i++;
      if (i < n && text[i] == ',') i++;
    }
    if (mine) {
      *out = std::move(tags);
      found = true;
    }
  }
  return ERR_NONE;
}
