#!/usr/bin/env bash
# Builds the player and its tests, runs them, then runs the unit tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer, and the platform's
# thread tests, the main loop's, the audio adapter's, the custom music
# streams', the native video player's and the video engine's under
# ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
bash scripts/build.sh build
(cd build && ctest --output-on-failure --parallel "$jobs")
bash scripts/build.sh build-asan -DPM_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
(cd build-asan && ctest --output-on-failure --parallel "$jobs")
[ -f build-tsan/build.ninja ] || cmake -S . -B build-tsan -G Ninja -DPM_TSAN=ON >/dev/null
cmake --build build-tsan --parallel "$jobs" --target test_platform test_platform_sdl test_player test_platform_ffmpeg test_media_sound \
  test_media_video test_media_video_engine
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
build-tsan/tests/test_platform
build-tsan/tests/test_platform_sdl
build-tsan/tests/test_player --gtest_filter='MainLoop.*:RequesterLoop.*'
build-tsan/tests/test_platform_ffmpeg
build-tsan/tests/test_media_sound --gtest_filter='AudioAdapter*:AdapterMusic*:CustomStream*'
build-tsan/tests/test_media_video --gtest_filter='NativePlayer*'
build-tsan/tests/test_media_video_engine --gtest_filter='Engine.*'
