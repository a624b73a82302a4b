// The cross-reference job end to end: the worked example, every early end, and two jobs racing on
// one folder.

#include "mapfile/xref/xref_job.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <thread>

#include "mapfile/xref/cross_ref_rows.h"
#include "mapfile/reader/map_text.h"
#include "mapfile/output/output_file.h"
#include "mapfile/test_files.h"
#include "mapfile/xref/xref_test_support.h"

namespace mapfile {
namespace {

using testing::fixture;
using testing::read_file;
using testing::TempDir;

TEST(ReadMapFile, WorkedExample) {
  TempDir dir;
  auto page = std::make_shared<RecordingPage>();
  auto result = ReadMapFile(page, fixture(""), "xref_example.map",
                            IntermediateFiles::in(dir.path()))
                    .run();
  ASSERT_TRUE(result.ok()) << result.reason();

  // The defining lines unchanged; every line behind its symbol with the parentheses blanked. The
  // files have the platform's line ends.
  EXPECT_EQ(read_file(dir / "map_file_func.txt"),
            with_line_ends("foo                                               /sdk/libq.a(m1.o)\n"
                           "bar                                               build/main.o\n"
                           "baz                                               /sdk/libr.a(m4.o)\n"));
  // A line that only uses a symbol gets the symbol put in front of its own indent, so its path
  // stands three columns further right than on a defining line. The blank at the end of `m1.o ` is
  // the former closing parenthesis.
  EXPECT_EQ(read_file(dir / "map_file_tmp.txt"),
            with_line_ends("foo                                               /sdk/libq.a m1.o \n"
                           "foo                                                  /sdk/libr.a m2.o \n"
                           "foo                                                  build/main.o\n"
                           "bar                                               build/main.o\n"
                           "bar                                                  /sdk/libq.a m3.o \n"
                           "baz                                               /sdk/libr.a m4.o \n"));
  // Read back as the job does, line ends as LF.
  std::string tmp = read_file(dir / "map_file_tmp.txt");
  normalize_line_ends(tmp);
  std::vector<std::string> shown;
  // A plain object file has no member: foo in build/main.o has an empty `other`, shown here as
  // `-`.
  for (const auto& r : read_cross_ref_rows(tmp).rows)
    shown.push_back(std::string(r.func) + " " + std::string(r.file) + " " +
                    std::string(r.other.value_or("-")));
  EXPECT_EQ(shown, (std::vector<std::string>{"foo /sdk/libq.a m1.o", "foo /sdk/libr.a m2.o",
                                             "foo build/main.o -", "bar build/main.o -",
                                             "bar /sdk/libq.a m3.o", "baz /sdk/libr.a m4.o"}));

  // Rows are counted per naming file, defining file and symbol. build/main.o names foo, which
  // libq.a defines, and bar, which it defines itself, hence its two rows of 1. The naming file is
  // printed on the first row of its group and left blank below it.
  EXPECT_EQ(read_file(dir / "map_file_parse.txt"),
            with_line_ends("file          func_file  func\n"
                           "/sdk/libq.a   libq.a     foo   1\n"
                           "              main.o     bar   1\n"
                           "/sdk/libr.a   libq.a     foo   1\n"
                           "              libr.a     baz   1\n"
                           "build/main.o  libq.a     foo   1\n"
                           "              main.o     bar   1\n"
                           "counted: func, type: int64"));

  const CrossRefDataSet& data = *result->data_set;
  EXPECT_EQ(data.filename, "xref_example.map");
  // This tree goes from the defining file to the symbol to the members that name it. foo is also
  // named by build/main.o, but that row has no member and so adds no leaf.
  EXPECT_EQ(show(data.rootlist1), "libq.a(foo(m1.o m2.o)) libr.a(baz(m4.o)) main.o(bar(m3.o))");
  // This tree starts from the naming file instead, then the defining file, the symbol and the
  // member. libr.a names foo through m2.o, so foo stands under libr.a and, within it, libq.a.
  // Under main.o the symbols are leaves, for want of a member.
  EXPECT_EQ(show(data.rootlist2),
            "libq.a(libq.a(foo(m1.o)) main.o(bar(m3.o))) "
            "libr.a(libq.a(foo(m2.o)) libr.a(baz(m4.o))) "
            "main.o(libq.a(foo) main.o(bar))");
  // The trees label files by their last path part; this map leads from such a label back to the
  // full path.
  EXPECT_EQ(data.dict_file, (std::map<std::string, std::string>{{"libq.a", "/sdk/libq.a"},
                                                                {"libr.a", "/sdk/libr.a"},
                                                                {"main.o", "build/main.o"}}));
  EXPECT_EQ(data.symbol_definitions,
            (std::vector<SymbolDefinition>{{"foo", "/sdk/libq.a(m1.o)", "libq.a"},
                                           {"bar", "build/main.o", "main.o"},
                                           {"baz", "/sdk/libr.a(m4.o)", "libr.a"}}));
  EXPECT_EQ(data.text_symbol_sizes,
            (std::vector<SymbolSizeView>{{"foo", "0x08000000", 0x10, "/sdk/libq.a(m1.o)"}}));
  // bar is in this list but not in the one above, and the modules keep their full path and member,
  // unlike the tree labels.
  EXPECT_EQ(data.first_symbol_sizes,
            (std::vector<SymbolSizeView>{{"foo", "0x08000000", 0x10, "/sdk/libq.a(m1.o)"},
                                         {"bar", "0x20000000", 4, "build/main.o"}}));

  // The page saw the placeholder, then this very data set.
  EXPECT_EQ(page->steps(), (std::vector<std::string>{"placeholder", "data xref_example.map"}));
  EXPECT_EQ(page->last_data_set(), result->data_set);
}

// A map text with an archive-member part in front of `table`, which follows a cross-reference
// header when `with_header`.
std::string map_with_table(std::string_view table, bool with_header = true) {
  // This front part gets a job past the archive-member check and the symbol sizes, so a case built
  // on it ends because of its table.
  std::string text =
      "Archive member included to satisfy reference by file (symbol)\n\n"
      "lib/liba.a(a.o)               main.o (a)\n\n"
      "Linker script and memory map\n\n"
      " .text.a        0x00000000        0x8 lib/liba.a(a.o)\n"
      "                0x00000000                a\n"
      "OUTPUT(app.elf elf32-littlearm)\n\nCross Reference Table\n\n";
  if (with_header) text += "Symbol                                            File\n";
  text += table;
  return text;
}

// Each case gets a fresh folder whose three files already hold `kept`, so a file that still reads
// "earlier" shows that the job ended before writing it.
TEST(ReadMapFile, EndsEarlyWithAReasonThatItsPageShows) {
  constexpr const char* kept = "earlier";  // what an earlier analysis left in a file
  // `untouched` marks the ends that come before the lock is taken: the map cannot be read, has no
  // archive-member part or has a bad size. `split_written` marks the later ends, which wait for
  // map_file_tmp and map_file_func to be written before they return.
  enum Files { untouched, split_written };
  struct Case {
    const char* name;
    std::string map;  // empty: no file at all
    // A fragment to be found in the reason, not its full wording.
    const char* reason;
    Files files;
  } cases[] = {
      {"missing file", "", "cannot read", untouched},
      {"not UTF-8", map_with_table("a  lib/liba.a(a.o)\n\xff\n"), "not UTF-8", untouched},
      {"no archive-member part",
       "Linker script and memory map\nOUTPUT(x)\nSymbol  File\na  a.o\n", "no archive-member part",
       untouched},
      {"a size that is no hexadecimal number",
       "Archive member included\n .text.f  0x0 0x1g lib.a(m.o)\nOUTPUT(x)\nSymbol  File\nf  m.o\n",
       "is not a hexadecimal number", untouched},
      {"no cross-reference table", map_with_table("", false), "no cross-reference table",
       split_written},
      {"blank line inside the table (an empty last line)",
       map_with_table("a                 lib/liba.a(a.o)\n             main.o\n\n"),
       "a blank line inside the cross-reference table at line 16", split_written},
      {"a line of blanks inside the table",
       map_with_table("a                 lib/liba.a(a.o)\n   \t \nb   main.o\n"),
       "blank line inside the cross-reference table at line 15", split_written},
      {"a file before the first symbol",
       map_with_table("\n                  main.o\na  lib/liba.a(a.o)\n"),
       "line 15 of app.map names a file before the first symbol", split_written},
      {"no defining line", map_with_table("a b c\n      x.o y.o z.o\n"), "defines no symbol",
       split_written},
      {"fields apart by other white space than blanks and tabs",
       map_with_table("a  lib/liba.a(a.o)\nb\u3000main.o\n"),
       "line 15 of app.map cannot be read as a symbol and a file", split_written},
  };
  // Two of the cases end with no rows and differ by the split text. Without a table header it is
  // empty, which gives "no cross-reference table"; with `a b c` and `x.o y.o z.o` it has lines but
  // none defines a symbol, which gives "defines no symbol".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (auto name : {"map_file_tmp.txt", "map_file_func.txt", "map_file_parse.txt"})
      dir.write(name, kept);
    // Without this write there is no app.map in the folder, and the job fails at reading it.
    if (!c.map.empty()) dir.write("app.map", c.map);
    auto page = std::make_shared<RecordingPage>();
    auto result = ReadMapFile(page, dir.path(), "app.map", IntermediateFiles::in(dir.path())).run();
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.reason().find(c.reason), std::string::npos) << result.reason();
    // The placeholder comes before the map is opened, so even a missing file shows it first. The
    // page then gets the same reason that run() returns.
    EXPECT_EQ(page->steps(),
              (std::vector<std::string>{"placeholder", "failure: " + result.reason()}));
    // map_file_parse is written after the rows are known to be there, so the old content survives
    // all these ends.
    EXPECT_EQ(read_file(dir / "map_file_parse.txt"), kept);
    if (c.files == untouched) {
      EXPECT_EQ(read_file(dir / "map_file_tmp.txt"), kept);
      EXPECT_EQ(read_file(dir / "map_file_func.txt"), kept);
    } else {
      // It is enough that the old content is gone: a map without a table leaves an empty
      // map_file_tmp, which differs from `kept` too.
      EXPECT_NE(read_file(dir / "map_file_tmp.txt"), kept);
      EXPECT_NE(read_file(dir / "map_file_func.txt"), kept);
    }
  }
}

