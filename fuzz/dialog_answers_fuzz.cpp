// Arbitrary output of the dialog helper (and arbitrary session variables):
// every reader takes anything, and what it accepts keeps its promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/requester/dialog_answers.h"
#include "platform/requester/display_address.h"
#include "platform/requester/number_text.h"
#include "platform/requester/requester_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string answer = answer_text(text);

  int index = 0;
  if (list_answer(answer, 9, &index) && (index < -1 || index > 8)) std::abort();
  int rgb = 0;
  if (color_answer(answer, &rgb) && (rgb < 0 || rgb > 0xFFFFFF)) std::abort();
  FontAnswer font{};
  if (font_answer(answer, &font) && (font.family.empty() || font.size < 0 || (font.weight != 80 && font.weight != 200) ||
                                     (font.slant != 0 && font.slant != 100)))
    std::abort();

  std::vector<std::string> paths = answer_paths(answer, "\n0123456789abcdef");
  for (const std::string& p : paths)
    if (p.empty()) std::abort();
  std::string folder;
  std::vector<std::string> names;
  split_folder(paths, &folder, &names);
  // The loop below indexes both lists with i, so each path needs its own name.
  if (names.size() != paths.size()) std::abort();
  // Joined again (as the system library joins them) they are the paths.
  for (size_t i = 0; i < names.size(); i++) {
    // Joining puts in at most one slash, so a path with a double one may not come back.
    if (paths[i].find("//") != std::string::npos) continue;
    // A folder that already ends in a slash gets no second one: "/" and "b" make "/b", "/a" and
    // "b" make "/a/b".
    std::string joined = folder.empty() ? names[i] : folder + (folder.back() == '/' ? "" : "/") + names[i];
    if (joined != paths[i]) std::abort();
  }
  std::string chosen = folder_answer(answer);
  // Only the root may keep its closing slash.
  if (chosen.size() > 1 && chosen.back() == '/') std::abort();

  DisplayAddress address;
  // X11 display n listens on TCP port 6000 + n, so 59535 is the highest display that still fits a
  // port.
  if (x11_display_address(text, &address) && address.kind == DisplayAddress::Tcp &&
      (address.port < 6000 || address.port > 65535))
    std::abort();
  wayland_display_address(text, "/run/user/1", &address);

  for (bool latin1 : {false, true}) {
    std::string out, back;
    // Only the Latin-1 mode must give the text back unchanged; in the other the conversion is
    // merely run.
    if (text_from_dialog(text, latin1, &out) && latin1 && (!text_to_dialog(out, true, &back) || back != text))
      std::abort();
    // Five characters can take more than five bytes in UTF-8, so this only checks that the text
    // did not grow.
    if (cut_characters(text, 5, latin1).size() > text.size()) std::abort();
    if (cut_bytes(text, 7, latin1).size() > 7) std::abort();
  }
  number_text_valid(text);
  return 0;
}
