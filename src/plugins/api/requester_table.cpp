// RequesterApiTable: the system requester, file and path requesters, and
// the requester adapter's installer.
#include <cstring>
#include <string>
#include <vector>

#include "display/requester_dispatch.h"
#include "plugins/adapter_installers.h"
#include "plugins/api/api_slot.h"
#include "plugins/api/api_tables.h"

namespace {

int api_system_request(const char* title, const char* text, const char* buttons)
{
  int choice = 0;
  return req_system(nullptr, title ? title : "", text ? text : "", buttons, 0, 0, &choice) ? 0 : choice;
}

// 1 with the answer in the buffer when it fits (a cut path names another).
int copy_answer(const std::string& answer, char* buffer, int size)
{
  if (!buffer || size <= 0 || answer.size() >= static_cast<size_t>(size)) return 0;
  std::memcpy(buffer, answer.c_str(), answer.size() + 1);
  return 1;
}

int api_file_request(const char* title, char* buffer, int size)
{
  std::string folder;
  std::vector<std::string> names;
  if (req_file(nullptr, title ? title : "", "#?", 0, "", "", 0, &folder, &names) || names.empty()) return 0;
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  return copy_answer(path + names[0], buffer, size);
}

int api_path_request(const char* title, char* buffer, int size)
{
  std::string path;
  int chosen = 0;
  if (req_path(nullptr, title ? title : "", 0, "", 0, &path, &chosen) || !chosen) return 0;
  return copy_answer(path, buffer, size);
}

const RequesterApiTable kTable = {
    .api_system_request = api_system_request,
    .api_file_request = api_file_request,
    .api_path_request = api_path_request,
    .set_requester_adapter = api_slot(api_set_requester_adapter),
};

}  // namespace

const RequesterApiTable* requester_api_table() { return &kTable; }
