// `parsetool-cli symbols`, end to end.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "cli/run_cli.h"
#include "mapfile/test_files.h"

namespace {

using cli_testing::CliRun;
using cli_testing::run_cli;
using mapfile::testing::fixture;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

const std::string libc = "/usr/lib/gcc/arm-none-eabi/12.2.1/../../../arm-none-eabi/lib/thumb/v7e-m+fp/hard/libc.a";
const std::string libgcc = "/usr/lib/gcc/arm-none-eabi/12.2.1/thumb/v7e-m+fp/hard/libgcc.a";

TEST(SymbolsCommand, ListsTheLargestSymbolsAsCsv) {
  // From the memory map of arm_en.map: .data of libc's impure.o (0x430 bytes, one symbol), the
  // .text sections of libgcc's division (0x2bc) and libc's memcpy (0x134).
  const CliRun run = run_cli({"symbols", fixture("arm_en.map").string(), "--top", "3",
                              "--format", "csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "symbol,module,region,address,size\n"
            "_impure_ptr," + libc + "(lib_a-impure.o),RAM,0x20000000,1072\n"
            "__udivmoddi4," + libgcc + "(_udivmoddi4.o),FLASH,0x08000138,700\n"
            "memcpy," + libc + "(lib_a-memcpy.o),FLASH,0x0800047c,308\n");
  EXPECT_EQ(run.err, "");
}

TEST(SymbolsCommand, TopRegionAndFormats) {
  const std::string map = fixture("arm_en.map").string();
  // 50 by default, all with 0; the map lists 53.
  EXPECT_EQ(lines_of(run_cli({"symbols", map, "--format", "csv"}).out).size(), 51u);
  const auto all = lines_of(run_cli({"symbols", map, "--top", "0", "--format", "csv"}).out);
  EXPECT_EQ(all.size(), 54u);
  // Five handlers at one address: the same size, in the order of their names.
  std::vector<std::string> handlers;
  for (const auto& line : all)
    if (line.find("build/startup.o,FLASH,0x080007c4,2") != std::string::npos)
      handlers.push_back(line.substr(0, line.find(',')));
  EXPECT_EQ(handlers, (std::vector<std::string>{"Default_Handler", "HardFault_Handler",
                                                "NMI_Handler", "PendSV_Handler", "SVC_Handler"}));

  // One region.
  const auto ccm = lines_of(run_cli({"symbols", map, "--region", "CCMRAM", "--format", "csv"}).out);
  ASSERT_EQ(ccm.size(), 2u);
  EXPECT_EQ(ccm[1], "g_ccm_stack,build/main.o,CCMRAM,0x10000000,256");

  // Text: a heading, then aligned rows with the size at the right.
  const CliRun text = run_cli({"symbols", map, "--top", "1"});
  EXPECT_EQ(text.status, 0);
  const auto rows = lines_of(text.out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].rfind("symbol ", 0), 0u);
  EXPECT_EQ(rows[0].substr(rows[0].size() - 4), "size");
  EXPECT_EQ(rows[1].rfind("_impure_ptr ", 0), 0u);
  EXPECT_EQ(rows[1].substr(rows[1].size() - 4), "1072");
  EXPECT_EQ(rows[0].size(), rows[1].size());

  const CliRun json = run_cli({"symbols", map, "--top", "1", "--format", "json"});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.out,
            "{\n  \"symbols\": [\n    {\"symbol\": \"_impure_ptr\", \"module\": \"" + libc +
                "(lib_a-impure.o)\", \"region\": \"RAM\", \"address\": \"0x20000000\", "
                "\"size\": 1072}\n  ]\n}\n");
}

TEST(SymbolsCommand, TheSameListFromEveryFormOfOneLink) {
  // Chinese headings, CR LF line ends: the same symbols.
  auto csv = [](const char* map) {
    return run_cli({"symbols", fixture(map).string(), "--top", "0", "--format", "csv"}).out;
  };
  const std::string english = csv("arm_en.map");
  EXPECT_EQ(csv("arm_zh.map"), english);
  EXPECT_EQ(csv("arm_crlf.map"), english);
  // An object in a folder whose name holds a blank keeps its module text whole.
  EXPECT_NE(csv("symbols/symbols_en.map").find("\nmotor_start,build/my drivers/motor.o,FLASH,"),
            std::string::npos);
}

TEST(SymbolsCommand, UsageErrorsAndBadInput) {
  const std::string map = fixture("arm_en.map").string();
  const struct {
    std::vector<std::string> args;
    int status;
    const char* err;
  } cases[] = {
      {{"symbols"}, 2, "parsetool-cli symbols: no map file given (see parsetool-cli symbols --help)\n"},
      {{"symbols", map, "--top", "many"}, 2, nullptr},
      {{"symbols", map, "--top"}, 2, nullptr},
      {{"symbols", map, "--format", "html"}, 2, nullptr},
      {{"symbols", map, "--region", "SRAM"}, 2,
       "parsetool-cli symbols: no region SRAM: this map has FLASH, RAM, CCMRAM (see parsetool-cli "
       "symbols --help)\n"},
      {{"symbols", map, map}, 2, nullptr},
      {{"symbols", fixture("no-such.map").string()}, 1, nullptr},
  };
  for (const auto& c : cases) {
    const CliRun run = run_cli(c.args);
    EXPECT_EQ(run.status, c.status) << c.args.back();
    EXPECT_EQ(run.out, "") << c.args.back();
    if (c.err) {
      EXPECT_EQ(run.err, c.err);
    }
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

}  // namespace
