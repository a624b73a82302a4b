// `parsetool-cli report`, end to end: the built program run on the fixtures.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>

#include "cli/run_cli.h"
#include "mapfile/reader/map_text.h"
#include "mapfile/output/output_file.h"
#include "mapfile/output/path_text.h"
#include "mapfile/report/report_csv.h"
#include "mapfile/report/report_table.h"
#include "mapfile/reader/sections.h"
#include "mapfile/test_files.h"
#include "mapfile/test_json.h"

namespace {

namespace fs = std::filesystem;
using mapfile::path_text;
using mapfile::testing::fixture;
using mapfile::testing::read_file;
using mapfile::testing::TempDir;
using mapfile::testing::utf8_name;

using Ran = cli_testing::CliRun;
using cli_testing::has_platform_line_ends;
using cli_testing::run_cli;

// Sorted because directory_iterator promises no order, so that results can be compared with a
// fixed list. A folder that does not exist gives an empty list, the same as an empty folder.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& e : fs::directory_iterator(folder))
    names.push_back(path_text(e.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

// The CSV the core computes for a map, to compare the program's file with.
std::string core_csv(const fs::path& map, mapfile::ReportKind kind) {
  // The results are dereferenced unchecked, so the map must be one that parses. The sort key is
  // fixed to "module", the command's default, which makes the CSV comparable only with runs that
  // leave out --sort.
  auto text = mapfile::read_map_text(map);
  auto memory_map = mapfile::cut_section(*text, mapfile::MarkerSection::memory_map);
  auto configuration = mapfile::cut_section(*text, mapfile::MarkerSection::memory_configuration);
  auto regions = mapfile::find_regions(*configuration);
  auto entries = mapfile::report_entries(**memory_map);
  auto table = mapfile::compute_report(*entries, mapfile::region_columns(*regions), kind, "module");
  return mapfile::render_csv(*table);
}

TEST(ReportCommand, WritesTheThreeFilesForEveryFixtureAndPrintsTheText) {
  std::vector<fs::path> maps;
  for (const fs::path& folder : {fixture(""), fixture("real")})
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().extension() == ".map") maps.push_back(e.path());
  // Without a minimum, a wrong fixture folder would leave nothing to loop over and the test would
  // pass having checked nothing.
  ASSERT_GE(maps.size(), 10u);

  for (const fs::path& map : maps) {
    for (const auto& [kind, flag] : {std::pair{mapfile::ReportKind::afile, "afile"},
                                     std::pair{mapfile::ReportKind::ofile, "ofile"}}) {
      SCOPED_TRACE(map.filename().string() + " " + flag);
      // A new folder for each map and kind, so the listing below shows the files of this run
      // alone.
      TempDir out;
      // Started in "/", so the three files can reach the temporary folder only through --out.
      const Ran ran = run_cli({"report", path_text(map), "--kind", flag, "--out", path_text(out.path())}, "/");
      ASSERT_EQ(ran.status, 0) << ran.err;
      // Every fixture is UTF-8 but the one in GBK, which is read all the same.
      const std::string name = path_text(map.filename());
      // A note is no failure: the GBK map still ends with status 0, and stderr holds that one line
      // and nothing else.
      EXPECT_EQ(ran.err, name == "arm_cn_path_gbk.map" ? name + " is not UTF-8: read as GB18030\n"
                                                       : "");
      const std::string stem = map.stem().string();
      EXPECT_EQ(names_in(out.path()),
                (std::vector<std::string>{stem + ".csv", stem + ".html", stem + ".txt"}));
      // The core renders with plain newlines and the file has those of the platform, so the
      // expected text is converted before the two are compared.
      EXPECT_EQ(read_file(out / (stem + ".csv")), mapfile::with_line_ends(core_csv(map, kind)));
      // Ties the printed report to the file: without --format, stdout is the content of the .txt
      // file.
      EXPECT_EQ(read_file(out / (stem + ".txt")), mapfile::with_line_ends(ran.out));
      const std::string html = read_file(out / (stem + ".html"));
      EXPECT_NE(html.find("<table bgcolor=\"#F7F9FB\" cellspacing=\"0\" border=\"1\""),
                std::string::npos);
    }
  }
}

// Three placements of the output: no --out at all, then a relative --out whose folders are
// missing, with a map that is itself given relative to the working folder.
TEST(ReportCommand, WritesIntoTheCurrentFolderOrACreatedOutFolder) {
  TempDir work;
  Ran ran = run_cli({"report", path_text(fixture("arm_en.map")), "--sort", "RAM"}, work.path());
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(names_in(work.path()),
            (std::vector<std::string>{"arm_en.csv", "arm_en.html", "arm_en.txt"}));
  // Sorted by RAM: the 1546 bytes of fill gaps (heap and stack) first.
  EXPECT_EQ(
      read_file(work / "arm_en.csv").substr(0, 40),
      mapfile::with_line_ends(",module,FLASH,RAM,CCMRAM\n1,*fill*,52,1546,0\n").substr(0, 40));

  fs::create_directories(work / "sub");
  fs::create_directories(work / "maps");
  fs::copy_file(fixture("arm_en.map"), work / "maps" / "arm_en.map");
  // The program starts in "sub", so "../maps" has to resolve from there. Neither "reports" nor
  // "arm" exists yet, so both levels must be created.
  ran = run_cli({"report", "../maps/arm_en.map", "--kind", "ofile", "--out", "reports/arm"},
                work / "sub");
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(names_in(work / "sub" / "reports" / "arm"),
            (std::vector<std::string>{"arm_en.csv", "arm_en.html", "arm_en.txt"}));
}

TEST(ReportCommand, NonAsciiNamesWithBlanksOnTheCommandLine) {
  // Chinese firmware folders, names with blanks: the arguments reach the program as the user typed
  // them, the files get those names, and the reasons show them unchanged.
  TempDir work;
  const fs::path folder = work / "固件 映射";
  fs::create_directories(folder);
  // The fixture is copied under a new name, so the stem of the output files can only come from the
  // argument.
  fs::copy_file(fixture("arm_zh.map"), folder / utf8_name("链接 器.map"));
  const fs::path out = work / "报告 输出";

  Ran ran = run_cli({"report", path_text(folder / utf8_name("链接 器.map")), "--out", path_text(out)});
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(names_in(out),
            (std::vector<std::string>{"链接 器.csv", "链接 器.html", "链接 器.txt"}));
  const std::string csv = read_file(out / utf8_name("链接 器.csv"));
  // Compared with the CSV of the original fixture: the name and folder of a map must not change
  // the content of its report.
  EXPECT_EQ(csv, mapfile::with_line_ends(core_csv(fixture("arm_zh.map"), mapfile::ReportKind::afile)));
  for (const char* name : {"链接 器.csv", "链接 器.html", "链接 器.txt"})
    EXPECT_TRUE(has_platform_line_ends(read_file(out / utf8_name(name)))) << name;

  ran = run_cli({"report", "缺少 的.map"}, folder);
  EXPECT_EQ(ran.status, 1);
  // The name appears as it was typed, relative and with its blank, not as an absolute path.
  EXPECT_EQ(ran.err, "parsetool-cli: cannot read 缺少 的.map: No such file or directory\n");
}

#ifdef _WIN32
TEST(ReportCommand, WindowsSpellingsOfOnePath) {
  // A drive prefix, backslashes, forward slashes or both: every spelling names the same files.
  TempDir work;
  const std::string base = path_text(work.path());  // "C:\\...", as Windows gives it
  // The cases below cut the drive off with substr(0, 2), which works only for a path that starts
  // like "C:\".
  ASSERT_EQ(base.substr(1, 2), ":\\") << base;
  std::string forward = base;
  std::replace(forward.begin(), forward.end(), '\\', '/');
  fs::create_directories(work / "maps");
  fs::copy_file(fixture("arm_en.map"), work / "maps" / "arm_en.map");
  const std::string expected =
      mapfile::with_line_ends(core_csv(fixture("arm_en.map"), mapfile::ReportKind::afile));

  // The last case drops the separator: "C:" and "maps/arm_en.map" become "C:maps/arm_en.map",
  // which works because the program is started in the work folder.
  const struct {
    std::string map, out, folder;  // the folder where the files must appear
  } cases[] = {
      {base + "\\maps\\arm_en.map", base + "\\a", "a"},
      {forward + "/maps/arm_en.map", forward + "/b", "b"},
      {forward + "/maps\\arm_en.map", base + "\\c/d", "c/d"},
      // Drive-relative: no separator after the drive letter, resolved against the working folder.
      {base.substr(0, 2) + "maps/arm_en.map", base.substr(0, 2) + "e", "e"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map + " -> " + c.out);
    const Ran ran = run_cli({"report", c.map, "--out", c.out}, work.path());
    ASSERT_EQ(ran.status, 0) << ran.err;
    // The file is looked up under the work folder by its plain name, so a spelling that led
    // elsewhere would fail here.
    EXPECT_EQ(read_file(work / c.folder / "arm_en.csv"), expected);
    EXPECT_TRUE(has_platform_line_ends(read_file(work / c.folder / "arm_en.txt")));
  }
  // Makes sure the expected text has Windows line ends, since otherwise the equality above would
  // prove nothing about them.
  EXPECT_NE(expected.find("\r\n"), std::string::npos);
}
#endif

// Each command line has one mistake: no map, a missing value, a value that is not known, an
// unknown option or a second map.
TEST(ReportCommand, UsageErrorsExitWithTwo) {
  TempDir work;
  const std::string map = path_text(fixture("arm_en.map"));
  const std::vector<std::vector<std::string>> cases = {
      {"report"},
      {"report", map, "--kind"},
      {"report", map, "--kind", "bfile"},
      {"report", map, "--sort"},
      {"report", map, "--out"},
      {"report", map, "--colour"},
      {"report", map, map},
      {"report", map, "--format"},
      {"report", map, "--format", "xml"},
  };
  for (const auto& args : cases) {
    const Ran ran = run_cli(args, work.path());
    EXPECT_EQ(ran.status, 2) << args.back();
    // Start, end and newline count together pin the form of the message, one line that names the
    // command and points to its help, while the wording in between stays free.
    EXPECT_EQ(ran.err.rfind("parsetool-cli report: ", 0), 0u) << ran.err;
    EXPECT_TRUE(ran.err.ends_with(" (see parsetool-cli report --help)\n")) << ran.err;
    EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
    EXPECT_EQ(ran.out, "");
  }
  // All the runs used this folder as the current one, so an empty listing shows that a usage error
  // is found before any output is written.
  EXPECT_EQ(names_in(work.path()), std::vector<std::string>{});
  const Ran help = run_cli({"report", "--help"}, work.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--kind afile|ofile"), std::string::npos);
}

// --format picks what is printed; the three files stay the same.
TEST(ReportCommand, FormatPrintsTheFileOfThatFormatOrJson) {
  for (auto [map, kind] : {std::pair{"arm_en.map", "afile"}, std::pair{"arm_zh.map", "ofile"},
                           std::pair{"arm_crlf.map", "ofile"}}) {
    SCOPED_TRACE(map);
    TempDir out;
    const std::string stem = fs::path(map).stem().string();
    // Each call runs the program again into the same folder and overwrites the three files, so a
    // file read after a call is the one that this call wrote.
    auto run = [&](const char* format) {
      Ran ran = run_cli({"report", fixture(map).string(), "--kind", kind, "--out", path_text(out.path()),
                         "--format", format});
      EXPECT_EQ(ran.status, 0) << ran.err;
      EXPECT_EQ(names_in(out.path()),
                (std::vector<std::string>{stem + ".csv", stem + ".html", stem + ".txt"}));
      return ran.out;
    };
    const std::string csv = run("csv");
    // stdout is compared after conversion, because the printed text comes back with plain newlines
    // while the file has the platform's.
    EXPECT_EQ(mapfile::with_line_ends(csv), read_file(out / (stem + ".csv")));
    const std::string html = run("html");
    EXPECT_EQ(mapfile::with_line_ends(html), read_file(out / (stem + ".html")));
    const std::string txt = run("txt");
    EXPECT_EQ(mapfile::with_line_ends(txt), read_file(out / (stem + ".txt")));
    // The same run without --format must print what "txt" printed, which fixes the default.
    EXPECT_EQ(run_cli({"report", fixture(map).string(), "--kind", kind, "--out", path_text(out.path())}).out,
              txt);

    auto json = mapfile::testing::parse_json(run("json"));
    ASSERT_TRUE(json);
    EXPECT_EQ((*json)["kind"].str(), kind);
    EXPECT_EQ((*json)["regions"].array().size(), 3u);
    // One JSON row per CSV line but the header, total and limit lines.
    EXPECT_EQ((*json)["rows"].array().size() + 3,
              std::size_t(std::count(csv.begin(), csv.end(), '\n')));
    // The afile total, 3312, belongs to arm_en.map, and both ofile maps expect 3260. The
    // std::string is needed because kind is a pointer, and == between two pointers would compare
    // addresses.
    EXPECT_EQ((*json)["total"]["FLASH"].integer(), kind == std::string("afile") ? 3312 : 3260);
  }
}

TEST(ReportCommand, AJobThatEndsEarlySaysWhyInOneLine) {
  TempDir work;
  // The first line takes 29 bytes with its newline and "Caf" the next three, so the bad byte
  // stands at offset 32, counted from zero, as the message says. In UTF-8 that byte opens a longer
  // sequence, which the newline after it cannot continue.
  work.write("latin1.map", "Linker script and memory map\nCaf\xE9\nOUTPUT(x)\n");
  // Has a region but lacks the line that starts the memory map.
  work.write("nomap.map", "Memory Configuration\n\nName Origin Length Attributes\nRAM 0x0 0x10\n");
  // The opposite: a memory map with no configuration before it, so there are no regions to report
  // on.
  work.write("noregions.map", "Linker script and memory map\n .text 0x0 0x4 a.o\nOUTPUT(x)\n");
  // Has both a region and a memory map, so the run gets as far as the size "0xfg", whose last
  // character is no hexadecimal digit.
  work.write("badhex.map",
             "Attributes\nRAM 0x0 0x10\n\nLinker script and memory map\n .t 0x0 0xfg a.o\nOUTPUT(");
  // Both streams are compared whole. The map without regions is the one case that also prints to
  // stdout, and it still ends with status 1.
  struct Case {
    std::vector<std::string> args;
    std::string err;  // the whole of stderr
    std::string out;  // the whole of stdout
  } cases[] = {
      {{"report", "missing.map"},
       "parsetool-cli: cannot read missing.map: No such file or directory\n",
       ""},
      {{"report", "latin1.map"},
       "parsetool-cli: latin1.map is not UTF-8 text (invalid byte at offset 32)\n",
       ""},
      {{"report", "nomap.map"},
       "parsetool-cli: nomap.map has no memory map (no \"Linker script and memory map\" "
       "section)\n",
       ""},
      {{"report", "noregions.map"},
       "parsetool-cli: noregions.map has no memory regions (no region lines under \"Memory "
       "Configuration\")\n",
       "no memory definite address hint\n"},
      {{"report", "badhex.map"},
       "parsetool-cli: badhex.map: \"0xfg\" is not a hexadecimal number (not a hexadecimal "
       "digit)\n",
       ""},
      {{"report", path_text(fixture("arm_en.map")), "--sort", "FOO"},
       "parsetool-cli: no sort key FOO: this map offers module, FLASH, RAM, CCMRAM\n",
       ""},
  };
  for (const auto& c : cases) {
    // Run inside the work folder with bare file names, so the messages show those names without a
    // folder that differs from run to run.
    const Ran ran = run_cli(c.args, work.path());
    EXPECT_EQ(ran.status, 1) << c.args[1];
    EXPECT_EQ(ran.err, c.err);
    EXPECT_EQ(ran.out, c.out);
  }
  // Only the four maps are left. The run with the unknown sort key would have written arm_en files
  // here, so the key must be refused before the first file is written.
  EXPECT_EQ(names_in(work.path()),
            (std::vector<std::string>{"badhex.map", "latin1.map", "nomap.map", "noregions.map"}));
}

TEST(ReportCommand, AnOutputFileThatCannotBeWrittenEndsTheJob) {
  TempDir out;
  // A folder of that name blocks the file whatever rights the test runs with, unlike a permission
  // change.
  fs::create_directories(out / "arm_en.csv");  // a folder where the CSV should go
  const Ran ran = run_cli({"report", path_text(fixture("arm_en.map")), "--out", path_text(out.path())}, "/");
  EXPECT_EQ(ran.status, 1);
  // Only the start is compared, as the reason after the colon comes from the system and differs
  // between platforms.
  EXPECT_EQ(ran.err.rfind("parsetool-cli: cannot write " + path_text(out / "arm_en.csv") + ": ", 0),
            0u)
      << ran.err;
  EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1);
  EXPECT_EQ(ran.out, "");
  // Neither the HTML nor the text file is there: a CSV that cannot be written leaves no partial
  // set of files behind.
  EXPECT_EQ(names_in(out.path()), std::vector<std::string>{"arm_en.csv"});
}

#ifndef _WIN32
// Windows has no read-only folders: the read-only attribute of a folder keeps no file out.
TEST(ReportCommand, AReadOnlyOutFolderKeepsTheReportItHeld) {
  TempDir map;
  // The first run fills the folder with the default report, which the second must leave as it is.
  ASSERT_EQ(run_cli({"report", path_text(fixture("arm_en.map")), "--out", path_text(map.path())}, "/").status,
            0);
  const std::string before = read_file(map / "arm_en.csv");
  fs::permissions(map.path(), fs::perms::owner_read | fs::perms::owner_exec);
  // A user such as root can write despite the permission bits, and then the failure expected below
  // would not come. The rights are given back before the skip so that the folder can be removed.
  if (::access(map.path().c_str(), W_OK) == 0) {
    fs::permissions(map.path(), fs::perms::owner_all);
    GTEST_SKIP() << "the test runs with rights that write into read-only folders";
  }
  // Asks for the other kind, so a CSV that was overwritten would differ from the one kept in
  // before.
  const Ran ro = run_cli(
      {"report", path_text(fixture("arm_en.map")), "--kind", "ofile", "--out", path_text(map.path())}, "/");
  // Restored ahead of the checks, so the folder can be cleaned up whether they pass or fail.
  fs::permissions(map.path(), fs::perms::owner_all);
  EXPECT_EQ(ro.status, 1);
  EXPECT_EQ(read_file(map / "arm_en.csv"), before);
}
#endif

}  // namespace
