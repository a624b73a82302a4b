#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "cli/run_cli.h"
#include "mapfile/output/path_text.h"
#include "mapfile/test_files.h"

namespace {

using cli_testing::run_cli;
using mapfile::path_text;
using mapfile::testing::fixture;
using mapfile::testing::read_file;
using mapfile::testing::utf8_name;

TEST(Cli, HelpAndVersionAnswerOnStandardOutput) {
  for (const char* flag : {"--help", "-h"}) {
    auto run = run_cli({flag});
    EXPECT_EQ(run.status, 0) << flag;
    EXPECT_NE(run.out.find("Usage: parsetool-cli"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
  }
  // Every command, with its one-line description, and each command's own help.
  const std::string help = run_cli({"--help"}).out;
  for (const char* command : {"report", "diff", "check", "why", "overview", "symbols"}) {
    EXPECT_NE(help.find(std::string("\n  ") + command + " "), std::string::npos) << command;
    auto own = run_cli({command, "--help"});
    EXPECT_EQ(own.status, 0) << command;
    EXPECT_EQ(own.out.rfind(std::string("Usage: parsetool-cli ") + command + " ", 0), 0u)
        << own.out;
  }
  auto version = run_cli({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("parsetool-cli ") + PARSETOOL_VERSION + "\n");
}

TEST(Cli, UsageErrorsExitWithStatusTwoAndOneLineOnStandardError) {
  for (std::vector<std::string> args : {std::vector<std::string>{}, {"--frobnicate"}, {"nosuch"}}) {
    auto run = run_cli(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(run.err.empty());
  }
  auto unknown = run_cli({"nosuch"});
  EXPECT_EQ(unknown.err, "parsetool-cli: unknown command or option 'nosuch' (see --help)\n");
}

// A map linked on a Chinese Windows machine holds GBK. Every command reads it as the UTF-8 map it was
// converted from, prints what it prints for that one, and says on standard error how it read it.
TEST(Cli, EveryCommandReadsAGbkMapAsItsUtf8OriginalAndSaysSoOnStandardError) {
  mapfile::testing::TempDir dir;
  // The two maps under one name, so that what the commands print is alike too.
  for (auto [folder, map] :
       {std::pair{"utf8", "arm_cn_path.map"}, std::pair{"gbk", "arm_cn_path_gbk.map"}}) {
    std::filesystem::create_directories(dir / folder);
    std::filesystem::copy_file(fixture(map), dir / folder / utf8_name("固件.map"));
  }
  const std::string note = "固件.map is not UTF-8: read as GB18030\n";
  const std::vector<std::vector<std::string>> commands = {
      {"report", "MAP", "--out", "reports"},
      {"report", "MAP", "--kind", "ofile", "--out", "reports", "--format", "json"},
      {"xref", "MAP", "--out", "xref", "--json", "xref.json"},
      {"why", "MAP", "串口.o"},
      {"check", "MAP", "--budget", "FLASH=1K", "--budget", "RAM=90%"},
      {"symbols", "MAP", "--top", "8"},
      {"overview", "MAP", "--out", "overview.html"},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0] + " " + command.back());
    std::map<std::string, cli_testing::CliRun> runs;
    for (const char* folder : {"utf8", "gbk"}) {
      std::vector<std::string> args = command;
      args[1] = path_text(dir / folder / utf8_name("固件.map"));
      runs[folder] = run_cli(args, dir / folder);
    }
    const auto& utf8 = runs["utf8"];
    const auto& gbk = runs["gbk"];
    EXPECT_EQ(utf8.err.rfind(note, 0), std::string::npos) << "UTF-8 is read without a word";
    EXPECT_EQ(gbk.err, note + utf8.err);
    EXPECT_EQ(gbk.status, utf8.status);
    EXPECT_EQ(gbk.out, utf8.out);
    EXPECT_FALSE(utf8.out.empty());
  }
  // What the commands wrote is alike as well, UTF-8 both.
  for (const char* file : {"reports/固件.csv", "reports/固件.html", "reports/固件.txt",
                           "xref/map_file_tmp.txt", "xref/map_file_func.txt",
                           "xref/map_file_parse.txt", "xref.json"}) {
    SCOPED_TRACE(file);
    const std::string utf8 = read_file(dir / "utf8" / utf8_name(file));
    EXPECT_FALSE(utf8.empty());
    EXPECT_TRUE(read_file(dir / "gbk" / utf8_name(file)) == utf8);
  }

  // diff reads both and notes the one in GBK: nothing changed between them.
  auto diff = run_cli({"diff", path_text(dir / "utf8" / utf8_name("固件.map")),
                       path_text(dir / "gbk" / utf8_name("固件.map"))});
  EXPECT_EQ(diff.status, 0) << diff.err;
  EXPECT_EQ(diff.err, note);
  EXPECT_NE(diff.out.find("lib驱动.a "), std::string::npos) << diff.out;
  for (const char* status : {" changed ", " added ", " removed "})
    EXPECT_EQ(diff.out.find(status), std::string::npos) << diff.out;
}

}  // namespace
