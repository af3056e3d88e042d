// Video files the ffmpeg program makes for the tests, small and short (two
// seconds of testsrc at 25 pictures a second, with a sine tone), and what
// the ffmpeg and ffprobe programs decode and report of them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/run_in_folder.h"

namespace pm_test {

class VideoFixtures {
 public:
  explicit VideoFixtures(std::filesystem::path dir) : dir_(std::move(dir)) {}

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Makes the fixture by name (once) and gives its path.
  std::string make(const std::string& name)
  {
    if (std::filesystem::exists(dir_ / name)) return path(name);
    const std::string pictures = "-f lavfi -i testsrc=s=160x120:r=25:d=2 ";
    const std::string tone = "-f lavfi -i sine=frequency=440:duration=2 ";
    const std::string h264 = "-c:v libx264 -pix_fmt yuv420p -c:a aac -shortest ";
    // The ffmpeg arguments before the output's name.
    const std::map<std::string, std::string> encodings = {
        {"h264.mp4", pictures + tone + h264},
        {"vp8.webm", pictures + tone + "-c:v libvpx -deadline realtime -cpu-used 8 -c:a libvorbis -shortest "},
        {"mjpeg.avi", pictures + tone + "-c:v mjpeg -c:a pcm_s16le -shortest "},
        {"ffv1.mkv", "-f lavfi -i testsrc=s=161x121:r=25:d=2 -c:v ffv1 "},
        {"flat.mkv", "-f lavfi -i color=c=0x3080C0:s=33x17:r=25:d=0.2 -c:v ffv1 "},
        {"faststart.mp4", pictures + tone + h264 + "-movflags +faststart "},
        {"segment.ts", pictures + "-c:v libx264 -pix_fmt yuv420p "},
        {"tone.wav", tone},
    };
    auto encoding = encodings.find(name);
    if (encoding != encodings.end()) {
      tool("ffmpeg -v error -y " + encoding->second + quote(name));
    } else if (name == "picture.png") {
      tool("convert -size 16x16 xc:red picture.png");
    } else if (name == "noise.bin") {
      tool("head -c 60000 /dev/urandom > noise.bin");
    } else if (name == "cut.mp4" || name == "nomoov.mp4") {
      // Half of a file whose index comes first, and of one whose index
      // comes last (the half holds none).
      std::string whole = slurp(make(name == "cut.mp4" ? "faststart.mp4" : "h264.mp4"));
      spit(dir_ / name, whole.substr(0, whole.size() / 2));
    } else if (name == "list.m3u8") {
      spit(dir_ / name, "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\n" + make("segment.ts") +
                            "\n#EXT-X-ENDLIST\n");
    } else {
      ADD_FAILURE() << "no recipe for " << name;
    }
    return path(name);
  }

  void tool(const std::string& command)
  {
    RunResult r = run_in(dir_, command);
    EXPECT_EQ(r.status, 0) << command << "\n" << r.err;
  }

  // What ffmpeg decodes: the raw pictures (options go before the output).
  std::string decoded(const std::string& file, const std::string& options = "-pix_fmt bgra")
  {
    tool("ffmpeg -v error -y -i " + quote(file) + " " + options + " -f rawvideo ref.raw");
    return slurp(dir_ / "ref.raw");
  }
  // The sound ffmpeg decodes, as the mixer plays it.
  std::string decoded_sound(const std::string& file)
  {
    tool("ffmpeg -v error -y -i " + quote(file) + " -vn -ar 48000 -ac 2 -f s16le ref.pcm");
    return slurp(dir_ / "ref.pcm");
  }

  // ffprobe's key=value lines of the first video stream and the format.
  std::map<std::string, std::string> probe(const std::string& file, const std::string& entries)
  {
    RunResult r = run_in(dir_, "ffprobe -v error -select_streams v:0 " + entries +
                                   " -of default=noprint_wrappers=1 " + quote(file));
    EXPECT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::string> out;
    size_t at = 0;
    while (at < r.out.size()) {
      size_t end = r.out.find('\n', at);
      if (end == std::string::npos) end = r.out.size();
      std::string line = r.out.substr(at, end - at);
      size_t eq = line.find('=');
      if (eq != std::string::npos && !out.count(line.substr(0, eq))) out[line.substr(0, eq)] = line.substr(eq + 1);
      at = end + 1;
    }
    return out;
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace pm_test