// The folder given for the files is not created, so opening the first of them fails. The null page
// also takes run() through a failure with nobody to show it to.
TEST(ReadMapFile, EndsAtAnIntermediateFileThatCannotBeWritten) {
  TempDir dir;
  auto result = ReadMapFile(nullptr, fixture(""), "xref_example.map",
                            IntermediateFiles::in(dir / "removed-map-folder"))
                    .run();
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.reason().find("cannot write"), std::string::npos) << result.reason();
  // map_file_tmp is written first and its failure ends the writing, so the reason names that file
  // and not map_file_func.
  EXPECT_NE(result.reason().find("map_file_tmp.txt"), std::string::npos) << result.reason();
}

// The two maps cover an end that took the lock and one that did not: xref_example.map runs to its
// end, while missing.map fails at reading, before the lock is reached.
TEST(ReadMapFile, ReleasesTheLockOnEveryEnd) {
  TempDir dir;
  for (const char* name : {"xref_example.map", "missing.map"}) {
    (void)ReadMapFile(nullptr, fixture(""), name, IntermediateFiles::in(dir.path())).run();
    // With try_to_lock, a lock still held makes the check below fail; a plain lock() could wait
    // for ever.
    std::unique_lock lock(intermediate_files_mutex(), std::try_to_lock);
    EXPECT_TRUE(lock.owns_lock()) << name;
  }
}

