// The member path fuzzer's corpus and past findings (fuzz/corpus/member_path,
// fuzz/regressions/member_path), replayed through its checks.

#include <gtest/gtest.h>

#include "fuzz/member_path_checks.h"
#include "fuzz/replay.h"

namespace build {
namespace {

TEST(FuzzRegression, MemberPathInputsKeepEveryRule) {
  const auto inputs = fuzzing::replay_inputs("member_path");
  ASSERT_FALSE(inputs.empty());
  for (const auto& input : inputs)
    EXPECT_EQ(fuzzing::check_member_path(input.bytes), "") << input.path;
}

}  // namespace
}  // namespace build
