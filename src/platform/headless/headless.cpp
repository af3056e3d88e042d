/*
 * Decides from environment variables, read anew on each call, with an empty one counting as unset.
 */
#include "platform/headless/headless.h"

#include <cstdlib>

#include "platform/console.h"

static bool env_set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

int platform_headless() {
  if (env_set("CI")) return 1;
  return !env_set("DISPLAY") && !env_set("WAYLAND_DISPLAY");
}

void headless_requester(const char* /*title*/, const char* text) { console_write_stderr_line(text); }
