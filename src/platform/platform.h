// The one header through which the floors above reach the operating system.
#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/headless/headless.h"
#include "platform/signals.h"
#include "platform/text_utf16.h"
