// What the vector engine tests share: vecrec.c records every request the
// host makes (the stream in hex and each field), so the tests compare what
// the host hands an engine, and the pixels it draws from the engine's
// coverage (255 over the whole buffer it is given).
#pragma once

#include <cstring>

#include "e2e/script_cases.h"
#include "plugins/plugin_test_support.h"

namespace vector_test {

using namespace plugin_test;

// The stream of a log line ("stream=<hex>") as readable records.
inline std::string records(const std::string& line)
{
  const size_t at = line.find("stream=");
  if (at == std::string::npos) return "<no stream>";
  std::string bytes;
  for (size_t i = at + 7; i + 1 < line.size() && std::isxdigit(static_cast<unsigned char>(line[i])); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16)));
  std::string out;
  size_t p = 0;
  auto i32 = [&] {
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + p, 4);
    p += 4;
    return std::to_string(v);
  };
  auto f64 = [&] {
    double v = 0;
    std::memcpy(&v, bytes.data() + p, 8);
    p += 8;
    return pm_test::g14(v);
  };
  while (p + 4 <= bytes.size()) {
    const size_t start = p;
    const std::string op = i32();
    std::string r;
    if (op == "0") break;
    // Each field read in its own statement: the reads move p.
    if (op == "1" || op == "2") {
      r = op == "1" ? "move " : "line ";
      r += i32();
      for (int i = 0; i < 2; i++) r += " " + f64();
    }
    if (op == "3") {
      r = "curve ";
      r += i32();
      for (int i = 0; i < 6; i++) r += " " + f64();
    }
    if (op == "5") r = "subpath";
    if (op == "6") r = "close";
    if (op == "7") {
      r = "arc";
      for (int i = 0; i < 6; i++) r += " " + f64();
      r += " " + i32();
    }
    if (op == "8") {
      r = "box";
      for (int i = 0; i < 4; i++) r += " " + f64();
      for (int i = 0; i < 4; i++) r += " " + i32();
    }
    if (op == "9") {
      p += 8;  // the engine's font handle
      r = "text ";
      r += i32();
      r += " '" + std::string(bytes.c_str() + p) + "'";
      p += ((std::strlen(bytes.c_str() + p) + 1) & ~size_t{3}) + 4;
    }
    out += (out.empty() ? "" : "|") + r + ":" + std::to_string(p - start);
  }
  return out;
}

class VectorEngines : public PluginTest {
 protected:
  // Runs source after loading variant as vecrec.pmp and selecting it;
  // returns the engine's log lines that start with one of the calls.
  std::vector<std::string> run_engine(const std::string& source, const std::string& variant = "vecrec",
                                      const std::vector<std::string>& calls = {})
  {
    put(variant, "vecrec.pmp");
    fs::remove(log_path());
    const std::string prelude =
        "function C(n) return GetConstant('#' .. n) end\nLoadPlugin('vecrec.pmp')\nSetVectorEngine('vecrec.pmp')\n";
    pm_test::RunResult r = run_tl(prelude + source, device() + " -QUIET");
    EXPECT_EQ(r.status, 0) << r.err << debug_text();
    std::vector<std::string> out;
    for (const std::string& line : call_lines())
      for (const std::string& c : calls)
        if (line.rfind(c, 0) == 0) out.push_back(line);
    return out;
  }
  std::string printed() const { return debug_text(); }
  std::string error_with(const std::string& source, const std::string& variant)
  {
    put(variant, "vecrec.pmp");
    return error_of("LoadPlugin('vecrec.pmp')\nSetVectorEngine('vecrec')\n" + source, device());
  }
};

inline std::string message(ErrorCode code, const std::string& text = "")
{
  std::string m = pm_test::error_message_at(code, 0, text);
  return m.substr(0, m.find('\n'));
}

}  // namespace vector_test
