// Commands of the event library through the real player, without any
// display: handler tables are checked whole, ports are named in their errors.
#include "support/applet_run.h"

namespace {

class EventLibrary : public pm_test::AppletTest {
 protected:
  EventLibrary() : AppletTest("pm_events") {}
};

TEST_F(EventLibrary, EveryHandlerValueIsCheckedWhileNoDisplayExists)
{
  set_error_arg_index(1);
  const std::string expected = pm_test::error_message(ERR_FUNCEXPECTED);
  struct Case {
    const char* source;
    std::string error;
  } cases[] = {
      {"InstallEventHandler({OnMouseDown = 'f'})", expected},        // a display key
      {"InstallEventHandler({onkeydown = {}})", expected},           // a display key, a table
      {"InstallEventHandler({OnSampleEnd = 'f'})", expected},        // a global key
      {"InstallEventHandler({OnMouseDown = 0, OnKeyUp = function() end})", ""},
      {"InstallEventHandler({})", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.source), c.error) << c.source;
}

TEST_F(EventLibrary, CreatePortNamesThePortItCouldNotCreate)
{
  // A ports folder that others may read is refused, so the port cannot be made.
  std::filesystem::path run_dir = dir_ / "run";
  std::filesystem::create_directories(run_dir / "pantomime-ports");
  std::filesystem::permissions(run_dir / "pantomime-ports", std::filesystem::perms(0755));
  env_ = "XDG_RUNTIME_DIR=" + pm_test::quote(run_dir.string()) + " ";
  set_error_arg_string("myport");
  EXPECT_EQ(error_of("CreatePort('myport')"), pm_test::error_message(ERR_CREATEPORT));
}

}  // namespace
