// Asynchronous drawing through the test player (pantomime_testplayer):
// objects of a scripted owner stepped, seeked, finished and cancelled by the
// script commands; every call the registry makes of the owner is printed on
// the debug device between the script's own lines, and the log is compared
// line by line.
#include <sstream>
#include <string>
#include <vector>

#include "e2e/brush_support.h"

namespace {

using brush_test::message;

std::vector<std::string> lines_of(const std::string& text)
{
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class AsyncDrawing : public pm_test::AppletTest {
 protected:
  AsyncDrawing() : AppletTest("pm_async") {}

  // The test player's debug lines before the error report (its message in
  // error when given, else a report fails the test).
  std::vector<std::string> log(const std::string& source, std::string* error = nullptr)
  {
    return lines_of(test_player(source, error));
  }
};

using Lines = std::vector<std::string>;

TEST_F(AsyncDrawing, FramesWithoutAFrameArgumentEndTheCallAfterTheLast)
{
  std::string error;
  EXPECT_EQ(log("a = TestAsyncDraw(2, 3, {name = 'a'})\n"
                "for i = 1, 4 do DebugPrint('frame', AsyncDrawFrame(a)) end\n"
                "AsyncDrawFrame(a)\n",
                &error),
            (Lines{"a step 1 finished 0", "frame 0", "a step 2 finished 0", "frame 0", "a step 3 finished 1",
                   "frame 0", "a free 1", "frame 1"}));
  EXPECT_EQ(error, message(ERR_FINDARRAY));
}

TEST_F(AsyncDrawing, FrameArgumentsSeekWithLayers)
{
  EXPECT_EQ(log("CreateDisplay(2, {layers = 1})\nSelectDisplay(2)\n"
                "a = TestAsyncDraw(2, 3, {name = 'a', event = 1})\n"
                "DebugPrint('first', AsyncDrawFrame(a))\n"
                "DebugPrint('same', AsyncDrawFrame(a, 1))\n"
                "DebugPrint('next', AsyncDrawFrame(a, 2))\n"
                "DebugPrint('zero', AsyncDrawFrame(a, 0))\n"
                "DebugPrint('back', AsyncDrawFrame(a, 1))\n"
                "DebugPrint('last', AsyncDrawFrame(a, 3))\n"
                "DebugPrint('ended', AsyncDrawFrame(a))\n"),
            (Lines{"a step 1 finished 0", "first 0",
                   // The current frame draws nothing.
                   "a event 3 -> 1", "a event 2 -> 3", "same 0",
                   // The frame after the current one and frame 0 are plain steps.
                   "a event 3 -> 1", "a event 2 -> 3", "a step 2 finished 0", "next 0",
                   "a event 3 -> 2", "a event 2 -> 3", "a step 3 finished 1", "zero 0",
                   // Any other frame is a seek and a redraw; the last one finishes.
                   "a event 3 -> 3", "a event 2 -> 3", "a event 4 -> 0", "a event 5 -> 0", "back 0",
                   "a event 3 -> 1", "a event 2 -> 3", "a event 4 -> 0", "a event 5 -> 0", "last 1",
                   "a free 1", "ended 1"}));
}

TEST_F(AsyncDrawing, RefusalsLeaveTheObjectRegistered)
{
  struct Case {
    std::string source;
    ErrorCode code;
  } cases[] = {
      {"a = TestAsyncDraw(2, 3)\nAsyncDrawFrame(a, 1)", ERR_NOLAYERS},
      // Animations and move objects answer no frame count: every frame is out of range.
      {"CreateDisplay(2, {layers = 1})\nSelectDisplay(2)\na = TestAsyncDraw(2, 3)\nAsyncDrawFrame(a, 1)",
       ERR_ANIMFRAME},
      {"CreateDisplay(2)\nSelectDisplay(2)\na = TestAsyncDraw(2, 3)\nSelectDisplay(1)\nAsyncDrawFrame(a)",
       ERR_ADFWRONGDISP},
      {"CreateDisplay(2)\nSelectDisplay(2)\na = TestAsyncDraw(2, 3)\nSelectDisplay(1)\nFreeDisplay(2)",
       ERR_ADFFREEDISP},
      {"a = TestAsyncDraw(2, 3)\nCreateBrush(1, 8, 8)\nSelectBrush(1)\nAsyncDrawFrame(a)", ERR_SELECTBRUSH},
      {"a = TestAsyncDraw(2, 3)\nCreateBrush(1, 8, 8, 0, {mask = 1})\nSelectMask(1)\nAsyncDrawFrame(a)",
       ERR_SELECTMASK},
      {"a = TestAsyncDraw(2, 3)\nBeginDoubleBuffer()\nAsyncDrawFrame(a)", ERR_ENDDOUBLEBUFFER},
      // A step that fails passes its error up.
      {"a = TestAsyncDraw(2, 3, {fail = 2})\nAsyncDrawFrame(a)\nAsyncDrawFrame(a)", ERR_WRONGUSAGE},
  };
  for (const Case& c : cases) {
    std::string error;
    Lines got = log(c.source, &error);
    EXPECT_EQ(error, message(c.code)) << c.source;
    // The object is still there at shutdown, which frees it unfinished.
    ASSERT_FALSE(got.empty()) << c.source;
    EXPECT_EQ(got.back(), "owner free 0") << c.source;
  }
}

TEST_F(AsyncDrawing, FinishAndCancel)
{
  EXPECT_EQ(log("a = TestAsyncDraw(0, 3, {name = 'a', finish = 1})\nCancelAsyncDraw(a)\n"
                "b = TestAsyncDraw(0, 3, {name = 'b', finish = 1})\nFinishAsyncDraw(b)\n"
                "c = TestAsyncDraw(0, 1, {name = 'c', finish = 1})\nAsyncDrawFrame(c)\nFinishAsyncDraw(c)\n"
                "d = TestAsyncDraw(0, 1, {name = 'd', finish = 1})\nAsyncDrawFrame(d)\nAsyncDrawFrame(d)\n"),
            (Lines{"a free 0",
                   // Unfinished: finish and free are told so.
                   "b finish 0", "b free 0",
                   "c step 1 finished 1", "c finish 1", "c free 1",
                   // The call after the last frame completes the drawing.
                   "d step 1 finished 1", "d finish 1", "d free 1"}));
}

TEST_F(AsyncDrawing, Attributes)
{
  EXPECT_EQ(log("a = TestAsyncDraw(1, 3, {event = 1})\nb = TestAsyncDraw(2, 4)\nAsyncDrawFrame(a)\n"
                "DebugPrint(GetAttribute(37, a, 4), GetAttribute(37, a, 7), GetAttribute(37, a, 23))\n"
                "DebugPrint(GetAttribute(37, b, 4), GetAttribute(37, b, 7), GetAttribute(37, b, 23))\n"
                "DebugPrint(GetAttribute(37, 0, 60))\n"
                "CancelAsyncDraw(a)\nCancelAsyncDraw(b)\n"),
            (Lines{"owner step 1 finished 0", "owner event 2 -> 3", "owner event 3 -> 1", "1 3 1", "2 -1 -1", "2",
                   "owner free 0", "owner free 0"}));
}

// A layer event whose callback unregisters its own object or one that the
// walk has not reached yet: the walk never calls a freed object.
TEST_F(AsyncDrawing, NotifiedCallbacksMayUnregisterObjects)
{
  EXPECT_EQ(log("a = TestAsyncDraw(2, 3, {name = 'a', event = 1})\n"
                "b = TestAsyncDraw(2, 3, {name = 'b', event = 1})\n"
                "c = TestAsyncDraw(2, 3, {name = 'c', event = 1})\n"
                "TestAsyncCancelOnEvent(a, b)\nTestAsyncCancelOnEvent(c, c)\n"
                "TestAsyncNotify(1)\nDebugPrint('again')\nTestAsyncNotify(0)\n"
                "CancelAsyncDraw(a)\n"),
            (Lines{"a event 1 -> 0", "b free 0", "c event 1 -> 0", "c free 0", "again", "a event 0 -> 0", "a free 0"}));
}

}  // namespace
