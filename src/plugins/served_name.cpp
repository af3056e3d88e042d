#include "plugins/served_name.h"

namespace {

const char* g_served = nullptr;

}  // namespace

const char* plugin_served_name() { return g_served; }

ServedNameGuard::ServedNameGuard(const char* name) : outer_(g_served) { g_served = name; }
ServedNameGuard::~ServedNameGuard() { g_served = outer_; }
