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
  fuzzing::expect_every_input_keeps_the_rules("map_reader", fuzzing::check_map_reader);
}

TEST(FuzzRegression, MemoryReportInputsKeepEveryRule) {
  fuzzing::expect_every_input_keeps_the_rules("memory_report", fuzzing::check_memory_report);
}

TEST(FuzzRegression, CrossReferenceInputsKeepEveryRule) {
  testing::TempDir folder;
  fuzzing::expect_every_input_keeps_the_rules("cross_reference", [&](const std::string& bytes) {
    return fuzzing::check_cross_reference(bytes, folder.path());
  });
}

}  // namespace
}  // namespace mapfile
