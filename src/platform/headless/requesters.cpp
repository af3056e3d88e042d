// Requesters without windows: nobody can answer, so each one is cancelled
// (the message requester gives Escape's answer) and nothing waits.
#include "platform/requesters.h"

#include "platform/console.h"

namespace {

// Null gives an empty string, and each line-break character becomes one space, so "\r\n" leaves
// two.
std::string one_line(const char* text)
{
  std::string s = text ? text : "";
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

ErrorCode system_request(const char* title, const char* body, const char* buttons, int, int* choice)
{
  // Title "Save", body "Quit?\nSure?" and buttons "Yes|No" print as "Save: Quit? Sure? [Yes|No]".
  std::string line = one_line(title) + ": " + one_line(body) + " [" + one_line(buttons) + "]";
  console_write_stderr_line(line.c_str());
  *choice = 0;
  return ERR_NONE;
}

ErrorCode file_request(const char*, const char*, int, const char*, const char*, std::string* folder,
                       std::vector<std::string>* names)
{
  // Cleared because the caller's strings may still hold an earlier answer, while ERR_NONE alone
  // does not tell a cancel from a choice.
  folder->clear();
  names->clear();
  return ERR_NONE;
}

ErrorCode path_request(const char*, int, const char*, std::string* out, int* chosen)
{
  out->clear();
  *chosen = 0;
  return ERR_NONE;
}

ErrorCode string_request(const char*, const char*, const char*, int, int, int, std::string* out, int* entered)
{
  out->clear();
  *entered = 0;
  return ERR_NONE;
}

// Gives -1 for no choice, since 0 is a position in the vector of entries.
ErrorCode list_request(const char*, const char*, const std::vector<std::string>&, int, int* chosen)
{
  *chosen = -1;
  return ERR_NONE;
}

// Writes nothing to the FontChoice, which keeps what the caller put there.
ErrorCode font_request(const char*, FontChoice*) { return ERR_NONE; }

ErrorCode color_request(const char*, int, int* out)
{
  *out = -1;
  return ERR_NONE;
}

const RequesterOps kHeadless = {system_request, file_request, path_request, string_request,
                                list_request,   font_request, color_request};
// A changeable copy: entries replaced through requester_ops leave kHeadless intact for
// requester_ops_reset to restore.
RequesterOps g_ops = kHeadless;

}  // namespace

RequesterOps& requester_ops() { return g_ops; }
void requester_ops_reset() { g_ops = kHeadless; }
const RequesterOps& requester_headless_ops() { return kHeadless; }
