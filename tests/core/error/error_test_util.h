// Shared fixture of the error tests: every test starts from a clean error
// state and can read back what the console and standard error received.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/error/error.h"
#include "platform/console.h"
#include "support/temp_path.h"

class ErrorStateTest : public testing::Test {
 protected:
  void SetUp() override {
    set_error_hooks(ErrorHooks{});
    set_message_catalog_hook(nullptr);
    set_report_options_hook(nullptr);
    set_error_arg_index(0);
    set_error_arg_string("");
    plugin_error_texts_free();
    err_set_source_name("?");
    err_clear_position();
    err_set_last_error(0);
    err_set_stop_flag(0);
    console_set_quiet(0);
    console_set_force_flush(0);
    console_path_ = private_temp_path("pm_error_console.txt");
    set_debug_output(("::file" + console_path_).c_str());
    setenv("CI", "1", 1);  // no window system: requesters go to stderr
  }
  void TearDown() override {
    debug_output_close();
    std::remove(console_path_.c_str());
    plugin_error_texts_free();
    set_error_hooks(ErrorHooks{});
    set_message_catalog_hook(nullptr);
  }

  // Everything printed through the debug output so far.
  std::string console() const {
    std::ifstream in(console_path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  static std::string text_of(ErrorCode code, int size = 2048) {
    std::string buf(static_cast<size_t>(size > 0 ? size : 1), '#');
    error_text(code, buf.data(), size);
    return std::string(buf.c_str());
  }

  std::string console_path_;
};
