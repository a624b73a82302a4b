/*
 * Checks the page as text, by searching the finished HTML for pieces it must or must not contain.
 * One test renders a real map from the fixtures, the others small overviews built by hand; the
 * last calls fitted_label() directly. Nothing runs the page's script.
 */
#include "mapfile/overview/overview_html.h"

#include <gtest/gtest.h>

#include "mapfile/reader/map_text.h"
#include "mapfile/test_files.h"

namespace mapfile {
namespace {

// A cell without children, detail or why_name; a test adds children to it where it needs a tree.
OverviewCell leaf(CellKind kind, std::string name, std::uint64_t bytes) {
  OverviewCell c;
  c.kind = kind;
  c.name = std::move(name);
  c.bytes = bytes;
  return c;
}

// Each search starts one character after the last hit, so overlapping hits would count too.
std::size_t count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(OverviewHtml, HoldsTheBarsAndATreemapPerRegionAndFetchesNothing) {
  auto text = read_map_text(testing::fixture("arm_en.map"));
  ASSERT_TRUE(text.ok());
  auto overview = make_overview(*text, "arm_en.map");
  ASSERT_TRUE(overview.ok()) << overview.reason();
  const std::string html = render_overview_html(*overview, "arm_en.map", "2024-05-01 14:03");

  // rfind with position 0 can match only at the very start, so this checks the prefix.
  EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(html.find("<h1>arm_en.map</h1>"), std::string::npos);
  EXPECT_NE(html.find("2024-05-01 14:03"), std::string::npos);
  // A bar row and a treemap section for each region, with the report's figures.
  for (const char* row : {"<td class=\"num\">3312</td><td class=\"num\">262144</td>"
                          "<td class=\"num pct\">1.26%</td>",
                          "<td class=\"num\">2956</td><td class=\"num\">65536</td>",
                          "<td class=\"num\">256</td><td class=\"num\">16384</td>"})
    EXPECT_NE(html.find(row), std::string::npos) << row;
  for (const char* region : {"FLASH", "RAM", "CCMRAM"})
    EXPECT_NE(html.find("<h2>" + std::string(region) + "</h2>"), std::string::npos) << region;
  // One drawing and one JSON tree for each of the three regions.
  EXPECT_EQ(count(html, "<svg class=\"map\""), 3u);
  EXPECT_EQ(count(html, "<script type=\"application/json\" class=\"tree\">"), 3u);
  // The region's largest, by name, with the archive's path for a title.
  EXPECT_NE(html.find("<table class=\"largest\">"), std::string::npos);
  EXPECT_NE(html.find("/hard/libc.a\">libc.a</td><td>archive</td>"), std::string::npos);
  // Labelled cells of the treemaps.
  EXPECT_NE(html.find(">libc.a</text>"), std::string::npos);
  // A symbol's label proves that nested cells are drawn too, not only the archives on top.
  EXPECT_NE(html.find(">memcpy</text>"), std::string::npos);
  // Self-contained: no address, no stylesheet or script from elsewhere.
  for (const char* outside : {"http:", "https:", "<link", " src=", "@import", "url("})
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
}

// The same names land in element text, attributes and JSON, each with its own escaping, so each
// place is checked on its own.
TEST(OverviewHtml, NamesFromTheMapCannotBreakOutOfTheirPlace) {
  Overview overview;
  // 95 of 100 lies exactly on the border of critical, and the two children below add up to it: 60
  // + 35.
  overview.regions.push_back({"RAM<1>", 95, 100});
  OverviewCell region = leaf(CellKind::region, "RAM<1>", 95);
  region.children.push_back(leaf(CellKind::object, "</script><script>alert(1)</script>", 60));
  region.children.push_back(leaf(CellKind::object, "a\"b&c'd", 35));
  overview.treemaps.push_back(region);
  const std::string html = render_overview_html(overview, "<b>x.map</b>", "now");

  EXPECT_EQ(html.find("<b>x.map</b>"), std::string::npos);
  EXPECT_NE(html.find("&lt;b&gt;x.map&lt;/b&gt;"), std::string::npos);
  EXPECT_EQ(html.find("alert(1)</script>"), std::string::npos);
  // The form in the JSON tree: only "<" is replaced, which is enough to keep the script element
  // from closing early.
  EXPECT_NE(html.find("\\u003c/script>\\u003cscript>alert(1)\\u003c/script>"), std::string::npos);
  // In an attribute ">" stays as it is, unlike in the table's link below.
  EXPECT_NE(html.find("aria-label=\"treemap of RAM&lt;1>\""), std::string::npos);
  // 95 % of the region is used: its bar row is marked critical.
  EXPECT_NE(html.find("<tr class=\"critical\"><td><a href=\"#map-0\">RAM&lt;1&gt;</a>"),
            std::string::npos);
}

TEST(OverviewHtml, AMapWithoutRegionsSaysSo) {
  const std::string html = render_overview_html(Overview{}, "host.map", "now");
  EXPECT_NE(html.find("This map has no memory regions"), std::string::npos);
  EXPECT_EQ(html.find("<svg"), std::string::npos);
}

TEST(FittedLabel, WholeShortenedOrNothing) {
  // The widths sit close to the borders. 6 * 6.2 + 7 leaves 38.2 units after the margins, just
  // over six characters. Width 31 gives room for 4.03 characters, so three and the ellipsis fit;
  // width 30 gives 3.87, so nothing does.
  const struct {
    std::string_view name;
    double width;
    std::string expected;
  } cases[] = {
      {"memcpy", 100, "memcpy"},
      {"memcpy", 6 * 6.2 + 7, "memcpy"},
      {"uart_configure_baudrate", 60, "uart_co\u2026"},
      {"uart_configure_baudrate", 31, "uar\u2026"},
      {"uart_configure_baudrate", 30, ""},
      {"中文名字符号", 6 * 6.2 + 7, "中文名字符号"},  // counted in characters, not bytes
      {"中文名字符号很长", 40, "中文名字\u2026"},
      {"", 10, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(fitted_label(c.name, c.width), c.expected) << c.name;
}

}  // namespace
}  // namespace mapfile
