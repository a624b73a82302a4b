// Report jobs on threads of their own, as the memory map pages start them: several at once on one
// map file, for both kinds, while other threads read their files. Run under ThreadSanitizer by
// scripts/check-sanitizers.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <latch>
#include <thread>

#include "mapfile/output/output_file.h"
#include "mapfile/report/report_job.h"
#include "mapfile/test_files.h"

namespace mapfile {
namespace {

namespace fs = std::filesystem;

// A page that shows nothing and counts down `ended` when the job lets go of it, which a job does
// after its last step.
class EndSignallingPage : public ReportPage {
 public:
  explicit EndSignallingPage(std::latch* ended) : ended_(ended) {}
  ~EndSignallingPage() override { ended_->count_down(); }
  void show_html(std::string) override {}
  void set_sort_keys(std::vector<std::string>) override {}
  void select_sort_key(std::string) override {}
  void select_first_sort_key() override {}
  void show_failure(std::string) override {}

 private:
  std::latch* ended_;
};

class SilentPage : public ReportPage {
 public:
  void show_html(std::string) override {}
  void set_sort_keys(std::vector<std::string>) override {}
  void select_sort_key(std::string) override {}
  void select_first_sort_key() override {}
  void show_failure(std::string) override {}
};

struct Trio {
  std::string csv, html, txt;
  bool operator==(const Trio&) const = default;
};

Trio read_trio(const ReportFiles& files) {
  return {testing::read_file(files.csv), testing::read_file(files.html),
          testing::read_file(files.txt)};
}

TEST(ReportJobThreads, JobsRacingOnOneMapLeaveWholeFilesOfOneJob) {
  testing::TempDir dir;
  fs::copy_file(testing::fixture("arm_en.map"), dir / "app.map");

  // What each job writes, from jobs run one after the other: both kinds, two sort keys.
  struct Variant {
    ReportKind kind;
    std::string sort_key;
  };
  const std::vector<Variant> variants = {{ReportKind::afile, "module"},
                                         {ReportKind::ofile, "module"},
                                         {ReportKind::afile, "FLASH"},
                                         {ReportKind::ofile, "RAM"}};
  std::vector<Trio> expected;
  for (std::size_t v = 0; v < variants.size(); ++v) {
    const fs::path out = dir / ("alone" + std::to_string(v));
    fs::create_directories(out);
    auto done = ParseMapFile(std::make_shared<SilentPage>(), dir.path().string(), "app.map",
                             variants[v].kind, out, variants[v].sort_key)
                    .run();
    ASSERT_TRUE(done.ok()) << done.reason();
    expected.push_back(read_trio(done->files));
  }
  auto one_of = [&](const std::string& content, std::string Trio::*member) {
    return std::any_of(expected.begin(), expected.end(),
                       [&](const Trio& trio) { return trio.*member == content; });
  };

  const fs::path out = dir / "map";
  fs::create_directories(out);
  const ReportFiles files = report_files(out, "app.map");

  // A reader keeps opening the files while the jobs write them: each file it finds is one job's
  // whole output, never a part of one.
  std::atomic<bool> stop{false};
  std::vector<std::string> torn;
  std::thread reader([&] {
    while (!stop) {
      for (auto [path, member] : {std::pair{&files.csv, &Trio::csv},
                                  std::pair{&files.html, &Trio::html},
                                  std::pair{&files.txt, &Trio::txt}}) {
        // Windows refuses to open a file while it is being replaced: nothing was read then.
        std::ifstream in(*path, std::ios::binary);
        if (!in) continue;
        const std::string content{std::istreambuf_iterator<char>(in), {}};
        if (!one_of(content, member))
          torn.push_back(path->filename().string() + " of " + std::to_string(content.size()) +
                         " bytes");
      }
    }
  });

  constexpr int jobs = 12;
  std::latch ended(jobs);
  for (int i = 0; i < jobs; ++i) {
    const Variant& variant = variants[i % variants.size()];
    ParseMapFile::start(ParseMapFile(std::make_shared<EndSignallingPage>(&ended),
                                     dir.path().string(), "app.map", variant.kind, out,
                                     variant.sort_key));
  }
  ended.wait();
  stop = true;
  reader.join();

  EXPECT_EQ(torn, std::vector<std::string>{});
  // The three files hold the output of one job, whichever wrote last: never a mix of two.
  const Trio final_files = read_trio(files);
  EXPECT_TRUE(std::find(expected.begin(), expected.end(), final_files) != expected.end())
      << final_files.csv;
}

}  // namespace
}  // namespace mapfile
