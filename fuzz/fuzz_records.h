// The two run records of a start-up, zero-filled as portable_main makes
// them, for fuzz targets of the start-up parsers; freed with the object.
#pragma once

#include "core/applet/applet_reader.h"
#include "core/applet/applet_state.h"
#include "core/runtime/run_records.h"
#include "base/mem.h"
#include "base/text_encoding.h"

namespace fuzz {

struct RunRecords {
  RunOptions* options = static_cast<RunOptions*>(mem_alloc(sizeof(RunOptions), 1));
  AppletRecord* applet = static_cast<AppletRecord*>(mem_alloc(sizeof(AppletRecord), 1));
  // A fresh process's state as well.
  RunRecords()
  {
    startup_state_reset();
    set_text_mode(TEXTMODE_UTF8);
  }
  ~RunRecords()
  {
    if (applet) applet_record_free_contents(applet);
    mem_free(applet);
    mem_free(options);
  }
  RunRecords(const RunRecords&) = delete;
  RunRecords& operator=(const RunRecords&) = delete;
  bool ok() const { return options && applet; }
};

}  // namespace fuzz
