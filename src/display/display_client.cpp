/*
 * Keeps one table, zeroed at first use, so unset entries are NULL.
 */
#include "display/display_client.h"

DisplayClient& display_client()
{
  static DisplayClient client{};
  return client;
}
