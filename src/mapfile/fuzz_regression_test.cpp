// The fuzzers' corpora and the inputs of their past findings, replayed through the same checks the
// fuzzers make (fuzz/*_checks.h), so that a fault once found stays fixed in every build.

#include <gtest/gtest.h>

#include "fuzz/cross_reference_checks.h"
#include "fuzz/map_reader_checks.h"
#include "fuzz/memory_report_checks.h"
#include "fuzz/replay.h"
#include "mapfile/test_files.h"

namespace mapfile {
namespace {

TEST(FuzzRegression, MapReaderInputsKeepEveryRule) {
  const auto inputs = fuzzing::replay_inputs("map_reader");
  ASSERT_FALSE(inputs.empty());
  for (const auto& input : inputs)
    EXPECT_EQ(fuzzing::check_map_reader(input.bytes), "") << input.path;
}

TEST(FuzzRegression, MemoryReportInputsKeepEveryRule) {
  const auto inputs = fuzzing::replay_inputs("memory_report");
  ASSERT_FALSE(inputs.empty());
  for (const auto& input : inputs)
    EXPECT_EQ(fuzzing::check_memory_report(input.bytes), "") << input.path;
}

TEST(FuzzRegression, CrossReferenceInputsKeepEveryRule) {
  const auto inputs = fuzzing::replay_inputs("cross_reference");
  ASSERT_FALSE(inputs.empty());
  testing::TempDir folder;
  for (const auto& input : inputs)
    EXPECT_EQ(fuzzing::check_cross_reference(input.bytes, folder.path()), "") << input.path;
}

}  // namespace
}  // namespace mapfile
