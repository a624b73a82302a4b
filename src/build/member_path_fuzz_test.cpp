// The member path fuzzer's corpus and past findings (fuzz/corpus/member_path,
// fuzz/regressions/member_path), replayed through its checks.

#include <gtest/gtest.h>

#include "fuzz/member_path_checks.h"
#include "fuzz/replay.h"

namespace build {
namespace {

TEST(FuzzRegression, MemberPathInputsKeepEveryRule) {
  fuzzing::expect_every_input_keeps_the_rules("member_path", fuzzing::check_member_path);
}

}  // namespace
}  // namespace build
