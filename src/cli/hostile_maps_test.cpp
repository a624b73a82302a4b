// `parsetool-cli report` on maps that no linker writes but a damaged or doctored file may hold:
// sizes that add up past 64 bits, and report files that the user made read-only.

#include <gtest/gtest.h>

#include <filesystem>

#include "cli/run_cli.h"
#include "mapfile/output/output_file.h"
#include "mapfile/output/path_text.h"
#include "mapfile/test_files.h"

namespace {

namespace fs = std::filesystem;
using cli_testing::run_cli;
using mapfile::testing::read_file;
using mapfile::testing::TempDir;

// A map with a 64-bit FLASH region as long as it can be, RAM, and these input-section lines.
std::string map_with(const std::string& sections) {
  return "Memory Configuration\n"
         "\n"
         "Name             Origin             Length             Attributes\n"
         "FLASH            0x0000000000000000 0xffffffffffffffff xr\n"
         "RAM              0x20000000         0x00010000         xrw\n"
         "\n"
         "Linker script and memory map\n"
         "\n" +
         sections + " .data          0x0000000020000000        0x8 build/main.o\n" +
         "OUTPUT(big.elf elf64-littleaarch64)\n";
}

const std::string huge_text = " .text   0x0000000000001000 0x8000000000000000 lib/libbig.a(huge.o)\n";
const std::string huge_rodata = " .rodata 0x0000000000002000 0x8000000000000000 build/main.o\n";

TEST(HostileMaps, SizesWhoseSumPassesTwoToTheSixtyFourEndTheReportWithAReason) {
  TempDir work;
  // Two sections of 2^63 bytes in FLASH: each fits in 64 bits, their sum does not.
  work.write("big.map", map_with(huge_text + huge_rodata));
  // Whatever the kind and the sort key: every column is summed before the rows are sorted.
  for (const char* kind : {"afile", "ofile"})
    for (const char* key : {"module", "RAM"}) {
      SCOPED_TRACE(std::string(kind) + " " + key);
      const auto ran =
          run_cli({"report", "big.map", "--kind", kind, "--sort", key, "--out", "out"},
                  work.path());
      EXPECT_EQ(ran.status, 1);
      EXPECT_EQ(ran.err,
                "parsetool-cli: the sizes counted in region FLASH add up to more than 64 bits\n");
      EXPECT_EQ(ran.out, "");
      // No file holds a total that wrapped around to a small number.
      EXPECT_TRUE(fs::is_empty(work / "out"));
    }

  // One of them alone fits, and is reported as it is (FLASH spans the whole address space, so it
  // holds the RAM section too).
  work.write("one.map", map_with(huge_text));
  const auto ran = run_cli({"report", "one.map", "--out", "out"}, work.path());
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(read_file(work / "out" / "one.csv"),
            mapfile::with_line_ends(",module,FLASH,RAM\n"
                                    "1,main.o,8,8\n"
                                    "2,libbig.a,9223372036854775808,0\n"
                                    ",total,9223372036854775816,8\n"
                                    ",limit,18446744073709551615,65536\n"));
}

TEST(HostileMaps, ReadOnlyReportFilesAreKept) {
  TempDir work;
  work.write("big.map", "Attributes\nRAM 0x0 0x100\n\nLinker script and memory map\n"
                        " .data 0x10 0x8 build/main.o\nOUTPUT(x)\n");
  ASSERT_EQ(run_cli({"report", "big.map", "--out", "out"}, work.path()).status, 0);
  const std::string kept = read_file(work / "out" / "big.csv");
  fs::permissions(work / "out" / "big.csv", fs::perms::owner_read);

  const auto ran = run_cli({"report", "big.map", "--kind", "ofile", "--out", "out"}, work.path());
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.err, "parsetool-cli: cannot write " + mapfile::path_text(fs::path("out") / "big.csv") +
                        ": the file is read-only\n");
  EXPECT_EQ(read_file(work / "out" / "big.csv"), kept);
}

}  // namespace
