// `parsetool-cli check`, end to end.

#include <gtest/gtest.h>

#include "cli/run_cli.h"
#include "mapfile/test_files.h"

namespace {

using cli_testing::CliRun;
using cli_testing::run_cli;
using mapfile::testing::fixture;

// arm_*.map use 3312 FLASH bytes of 262144 (1.26%) and 2956 RAM bytes of 65536 (4.51%).
TEST(CheckCommand, ExitStatusSaysWhetherARegionIsOverItsBudget) {
  // Use equal to the budget passes: 3312 is within FLASH=3312 and over 3311. Shares are just as
  // tight: 4.52% of 65536 is about 2962.2 bytes, enough for the 2956 used, while 4.51% is about
  // 2955.7 and is not. A budget may exceed the region's length, as 1M does for FLASH.
  struct Case {
    std::vector<std::string> budgets;
    int status;
  } cases[] = {
      {{}, 0},
      {{"FLASH=3312"}, 0},
      {{"FLASH=3311"}, 1},
      {{"FLASH=4K", "RAM=3K"}, 0},
      {{"FLASH=4K", "RAM=2K"}, 1},
      {{"RAM=4.52%"}, 0},
      {{"RAM=4.51%"}, 1},
      {{"FLASH=1M", "RAM=90%", "CCMRAM=256"}, 0},
      {{"SRAM=1K"}, 2},
      {{"FLASH=48KB"}, 2},
      {{"FLASH=1K", "FLASH=2K"}, 2},
  };
  for (const char* map : {"arm_en.map", "arm_zh.map", "arm_crlf.map"}) {
    for (const auto& c : cases) {
      std::vector<std::string> args{"check", fixture(map).string()};
      for (const auto& b : c.budgets) args.insert(args.end(), {"--budget", b});
      const CliRun run = run_cli(args);
      SCOPED_TRACE(std::string(map) + " " + (c.budgets.empty() ? "" : c.budgets.back()));
      EXPECT_EQ(run.status, c.status) << run.err;
      // A usage error leaves standard output empty even when it is found after the map was read,
      // as with the unknown region SRAM.
      if (c.status == 2) {
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("parsetool-cli check: ", 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        continue;
      }
      // A heading and one line per region.
      EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 4) << run.out;
      // Standard error has text exactly when the status is not 0, here for a region over its
      // budget.
      EXPECT_EQ(run.err.empty(), c.status == 0) << run.err;
    }
  }
}

TEST(CheckCommand, PrintsEveryRegionAndNamesThoseOverBudget) {
  const CliRun run = run_cli(
      {"check", fixture("arm_zh.map").string(), "--budget", "FLASH=3K", "--budget", "RAM=90%"});
  EXPECT_EQ(run.status, 1);
  // 3K is 3072 bytes, so FLASH is over by 3312 - 3072 = 240. 90% of 65536 is 58982.4, shown as
  // whole bytes. CCMRAM has no budget and is still listed.
  EXPECT_EQ(run.out,
            "region  used   limit  share  budget         status\n"
            "FLASH   3312  262144  1.26%    3072  (3K)   OVER by 240 bytes\n"
            "RAM     2956   65536  4.51%   58982  (90%)  ok\n"
            "CCMRAM   256   16384  1.56%       -         no budget\n");
  EXPECT_EQ(run.err, "parsetool-cli check: over budget: FLASH by 240 bytes\n");

  const CliRun unknown = run_cli({"check", fixture("arm_en.map").string(), "--budget", "SRAM=1K"});
  EXPECT_EQ(unknown.err,
            "parsetool-cli check: no region SRAM in this map: its regions are FLASH, RAM, CCMRAM "
            "(see parsetool-cli check --help)\n");
}

TEST(CheckCommand, BadInputAndUsageErrors) {
  mapfile::testing::TempDir work;
  // The first line takes 29 bytes with its line end and "Caf" the next three, which puts the bad
  // byte at offset 32. A line end cannot follow 0xE9 in GB18030 either, so that reading fails as
  // well.
  work.write("latin1.map", "Linker script and memory map\nCaf\xE9\nOUTPUT(x)\n");
  const CliRun bad = run_cli({"check", "latin1.map", "--budget", "FLASH=1K"}, work.path());
  EXPECT_EQ(bad.status, 1);
  // The prefix lacks "check" because this message comes from failure(), not usage_error().
  EXPECT_EQ(bad.err, "parsetool-cli: latin1.map is not UTF-8 text (invalid byte at offset 32)\n");
  EXPECT_EQ(bad.out, "");

  const std::string map = fixture("arm_en.map").string();
  // The map is a good one wherever it is given, so status 2 can come only from the arguments.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"check"},
           {"check", map, map},
           {"check", map, "--budget"},
           {"check", map, "--budget", "FLASH"},
           {"check", map, "--budget", "=1K"},
           {"check", map, "--limit", "FLASH=1K"},
       }) {
    const CliRun run = run_cli(args, work.path());
    EXPECT_EQ(run.status, 2) << args.back();
    EXPECT_EQ(run.err.rfind("parsetool-cli check: ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
