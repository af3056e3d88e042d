/*
 * Makes the environment for the dialog helper: it finds the character type in force and returns
 * the entries unchanged when that names UTF-8, else with LC_ALL replaced.
 */
#include "platform/requester/dialog_env.h"

namespace {

std::string value_of(const std::vector<std::string>& env, const std::string& name)
{
  std::string prefix = name + "=";
  for (const std::string& entry : env)
    if (entry.compare(0, prefix.size(), prefix) == 0) return entry.substr(prefix.size());
  return "";
}

bool names_utf8(const std::string& locale)
{
  std::string lower;
  for (char c : locale) lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

}  // namespace

std::vector<std::string> dialog_environment(const std::vector<std::string>& env)
{
  std::string ctype = value_of(env, "LC_ALL");
  // An empty value counts as unset, so "LC_ALL=" falls through to LC_CTYPE.
  if (ctype.empty()) ctype = value_of(env, "LC_CTYPE");
  if (ctype.empty()) ctype = value_of(env, "LANG");
  if (names_utf8(ctype)) return env;
  std::vector<std::string> out;
  // The old entry is dropped, as two LC_ALL entries would leave it open which one is read.
  for (const std::string& entry : env)
    if (entry.compare(0, 7, "LC_ALL=") != 0) out.push_back(entry);
  out.push_back("LC_ALL=C.UTF-8");
  return out;
}
