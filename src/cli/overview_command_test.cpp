// `parsetool-cli overview`, end to end (what the file holds is the core's to test).

#include <gtest/gtest.h>

#include <algorithm>

#include "cli/run_cli.h"
#include "mapfile/test_files.h"

namespace {

namespace fs = std::filesystem;
using cli_testing::CliRun;
using cli_testing::run_cli;
using mapfile::testing::fixture;

// The map's name has two dots to show that only the last extension is dropped: "fw.v2.map" becomes
// "fw.v2.overview.html", not "fw.overview.html".
TEST(OverviewCommand, WritesStemDotOverviewDotHtmlIntoTheCurrentFolder) {
  mapfile::testing::TempDir dir;
  fs::copy_file(fixture("arm_en.map"), dir / "fw.v2.map");
  const CliRun run = run_cli({"overview", "fw.v2.map"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "fw.v2.overview.html\n");
  EXPECT_EQ(run.err, "");
  const std::string html = mapfile::testing::read_file(dir / "fw.v2.overview.html");
  EXPECT_NE(html.find("<h1>fw.v2.map</h1>"), std::string::npos);
  EXPECT_TRUE(cli_testing::has_platform_line_ends(html));
}

TEST(OverviewCommand, WritesWhereOutSaysAndFailsWithAReason) {
  mapfile::testing::TempDir dir;
  const fs::path out = dir / "reports" / "flash.html";
  // The test makes the folder itself, because the command does not: the last case below names a
  // file in the absent folder "none" and expects status 1.
  fs::create_directories(out.parent_path());
  const CliRun run = run_cli({"overview", fixture("arm_en.map").string(), "--out", out.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(out));

  // Status 2 stands for a command line that is refused, status 1 for a good one whose map cannot
  // be read or whose file cannot be written.
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"overview"}, 2},
      {{"overview", fixture("arm_en.map").string(), "--out"}, 2},
      {{"overview", fixture("arm_en.map").string(), "--colour"}, 2},
      {{"overview", fixture("no-such.map").string(), "--out", (dir / "x.html").string()}, 1},
      {{"overview", fixture("arm_en.map").string(), "--out", (dir / "none" / "x.html").string()},
       1},
  };
  for (const auto& c : cases) {
    const CliRun failed = run_cli(c.args);
    EXPECT_EQ(failed.status, c.status) << c.args.back();
    EXPECT_EQ(failed.out, "");
    // One newline means exactly one line of reason, with no usage text after it.
    EXPECT_EQ(std::count(failed.err.begin(), failed.err.end(), '\n'), 1) << failed.err;
  }
  // The case with the missing map named this file, so reading has to fail before the output is
  // created.
  EXPECT_FALSE(fs::exists(dir / "x.html"));
}

}  // namespace