// A map whose table has `symbols` symbols named `prefix`NNNNN, each defined in a member and named by
// two more files: maps of equal size, so that two jobs on them reach the files at the same time.
std::string generated_map(char prefix, int symbols) {
  // For prefix `a` and i = 1234 the symbol a01234 is defined in lib/liba34.a(m234.o) and named by
  // build/a534.o and lib/liba41.a(n334.o). Adding 7 before taking the remainder by 50 makes the
  // second archive differ from the defining one. The prefix is part of each symbol and file name,
  // so a line from the other map cannot pass unnoticed.
  std::string table;
  for (int i = 0; i < symbols; ++i) {
    // The three lines come to about 205 characters while the symbol number fits five digits;
    // snprintf would cut a longer text at the buffer's end.
    char line[400];
    std::snprintf(line, sizeof line,
                  "%c%05d                                            lib/lib%c%02d.a(m%03d.o)\n"
                  "                                                  build/%c%03d.o\n"
                  "                                                  lib/lib%c%02d.a(n%03d.o)\n",
                  prefix, i, prefix, i % 50, i % 1000, prefix, i % 700, prefix, (i + 7) % 50,
                  i % 900);
    table += line;
  }
  return map_with_table(table);
}

// Two jobs on one folder: whichever runs second replaces the files, but neither reads back lines of
// the other, and the three files always belong to one analysis.
TEST(ReadMapFile, TwoJobsRacingOnOneFolderLeaveOneCompleteAnalysis) {
  TempDir maps;
  const char* names[2] = {"a.map", "b.map"};
  maps.write(names[0], generated_map('a', 8000));
  maps.write(names[1], generated_map('b', 8000));
  // Each map is first analysed alone in a folder of its own; those files and data sets are what
  // the raced ones are compared with.
  TempDir expected[2];
  std::shared_ptr<const CrossRefDataSet> alone[2];
  for (int i = 0; i < 2; ++i) {
    auto result =
        ReadMapFile(nullptr, maps.path(), names[i], IntermediateFiles::in(expected[i].path())).run();
    ASSERT_TRUE(result.ok()) << result.reason();
    alone[i] = result->data_set;
  }
  // The three files are joined so that they are compared as one: map_file_tmp of one job beside
  // map_file_parse of the other would match neither expected text.
  auto files_of = [](const std::filesystem::path& folder) {
    return read_file(folder / "map_file_tmp.txt") + "|" + read_file(folder / "map_file_func.txt") +
           "|" + read_file(folder / "map_file_parse.txt");
  };

  // Which job gets the lock first is up to the scheduler, so the race is repeated, each time in a
  // new folder.
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempDir shared;
    auto page = std::make_shared<RecordingPage>();
    std::shared_ptr<const CrossRefDataSet> raced[2];
    std::thread jobs[2];
    // `i` is captured by value because the loop changes it while the threads run. The rest is
    // captured by reference, which holds because both threads are joined before those objects go.
    for (int i = 0; i < 2; ++i)
      jobs[i] = std::thread([&, i] {
        auto result =
            ReadMapFile(page, maps.path(), names[i], IntermediateFiles::in(shared.path())).run();
        // Each thread writes its own element, so no lock is needed here. After a failure the
        // element stays null, which the check behind the joins reports.
        if (result) raced[i] = result->data_set;
      });
    // The joins come before the assertions: an ASSERT that fails returns from the test, and
    // destroying a thread that is still joinable ends the process.
    for (auto& job : jobs) job.join();
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(raced[i]) << names[i];
      // The two analyses hold separate stores of texts; the labels are compared by their
      // characters, not by where they point.
      EXPECT_TRUE(raced[i]->rootlist1 == alone[i]->rootlist1) << names[i];
      EXPECT_TRUE(raced[i]->rootlist2 == alone[i]->rootlist2) << names[i];
      EXPECT_TRUE(raced[i]->symbol_definitions == alone[i]->symbol_definitions) << names[i];
    }
    std::string got = files_of(shared.path());
    // The job that took the lock last has replaced all three files, and that may be either one.
    EXPECT_TRUE(got == files_of(expected[0].path()) || got == files_of(expected[1].path()));
    // Each job posted its own two steps.
    auto steps = page->steps();
    // The steps of the two jobs may interleave, so they are counted, not compared in order: two
    // placeholders and two data sets make four.
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "placeholder"), 2);
    EXPECT_EQ(steps.size(), 4u);
  }
}

