#pragma once
// The inputs a test replays through a fuzz target's checks: the target's corpus
// (fuzz/corpus/<target>) and the inputs of its past findings (fuzz/regressions/<target>).
// PARSETOOL_FUZZ_DATA is the fuzz folder, set by the test build.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzing {

struct ReplayInput {
  std::filesystem::path path;
  std::string bytes;
};

inline std::vector<ReplayInput> replay_inputs(std::string_view target) {
  std::vector<ReplayInput> inputs;
  const std::filesystem::path data(PARSETOOL_FUZZ_DATA);
  for (const char* kind : {"corpus", "regressions"}) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(data / kind / target, ec)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      inputs.push_back({entry.path(), std::string(std::istreambuf_iterator<char>(in), {})});
    }
  }
  std::sort(inputs.begin(), inputs.end(),
            [](const ReplayInput& a, const ReplayInput& b) { return a.path < b.path; });
  return inputs;
}

// Replays every input of `target` through `check`, which returns "" for an input that keeps every
// rule and otherwise says which rule it broke.
template <class Check>
void expect_every_input_keeps_the_rules(std::string_view target, Check check) {
  const auto inputs = replay_inputs(target);
  ASSERT_FALSE(inputs.empty()) << "no inputs for " << target;
  for (const auto& input : inputs) EXPECT_EQ(check(input.bytes), "") << input.path;
}

}  // namespace fuzzing
