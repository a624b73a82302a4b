#include <gtest/gtest.h>

#include "cli/run_cli.h"

namespace {

using cli_testing::run_cli;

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

}  // namespace
