/*
 * Keeps one mutex over loading and dropping fontconfig's global state; a failed FcInit leaves
 * g_ready false, so the next call tries again.
 */
#include "platform/fonts/fontconfig_state.h"

#include <mutex>

#include <fontconfig/fontconfig.h>

#include "platform/fonts/font_match.h"

namespace {

std::mutex g_lock;
bool g_ready = false;

}  // namespace

bool fontconfig_ready()
{
  std::lock_guard<std::mutex> hold(g_lock);
  if (!g_ready) g_ready = FcInit() == FcTrue;
  return g_ready;
}

void system_fonts_release()
{
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_ready) FcFini();
  g_ready = false;
}
