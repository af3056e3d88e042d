// Effect runs against their model, frame by frame. Each case runs an effect
// through the harness (the display path onto the old picture, a real-time
// layer being shown, or one being hidden) with the run-time generator
// seeded; its frames (pixels, alpha bytes, mask bits) and a line describing
// it go to a folder that model/fx_model.py "harness" recomputes from the
// same pictures. The checker also holds every run to the rules all effects
// share: as many steps as frame_count said, and a seek (phase 2) to step k
// showing what k plain steps showed.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "fx/transition_state.h"
#include "fx_harness.h"

namespace fx_test {

enum RunMode { DISPLAY, REALTIME, HIDING };

struct Case {
  int type, width, height, speed, parameter;
  PictureKind kind;
  RunMode mode;
};

class ModelCheck {
 public:
  ModelCheck();
  ~ModelCheck();
  ModelCheck(const ModelCheck&) = delete;
  ModelCheck& operator=(const ModelCheck&) = delete;
  // Runs the case (GoogleTest failures for errors and broken rules) and
  // records its frames.
  void run(const Case& c, TransitionEffect effect);
  // The model's verdict on every case recorded: "ok N" or the first
  // difference.
  std::string verdict();
  // The shown pixels of each step of the last run (a layer's where its
  // planes show them, else 0).
  const std::vector<std::vector<uint32_t>>& last_run() const { return last_run_; }

 private:
  std::filesystem::path dir_;
  std::vector<std::vector<uint32_t>> last_run_;
  int cases_ = 0;
};

// Every case of a table through one ModelCheck, then the model's verdict
// expected "ok": types x sizes x speeds (but those skip(width, speed)
// leaves out) x plain, masked and alpha pictures x the display, a real-time
// layer shown and one hidden (never hidden with a whole-display type, which
// runs as the stripes there).
struct Size {
  int width, height;
};
void check_cases(std::initializer_list<int> types, const std::vector<Size>& sizes, const std::vector<int>& speeds,
                 int parameter, bool (*skip)(int width, int speed));

// The TransitionEffect the table holds for type.
TransitionEffect effect_of(int type);
// The frames of a display-path run of type on w x h (run_effect).
std::vector<std::vector<uint32_t>> display_run(int type, int speed, int w, int h, int parameter = 0,
                                               PictureKind kind = PLAIN);

}  // namespace fx_test