// While another holder has the lock, a job does not create the intermediate files.
TEST(ReadMapFile, WaitsForTheLockBeforeCreatingTheFiles) {
  TempDir dir;
  auto page = std::make_shared<RecordingPage>();
  {
    // The test's own thread holds the lock, so the job below must run through start(). run() would
    // lock the same std::mutex again on this thread, which is not allowed.
    std::lock_guard held(intermediate_files_mutex());
    ReadMapFile(page, fixture(""), "xref_example.map", IntermediateFiles::in(dir.path())).start();
    // The placeholder is posted before the job asks for the lock, so this step arrives even while
    // the lock is held.
    ASSERT_TRUE(page->wait_for_steps(1));
    // Give the job time to reach the files; with the lock held it must not have touched them.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(dir / "map_file_tmp.txt"));
    EXPECT_EQ(page->steps(), std::vector<std::string>{"placeholder"});
  }
  // This wait stands outside the block because the job cannot finish until the lock is released.
  // It also keeps `dir` in place until the detached job is done with its files.
  ASSERT_TRUE(page->wait_for_steps(2));
  // The data set is posted after map_file_parse has been written, so the file must be there once
  // the second step has been seen.
  EXPECT_TRUE(std::filesystem::exists(dir / "map_file_parse.txt"));
}

