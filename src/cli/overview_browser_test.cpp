// The overview file in a real browser: Debian's chromium, headless and offline, loads what
// `parsetool-cli overview` wrote, runs its script and dumps the document. scripts/install-deps
// installs chromium; without it these tests fail and say so.

#ifndef _WIN32

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "cli/run_cli.h"
#include "mapfile/output/path_text.h"
#include "mapfile/overview/overview.h"
#include "mapfile/reader/map_text.h"
#include "mapfile/test_files.h"

namespace {

namespace fs = std::filesystem;
using cli_testing::run_cli;
using mapfile::testing::fixture;

// The chromium of PATH, or empty.
fs::path find_chromium() {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const fs::path candidate = fs::path(folder) / "chromium";
    if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

struct BrowserRun {
  bool finished = false;
  std::string dom, log;
};

// Loads `url` in headless chromium with a fresh profile, no network and no background services,
// and returns the document after its scripts ran, and the browser's log (console messages
// included). A run that takes more than two minutes is killed with its children.
BrowserRun load(const fs::path& chromium, const std::string& url, const fs::path& scratch) {
  const fs::path profile = scratch / "profile";
  fs::remove_all(profile);
  fs::create_directories(profile);
  const fs::path out = scratch / "dom.html", err = scratch / "log.txt";
  std::vector<std::string> args = {chromium.string(),
                                   "--headless",
                                   "--no-sandbox",
                                   "--disable-gpu",
                                   "--disable-quic",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--user-data-dir=" + profile.string(),
                                   "--enable-logging=stderr",
                                   "--v=0",
                                   "--dump-dom",
                                   url};
  BrowserRun run;
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    // Headless: no display wanted, and none taken from the GUI tests that may run meanwhile.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    FILE* o = std::freopen(out.c_str(), "w", stdout);
    FILE* e = std::freopen(err.c_str(), "w", stderr);
    if (!o || !e) _exit(127);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(-pid, SIGKILL);  // helpers the browser may have left behind
  run.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.dom = mapfile::testing::read_file(out);
  run.log = mapfile::testing::read_file(err);
  return run;
}

// The log's console messages: any message the page writes, an error above all.
std::string console_lines(const std::string& log) {
  std::string lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.find(":CONSOLE") != std::string::npos) lines += line + "\n";
  return lines;
}

// The file:// address of an absolute path, with the characters a URL cannot hold escaped.
std::string file_url(const fs::path& path) {
  std::string url = "file://";
  for (unsigned char c : path.string()) {
    if (std::isalnum(c) || std::string_view("/-._~").find(char(c)) != std::string_view::npos) {
      url += char(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      url += hex;
    }
  }
  return url;
}

std::string url_part(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || std::string_view("-._~").find(char(c)) != std::string_view::npos) {
      out += char(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

// Whether a <text> label of `dom` is `name`, or its start followed by an ellipsis.
bool has_label_of(const std::string& dom, const std::string& name) {
  const std::string ellipsis = "\u2026";
  for (std::size_t at = dom.find("<text "); at != std::string::npos;
       at = dom.find("<text ", at + 1)) {
    const std::size_t start = dom.find('>', at) + 1, end = dom.find("</text>", start);
    const std::string label = dom.substr(start, end - start);
    if (label == name) return true;
    if (label.size() > ellipsis.size() &&
        label.compare(label.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0 &&
        name.rfind(label.substr(0, label.size() - ellipsis.size()), 0) == 0)
      return true;
  }
  return false;
}

// The archive with the most bytes in the region with the most bytes, with its region.
std::pair<const mapfile::OverviewCell*, const mapfile::OverviewCell*> largest_archive(
    const mapfile::Overview& overview) {
  const mapfile::OverviewCell* region = nullptr;
  for (const auto& tree : overview.treemaps)
    if (!region || tree.bytes > region->bytes) region = &tree;
  for (const auto& cell : region->children)  // largest first
    if (cell.kind == mapfile::CellKind::archive) return {region, &cell};
  return {region, nullptr};
}

TEST(OverviewInABrowser, LoadsOfflineWithoutAConsoleMessageAndShowsRegionsAndArchives) {
  const fs::path chromium = find_chromium();
  ASSERT_FALSE(chromium.empty())
      << "chromium is not installed: scripts/install-deps installs it (make test runs it)";
  mapfile::testing::TempDir dir;
  for (const char* map : {"arm_en.map", "real/15_xtensa-esp32-idf-cmake-cref.map",
                          "real/19_arm-stm32h7-touchgfx-cpp-cref.map"}) {
    SCOPED_TRACE(map);
    const fs::path html = dir / "overview.html";
    const auto written = run_cli({"overview", fixture(map).string(), "--out", html.string()});
    ASSERT_EQ(written.status, 0) << written.err;
    auto text = mapfile::read_map_text(fixture(map));
    ASSERT_TRUE(text.ok());
    auto overview = mapfile::make_overview(*text, fixture(map));
    ASSERT_TRUE(overview.ok()) << overview.reason();
    const auto [region, archive] = largest_archive(*overview);
    ASSERT_NE(archive, nullptr);

    const BrowserRun plain = load(chromium, file_url(html), dir.path());
    ASSERT_TRUE(plain.finished) << plain.log;
    EXPECT_EQ(console_lines(plain.log), "");
    for (const auto& r : overview->regions) {
      EXPECT_NE(plain.dom.find("<h2>" + r.name + "</h2>"), std::string::npos) << r.name;
      EXPECT_NE(plain.dom.find("\">" + r.name + "</a></td>"), std::string::npos) << r.name;
    }
    // The largest archive: in the table of the region's largest, and as the label of its cell,
    // whole or cut short where its cell is too narrow for it.
    EXPECT_NE(plain.dom.find(">" + archive->name + "</td><td>archive</td>"), std::string::npos)
        << archive->name;
    EXPECT_TRUE(has_label_of(plain.dom, archive->name)) << archive->name;
    EXPECT_NE(plain.dom.find("<nav class=\"crumbs\"><a data-depth=\"0\">" + region->name + "</a>"),
              std::string::npos);

    // Zoomed into the archive by the address: the script lays out its members.
    const std::string zoomed_url =
        file_url(html) + "#" + url_part(region->name) + "/" + url_part(archive->name);
    const BrowserRun zoomed = load(chromium, zoomed_url, dir.path());
    ASSERT_TRUE(zoomed.finished) << zoomed.log;
    EXPECT_EQ(console_lines(zoomed.log), "");
    EXPECT_NE(zoomed.dom.find("<span class=\"sep\">\u203a</span><a data-depth=\"1\">" +
                              archive->name + "</a></nav>"),
              std::string::npos);
    ASSERT_FALSE(archive->children.empty());
    EXPECT_TRUE(has_label_of(zoomed.dom, archive->children[0].name)) << archive->children[0].name;
  }
}

}  // namespace

#endif
