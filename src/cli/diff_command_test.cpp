// `parsetool-cli diff`, end to end: the built program run on the fixture pair.

#include <gtest/gtest.h>

#include "cli/run_cli.h"
#include "mapfile/test_files.h"
#include "mapfile/test_json.h"

namespace {

using cli_testing::CliRun;
using cli_testing::run_cli;
using mapfile::testing::fixture;

std::string map(const char* name) { return fixture(name).string(); }

TEST(DiffCommand, ShowsTheGrowthOfTheGrownLinkInEveryFormat) {
  const CliRun csv =
      run_cli({"diff", map("arm_en.map"), map("arm_grown_en.map"), "--format", "csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.err, "");
  // Changed rows come first, by size of change, and ties such as ff and main.o at +8 go by name;
  // unchanged rows follow by name. The FLASH total is the sum of the rows: 55 + 24 + 8 + 8 + 1 =
  // 96. The share row leaves its change columns empty.
  EXPECT_EQ(csv.out,
            "module,status,FLASH old,FLASH new,FLASH change,RAM old,RAM new,RAM change,"
            "CCMRAM old,CCMRAM new,CCMRAM change\n"
            "libdrv.a,changed,435,490,+55,89,89,0,0,0,0\n"
            "libutil.a,changed,377,401,+24,136,136,0,0,0,0\n"
            "ff,changed,2,10,+8,0,0,0,0,0,0\n"
            "main.o,changed,178,186,+8,53,53,0,256,256,0\n"
            "*fill*,changed,52,53,+1,1546,1546,0,0,0,0\n"
            "common.o,unchanged,100,100,0,32,32,0,0,0,0\n"
            "crtbegin.o,unchanged,144,144,0,28,28,0,0,0,0\n"
            "crtend.o,unchanged,0,0,0,0,0,0,0,0,0\n"
            "crti.o,unchanged,8,8,0,0,0,0,0,0,0\n"
            "crtn.o,unchanged,16,16,0,0,0,0,0,0,0\n"
            "libc.a,unchanged,956,956,0,1072,1072,0,0,0,0\n"
            "libgcc.a,unchanged,760,760,0,0,0,0,0,0,0\n"
            "startup.o,unchanged,162,162,0,0,0,0,0,0,0\n"
            "util.o,unchanged,122,122,0,0,0,0,0,0,0\n"
            "total,,3312,3408,+96,2956,2956,0,256,256,0\n"
            "limit,,262144,262144,0,65536,65536,0,16384,16384,0\n"
            "share %,,1.26,1.30,,4.51,4.51,,1.56,1.56,\n");

  // Chinese headings and CR LF line ends make no difference.
  for (auto [old_map, new_map] : {std::pair{"arm_zh.map", "arm_grown_zh.map"},
                                  std::pair{"arm_crlf.map", "arm_grown_zh.map"}}) {
    // The whole output is compared with the English run's, so a heading missed in either map would
    // show up as a changed number or row.
    const CliRun other = run_cli({"diff", map(old_map), map(new_map), "--format", "csv"});
    EXPECT_EQ(other.status, 0);
    EXPECT_EQ(other.out, csv.out) << old_map;
  }

  const CliRun text = run_cli({"diff", map("arm_en.map"), map("arm_grown_en.map")});
  ASSERT_EQ(text.status, 0);
  EXPECT_EQ(text.out.substr(0, text.out.find('\n')),
            "module      status     FLASH old  FLASH new  FLASH change  RAM old  RAM new  "
            "RAM change  CCMRAM old  CCMRAM new  CCMRAM change");
  // Only the heading and the closing totals are pinned here; the rows between them are covered by
  // the CSV above.
  EXPECT_TRUE(
      text.out.ends_with("\n\n"
                         "total FLASH: 3312 -> 3408 bytes (+96), 1.26% -> 1.30% of 262144 bytes\n"
                         "total RAM: 2956 -> 2956 bytes (0), 4.51% -> 4.51% of 65536 bytes\n"
                         "total CCMRAM: 256 -> 256 bytes (0), 1.56% -> 1.56% of 16384 bytes\n"))
      << text.out;

  // Per object file: the new member is added, the grown one changed.
  const CliRun json = run_cli(
      {"diff", map("arm_en.map"), map("arm_grown_en.map"), "--kind", "ofile", "--format", "json"});
  ASSERT_EQ(json.status, 0);
  auto doc = mapfile::testing::parse_json(json.out);
  // Must stop the test on failure, since `doc` is dereferenced from here on.
  ASSERT_TRUE(doc) << json.out;
  EXPECT_EQ((*doc)["kind"].str(), "ofile");
  const auto& rows = (*doc)["rows"].array();
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0]["name"].str(), "uart.o");
  // The same 55 bytes that libdrv.a gained in the rows per archive: the growth lies in this one
  // member.
  EXPECT_EQ(rows[0]["values"]["FLASH"]["change"].integer(), 55);
  EXPECT_EQ(rows[1]["module"].str(), "libutil.a");
  EXPECT_EQ(rows[1]["name"].str(), "sum.o");
  // Per archive, libutil.a is only "changed", by +24; per object file those 24 bytes are a member
  // that the old map does not have.
  EXPECT_EQ(rows[1]["status"].str(), "added");
  EXPECT_EQ(rows[1]["values"]["FLASH"]["new"].integer(), 24);
  // One byte less than the 96 per archive: this kind has no *fill* row, whose change was +1, so 55
  // + 24 + 8 + 8 = 95.
  EXPECT_EQ((*doc)["total"]["FLASH"]["change"].integer(), 95);
}

TEST(DiffCommand, RegionsOfOneMapOnlyAreReported) {
  // host_en.map has only the default region: FLASH, RAM and CCMRAM exist in the ARM map alone.
  const CliRun run = run_cli({"diff", map("host_en.map"), map("arm_en.map"), "--format", "json"});
  ASSERT_EQ(run.status, 0) << run.err;
  auto doc = mapfile::testing::parse_json(run.out);
  ASSERT_TRUE(doc);
  const auto& regions = (*doc)["regions"].array();
  // The host map's default region is not listed as removed; just the three ARM regions appear.
  ASSERT_EQ(regions.size(), 3u);
  for (const auto& region : regions) {
    EXPECT_EQ(region["status"].str(), "added");
    // Null rather than 0, so that a region which does not exist can be told from one of length 0.
    EXPECT_TRUE(region["limit"]["old"].is_null());
    EXPECT_TRUE(region["share"]["old"].is_null());
  }
  EXPECT_EQ((*doc)["total"]["FLASH"]["new"].integer(), 3312);

  const CliRun text = run_cli({"diff", map("arm_en.map"), map("host_en.map")});
  // With the maps swapped the regions disappear. The bytes used count down to 0, but the side
  // without the region says so in place of a share.
  EXPECT_NE(text.out.find("\ntotal RAM: 2956 -> 0 bytes (-2956), 4.51% of 65536 bytes -> no such "
                          "region\n"),
            std::string::npos)
      << text.out;
}

TEST(DiffCommand, BadInputAndUsageErrors) {
  mapfile::testing::TempDir work;
  // Each of these two files lacks what the other has: this one has a region but no memory map
  // heading, the next has the heading but no regions.
  work.write("nomap.map", "Memory Configuration\n\nName Origin Length Attributes\nRAM 0x0 0x10\n");
  work.write("noregions.map", "Linker script and memory map\n .text 0x0 0x4 a.o\nOUTPUT(x)\n");
  const std::string good = map("arm_en.map");
  // The unusable map stands first in some cases and second in another, so both reads are covered.
  // The names are relative to the working directory and appear in the messages as they were given.
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } failures[] = {
      {{"diff", "missing.map", good},
       "parsetool-cli: cannot read missing.map: No such file or directory\n"},
      {{"diff", good, "nomap.map"},
       "parsetool-cli: nomap.map has no memory map (no \"Linker script and memory map\" "
       "section)\n"},
      {{"diff", "noregions.map", good},
       "parsetool-cli: noregions.map has no memory regions (no region lines under \"Memory "
       "Configuration\")\n"},
  };
  for (const auto& c : failures) {
    const CliRun run = run_cli(c.args, work.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    // Even when the old map was read without trouble, nothing may be printed before the new one
    // fails.
    EXPECT_EQ(run.out, "");
  }
  // Too few and too many maps, a missing and an unknown value, and an unknown option. "html" is
  // here because diff has no such output, although --format knows the name elsewhere.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"diff"},
           {"diff", good},
           {"diff", good, good, good},
           {"diff", good, good, "--kind"},
           {"diff", good, good, "--kind", "bfile"},
           {"diff", good, good, "--format", "html"},
           {"diff", good, good, "--sort", "RAM"},
       }) {
    const CliRun run = run_cli(args, work.path());
    EXPECT_EQ(run.status, 2) << args.back();
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(run.err.rfind("parsetool-cli diff: ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
