// A valid map of 60 MB must give every section and record: the matcher's match limit and stack must
// not cut a scan short on large input.

#include <gtest/gtest.h>

#include "mapfile/reader/map_text.h"
#include "mapfile/reader/records.h"
#include "mapfile/reader/sections.h"
#include "mapfile/test_files.h"

namespace mapfile {
namespace {

// Repeats the memory-map body of one small fixture until the text passes 60 MB, then cuts and
// scans it like any other map. Repeating known text makes the right answer a product: each count
// for one copy times the number of copies, while the regions before the body and the table lines
// after it keep their counts.
struct Counts {
  std::size_t text_symbols, first_symbols, sections, fills;
  bool operator==(const Counts&) const = default;
};

Counts count_records(std::string_view memory_map) {
  return {find_text_symbol_sizes(memory_map)->size(), find_first_symbol_sizes(memory_map)->size(),
          find_section_entries(memory_map)->size(), find_fill_entries(memory_map)->size()};
}

TEST(ReaderLimits, SixtyMegabyteMapGivesEveryRecord) {
  std::string base = *read_map_text(testing::fixture("arm_en.map"));
  const std::string marker = "Linker script and memory map";
  std::size_t body_start = base.find(marker) + marker.size();
  std::size_t body_end = base.find("OUTPUT(", body_start);
  std::string_view body = std::string_view(base).substr(body_start, body_end - body_start);

  // The division rounds down, so one more copy carries the size past the limit: a body of 700,000
  // bytes gives 85 + 1 copies, or 60,200,000 bytes.
  const std::size_t copies = 60'000'000 / body.size() + 1;
  std::string big = base.substr(0, body_start);
  big.reserve(base.size() + copies * body.size());
  for (std::size_t i = 0; i < copies; ++i) big += body;
  big += base.substr(body_end);
  ASSERT_GT(big.size(), 60'000'000u);

  auto memory_map = cut_section(big, MarkerSection::memory_map);
  ASSERT_TRUE(memory_map.ok() && *memory_map);
  EXPECT_EQ((*memory_map)->size(), copies * body.size());

  // The greedy configuration pattern reaches the end of the text and backtracks all the way.
  auto configuration = cut_section(big, MarkerSection::memory_configuration);
  ASSERT_TRUE(configuration.ok() && *configuration);
  EXPECT_EQ(find_regions(*configuration)->size(), 4u);

  auto archive = cut_section(big, MarkerSection::archive_members);
  ASSERT_TRUE(archive.ok() && *archive);
  // body_end already covers one copy of the body, so only the other copies - 1 add length.
  EXPECT_EQ((*archive)->size(), body_end - std::string("Archive member included").size() +
                                    (copies - 1) * body.size());

  Counts one = count_records(body);
  Counts all = count_records(**memory_map);
  // The product holds only if no match spans the seam between two copies, which matters for the
  // first-symbol pattern because it takes two lines.
  EXPECT_EQ(all, (Counts{one.text_symbols * copies, one.first_symbols * copies,
                         one.sections * copies, one.fills * copies}));

  auto table = cross_ref_table_lines(big);
  auto base_table = cross_ref_table_lines(base);
  ASSERT_TRUE(table.ok() && base_table.ok());
  EXPECT_EQ(table->size(), base_table->size());
}

}  // namespace
}  // namespace mapfile
