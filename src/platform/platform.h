// The one header through which the floors above reach the operating system.
#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/display_window.h"
#include "platform/fs.h"
#include "platform/gui_request.h"
#include "platform/headless/headless.h"
#include "platform/inbox.h"
#include "platform/loop.h"
#include "platform/ports.h"
#include "platform/signals.h"
#include "platform/text_utf16.h"
#include "platform/tray.h"
#include "platform/wide_format.h"
#include "platform/worker.h"
