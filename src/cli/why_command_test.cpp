// `parsetool-cli why`, end to end.

#include <gtest/gtest.h>

#include "cli/run_cli.h"
#include "mapfile/test_files.h"

namespace {

using cli_testing::CliRun;
using cli_testing::run_cli;
using mapfile::testing::fixture;

// Runs the tool on several maps with a name given as a bare member, as archive(member) or as a
// symbol. The first three cases ask in these three ways, each of another map, and expect the same
// chain. In a chain, the symbol in parentheses is what the file before it needed from the member
// to the left: build/util.o needed util_clamp, which brought in libutil.a(util.o).
TEST(WhyCommand, PrintsTheChainDownToTheCommandLine) {
  struct Case {
    const char* map;
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      // Three members deep: libgcc's helper, pulled in by another helper, pulled in by libutil.
      {"arm_en.map",
       {"_udivmoddi4.o"},
       "libgcc.a(_udivmoddi4.o) <- libgcc.a(_aeabi_uldivmod.o) (__udivmoddi4) <- libutil.a(util.o) "
       "(__aeabi_uldivmod) <- build/util.o (util_clamp)\n"},
      {"arm_zh.map",
       {"libgcc.a(_udivmoddi4.o)"},
       "libgcc.a(_udivmoddi4.o) <- libgcc.a(_aeabi_uldivmod.o) (__udivmoddi4) <- libutil.a(util.o) "
       "(__aeabi_uldivmod) <- build/util.o (util_clamp)\n"},
      {"arm_crlf.map",
       {"__udivmoddi4"},
       "libgcc.a(_udivmoddi4.o) <- libgcc.a(_aeabi_uldivmod.o) (__udivmoddi4) <- libutil.a(util.o) "
       "(__aeabi_uldivmod) <- build/util.o (util_clamp)\n"},
      // The member that the grown link pulled in, by member and by symbol, in both languages.
      {"arm_grown_en.map",
       {"sum.o"},
       "libutil.a(sum.o) <- libdrv.a(uart.o) (sum8) <- build/main.o (uart_init)\n"},
      {"arm_grown_zh.map",
       {"sum8"},
       "libutil.a(sum.o) <- libdrv.a(uart.o) (sum8) <- build/main.o (uart_init)\n"},
      {"arm_en.map", {"crc.o", "--full-paths"}, "lib/libutil.a(crc.o) <- build/main.o (crc16)\n"},
      // One line per member that the name matches.
      {"twolibs_same_name.map",
       {"--full-paths", "common.o"},
       "x/libx.a(common.o) <- x/libx.a(alpha.o) (x_shared) <- build/main.o (x_alpha)\n"
       "y/libx.a(common.o) <- x/libx.a(alpha.o) (y_shared) <- build/main.o (x_alpha)\n"},
      // A symbol of an object on the command line: no chain, and the answer says so.
      {"arm_zh.map",
       {"main"},
       "main is defined in build/main.o, a file of the link's command line: no archive member was "
       "linked for it\n"},
  };
  for (const auto& c : cases) {
    // The case's own arguments follow the map, so a row can put --full-paths after the name, as
    // for crc.o, or before it, as for common.o.
    std::vector<std::string> args{"why", fixture(c.map).string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = run_cli(args);
    EXPECT_EQ(run.status, 0) << c.map << " " << c.args[0] << ": " << run.err;
    // The whole text is compared, so for common.o the order of the two lines matters too.
    EXPECT_EQ(run.out, c.out);
    // Any extra message on stderr fails the case, even beside a right answer.
    EXPECT_EQ(run.err, "");
  }
}

// Covers two kinds of failure: status 1 with an exact message when the arguments are fine but no
// answer can be given, and status 2 when the arguments themselves are wrong.
TEST(WhyCommand, UnknownNamesBadInputAndUsageErrors) {
  mapfile::testing::TempDir work;
  // This file exists but has no content, so its case gets past reading and fails on the absent
  // member list. missing.map is not created, so that case fails at reading.
  work.write("empty.map", "");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } failures[] = {
      {{"why", fixture("arm_en.map").string(), "no_such_thing"},
       "parsetool-cli: no archive member or symbol no_such_thing in this map\n"},
      {{"why", fixture("arm_zh.map").string(), "printf.o"},
       "parsetool-cli: no archive member or symbol printf.o in this map\n"},
      {{"why", "missing.map", "main"},
       "parsetool-cli: cannot read missing.map: No such file or directory\n"},
      {{"why", "empty.map", "main"},
       "parsetool-cli: the map has no list of archive members included (was it linked with "
       "-Map?)\n"},
  };
  for (const auto& c : failures) {
    // The work folder is the working folder, so the bare names "empty.map" and "missing.map" are
    // looked up there.
    const CliRun run = run_cli(c.args, work.path());
    // The label uses the third argument, so each row needs at least three.
    EXPECT_EQ(run.status, 1) << c.args[2];
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
  const std::string map = fixture("arm_en.map").string();
  // In turn: no operands, one, three, and an unknown option after two good ones.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"why"}, {"why", map}, {"why", map, "main", "crc16"}, {"why", map, "main", "--all"}}) {
    const CliRun run = run_cli(args, work.path());
    EXPECT_EQ(run.status, 2) << args.back();
    // Only the start is fixed, leaving the wording free. Usage errors carry the command's name,
    // unlike the plain "parsetool-cli: " of the failures above.
    EXPECT_EQ(run.err.rfind("parsetool-cli why: ", 0), 0u) << run.err;
    // Exactly one line end means that the full usage text is not printed with the error.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