TEST(ReadMapFile, AGbkMapGivesTheAnalysisOfItsUtf8OriginalAndSaysSo) {
  // The two maps under one name, so that everything that names the file is alike too.
  TempDir dir;
  for (auto [folder, map] :
       {std::pair{"utf8", "arm_cn_path.map"}, std::pair{"gbk", "arm_cn_path_gbk.map"}}) {
    // `files` gives each job its own place for the intermediate files, so that both sets are still
    // there for the comparison at the end. The call creates the folder for the map as well.
    std::filesystem::create_directories(dir / folder / "files");
    std::filesystem::copy_file(fixture(map), dir / folder / testing::utf8_name("固件.map"));
  }
  struct Analysed {
    Result<CrossRefAnalysis> result;
    std::vector<std::string> notes, steps;
  };
  auto analyse = [&](const char* folder) {
    auto page = std::make_shared<RecordingPage>();
    std::vector<std::string> notes;
    // The setters return a reference to the job they are called on, here a temporary that lives
    // until run() has returned. The note callback may therefore refer to the local `notes`.
    auto result = ReadMapFile(page, dir / folder, "固件.map",
                              IntermediateFiles::in(dir / folder / "files"))
                      .keep_count_rows()
                      .notes_to([&](const std::string& line) { notes.push_back(line); })
                      .run();
    return Analysed{std::move(result), std::move(notes), page->steps()};
  };
  const Analysed utf8 = analyse("utf8"), gbk = analyse("gbk");
  ASSERT_TRUE(utf8.result.ok()) << utf8.result.reason();
  ASSERT_TRUE(gbk.result.ok()) << gbk.result.reason();
  // A map that is already UTF-8 is read without a note; the GB18030 reading is announced once, by
  // the bare file name.
  EXPECT_EQ(utf8.notes, std::vector<std::string>{});
  EXPECT_EQ(gbk.notes, std::vector<std::string>{"固件.map is not UTF-8: read as GB18030"});
  EXPECT_EQ(gbk.steps, (std::vector<std::string>{"placeholder", "data 固件.map"}));

  const CrossRefDataSet& a = *utf8.result->data_set;
  const CrossRefDataSet& b = *gbk.result->data_set;
  // The Chinese paths came through: the archive in the map's Chinese folder, its members and the
  // symbols they define, two of them with Chinese names.
  EXPECT_NE(show(a.rootlist1).find(" lib驱动.a(timer_ticks(定时器.o) uart_init(串口.o) "
                                   "串口_发送(串口.o) 定时器_启动(定时器.o)) "),
            std::string::npos)
      << show(a.rootlist1);
  EXPECT_EQ(a.symbol_definitions, b.symbol_definitions);
  EXPECT_EQ(a.text_symbol_sizes, b.text_symbol_sizes);
  EXPECT_EQ(a.first_symbol_sizes, b.first_symbol_sizes);
  EXPECT_EQ(a.dict_file, b.dict_file);
  // The trees are compared in their printed form, so a mismatch shows up as readable text.
  EXPECT_EQ(show(a.rootlist1), show(b.rootlist1));
  EXPECT_EQ(show(a.rootlist2), show(b.rootlist2));
  // Both lists are filled because `analyse` asked for them with keep_count_rows(); without it two
  // empty lists would compare equal and prove nothing.
  EXPECT_EQ(utf8.result->count_rows, gbk.result->count_rows);
  // The intermediate files are UTF-8 either way, byte for byte the same.
  for (auto file : {"map_file_tmp.txt", "map_file_func.txt", "map_file_parse.txt"})
    EXPECT_TRUE(read_file(dir / "gbk" / "files" / file) == read_file(dir / "utf8" / "files" / file))
        << file;
}

TEST(ReadMapFile, StartRunsTheJobOnItsOwnThread) {
  TempDir dir;
  auto page = std::make_shared<RecordingPage>();
  ReadMapFile(page, fixture(""), "xref_example.map", IntermediateFiles::in(dir.path())).start();
  // A detached thread cannot be joined, so the test waits for the job's last step. By then the
  // intermediate files are written and closed, and `dir` may go.
  ASSERT_TRUE(page->wait_for_steps(2));
  EXPECT_EQ(page->steps(), (std::vector<std::string>{"placeholder", "data xref_example.map"}));
  // The page is called on the job's thread, not on the one that called start(), which is why a
  // real page has to post these calls on to the thread of its controls.
  EXPECT_NE(page->step_thread(), std::this_thread::get_id());
}

}  // namespace
}  // namespace mapfile
