// The memory usage report over the real map files of the fixtures: exact CSVs for the Cortex-M4
// link, worked out by hand from its memory map, and invariants that hold for every map.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "mapfile/reader/map_text.h"
#include "mapfile/report/report_csv.h"
#include "mapfile/report/report_html.h"
#include "mapfile/report/report_table.h"
#include "mapfile/report/report_text.h"
#include "mapfile/reader/sections.h"
#include "mapfile/test_files.h"

namespace mapfile {
namespace {

namespace fs = std::filesystem;

struct MapReport {
  std::vector<SectionEntry> entries;
  std::vector<MemoryRegion> columns;
};

MapReport read_report(const fs::path& path) {
  MapReport r;
  auto text = read_map_text(path);
  EXPECT_TRUE(text.ok()) << text.reason();
  if (!text) return r;
  auto memory_map = cut_section(*text, MarkerSection::memory_map);
  auto configuration = cut_section(*text, MarkerSection::memory_configuration);
  EXPECT_TRUE(memory_map.ok() && *memory_map && configuration.ok()) << path;
  if (!memory_map.ok() || !*memory_map || !configuration.ok()) return r;
  auto regions = find_regions(*configuration);
  auto entries = report_entries(**memory_map);
  EXPECT_TRUE(regions.ok() && !regions->empty() && entries.ok()) << path;
  if (!regions.ok() || !entries.ok()) return r;
  r.entries = std::move(entries).value();
  r.columns = region_columns(*regions);
  return r;
}

std::string csv_of(const fs::path& path, ReportKind kind, std::string_view key = "module") {
  const MapReport r = read_report(path);
  auto table = compute_report(r.entries, r.columns, kind, key);
  EXPECT_TRUE(table.ok()) << table.reason();
  return table.ok() ? render_csv(*table) : "";
}

// FLASH: .isr_vector, .text, .rodata, .ARM.exidx and the arrays; RAM: .data, .bss and the heap and
// stack fills of ._user_heap_stack; CCMRAM: main.o's .ccmram. The .ARM.attributes sections at
// address 0 belong to no region; the .rodata fill written with its fill bytes ("ff") is an input
// section of a module "ff".
const char* const arm_afile_csv =
    ",module,FLASH,RAM,CCMRAM\n"
    "1,util.o,122,0,0\n"
    "2,startup.o,162,0,0\n"
    "3,main.o,178,53,256\n"
    "4,libutil.a,377,136,0\n"
    "5,libgcc.a,760,0,0\n"
    "6,libdrv.a,435,89,0\n"
    "7,libc.a,956,1072,0\n"
    "8,ff,2,0,0\n"
    "9,crtn.o,16,0,0\n"
    "10,crti.o,8,0,0\n"
    "11,crtend.o,0,0,0\n"
    "12,crtbegin.o,144,28,0\n"
    "13,common.o,100,32,0\n"
    "14,*fill*,52,1546,0\n"
    ",total,3312,2956,256\n"
    ",limit,262144,65536,16384\n";

const char* const arm_ofile_csv =
    ",module,name,FLASH,RAM,CCMRAM\n"
    "1,util.o,util.o,122,0,0\n"
    "2,startup.o,startup.o,162,0,0\n"
    "3,main.o,main.o,178,53,256\n"
    "4,libutil.a,crc.o,96,0,0\n"
    "5,libutil.a,ringbuf.o,84,136,0\n"
    "6,libutil.a,util.o,197,0,0\n"
    "7,libgcc.a,_aeabi_uldivmod.o,48,0,0\n"
    "8,libgcc.a,_dvmd_tls.o,4,0,0\n"
    "9,libgcc.a,_udivmoddi4.o,708,0,0\n"
    "10,libdrv.a,gpio.o,115,16,0\n"
    "11,libdrv.a,spi.o,140,1,0\n"
    "12,libdrv.a,uart.o,180,72,0\n"
    "13,libc.a,lib_a-__atexit.o,104,0,0\n"
    "14,libc.a,lib_a-__call_atexit.o,24,0,0\n"
    "15,libc.a,lib_a-atexit.o,12,0,0\n"
    "16,libc.a,lib_a-fini.o,40,0,0\n"
    "17,libc.a,lib_a-impure.o,4,1072,0\n"
    "18,libc.a,lib_a-init.o,80,0,0\n"
    "19,libc.a,lib_a-memcpy.o,308,0,0\n"
    "20,libc.a,lib_a-memset.o,164,0,0\n"
    "21,libc.a,lib_a-strlen.o,220,0,0\n"
    "22,ff,ff,2,0,0\n"
    "23,crtn.o,crtn.o,16,0,0\n"
    "24,crti.o,crti.o,8,0,0\n"
    "25,crtend.o,crtend.o,0,0,0\n"
    "26,crtbegin.o,crtbegin.o,144,28,0\n"
    "27,common.o,common.o,100,32,0\n"
    "total,,,3260,1410,256\n"
    "limit,,,262144,65536,16384\n";

TEST(ReportFixtures, CortexM4CsvsAsWorkedOutFromTheMapText) {
  // The Chinese and the CR LF forms of the same link give the same reports.
  for (const char* name : {"arm_en.map", "arm_zh.map", "arm_crlf.map"}) {
    EXPECT_EQ(csv_of(testing::fixture(name), ReportKind::afile), arm_afile_csv) << name;
    EXPECT_EQ(csv_of(testing::fixture(name), ReportKind::ofile), arm_ofile_csv) << name;
  }
}

// A toolchain under "Program Files (x86)", an object in "gui dir" and an archive in "lib dir": every
// module text with blanks counts, by hand from the memory map: libgcc's _divsi3.o .text 0x1d4 and
// _dvmd_tls.o 0x4, libc_nano's memcpy-stub 0x90 and memset 0xa8. RAM holds g_counter (4), g_buffer
// (0x20) and g_ring (0x14) only: the output sections ".data 0x20000000 0x4 load address ..." and
// ".bss ... load address ..." are no entries and are not counted a second time.
TEST(ReportFixtures, ModuleTextsWithBlanksCountOnce) {
  EXPECT_EQ(csv_of(testing::fixture("cpp/cpp_blanks.map"), ReportKind::ofile),
            ",module,name,FLASH,RAM\n"
            "1,startup.o,startup.o,106,0\n"
            "2,shape.o,shape.o,158,0\n"
            "3,main.o,main.o,154,56\n"
            "4,libmath.a,ring.o,52,0\n"
            "5,libmath.a,sensors.o,24,0\n"
            "6,libgcc.a,_divsi3.o,468,0\n"
            "7,libgcc.a,_dvmd_tls.o,4,0\n"
            "8,libc_nano.a,lib_a-memcpy-stub.o,144,0\n"
            "9,libc_nano.a,lib_a-memset.o,168,0\n"
            "total,,,1278,56\n"
            "limit,,,65536,8192\n");
}

// A map linked on Windows gives the same rows wherever it is read: "lwip\\liblwip.a" is liblwip.a,
// and the report equals that of the same map with every "\\" written as "/".
TEST(ReportFixtures, WindowsPathsAreNamedByTheirBaseName) {
  const fs::path windows = testing::fixture("real/21_xtensa-esp32-idf-msys-windows.map");
  testing::TempDir dir;
  std::string text = testing::read_file(windows);
  ASSERT_NE(text.find('\\'), std::string::npos);
  std::replace(text.begin(), text.end(), '\\', '/');
  const fs::path slashes = dir.write("slashes.map", text);
  for (ReportKind kind : {ReportKind::afile, ReportKind::ofile}) {
    const std::string csv = csv_of(windows, kind);
    EXPECT_EQ(csv.find('\\'), std::string::npos) << csv;
    EXPECT_NE(csv.find(",liblwip.a,"), std::string::npos) << csv;
    EXPECT_EQ(csv, csv_of(slashes, kind));
  }
}

TEST(ReportFixtures, ArchivesOfOneBaseNameShareTheirRows) {
  // x/libx.a and y/libx.a are one afile group; their common.o members one ofile group.
  const std::string afile = csv_of(testing::fixture("twolibs_same_name.map"), ReportKind::afile);
  const std::string ofile = csv_of(testing::fixture("twolibs_same_name.map"), ReportKind::ofile);
  EXPECT_EQ(afile.find(",libx.a,"), afile.rfind(",libx.a,")) << afile;
  EXPECT_EQ(ofile.find(",libx.a,common.o,"), ofile.rfind(",libx.a,common.o,")) << ofile;
  EXPECT_NE(ofile.find(",libx.a,alpha.o,"), std::string::npos) << ofile;
  EXPECT_NE(ofile.find(",libx.a,beta.o,"), std::string::npos) << ofile;
}

std::vector<fs::path> every_fixture_map() {
  std::vector<fs::path> maps;
  for (const fs::path& folder :
       {testing::fixture(""), testing::fixture("real"), testing::fixture("cpp")})
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().extension() == ".map") maps.push_back(e.path());
  std::sort(maps.begin(), maps.end());
  return maps;
}

std::uint64_t number(const ReportCell& cell) { return std::get<std::uint64_t>(cell); }
std::string text(const ReportCell& cell) { return std::get<std::string>(cell); }

TEST(ReportFixtures, InvariantsHoldForEveryMap) {
  for (const fs::path& path : every_fixture_map()) {
    SCOPED_TRACE(path.filename().string());
    const MapReport r = read_report(path);
    const std::size_t regions = r.columns.size();

    for (const std::string& key : sort_keys(r.columns)) {
      auto a = compute_report(r.entries, r.columns, ReportKind::afile, key);
      auto o = compute_report(r.entries, r.columns, ReportKind::ofile, key);
      ASSERT_TRUE(a.ok() && o.ok());
      for (const auto* t : {&*a, &*o}) {
        const bool ofile = t == &*o;
        const std::size_t first_region = ofile ? 2 : 1;
        const std::size_t groups = t->cells.size() - 2;
        ASSERT_EQ(t->column_names.size(), first_region + regions);
        for (std::size_t c = 0; c < regions; ++c)
          EXPECT_EQ(t->column_names[first_region + c], r.columns[c].name);

        // Labels 1..n, rows sorted descending by the key, totals add up, limits as configured.
        std::vector<std::uint64_t> sums(regions, 0);
        for (std::size_t g = 0; g < groups; ++g) {
          EXPECT_EQ(t->row_labels[g], ReportCell(std::uint64_t{g + 1}));
          for (std::size_t c = 0; c < regions; ++c)
            sums[c] += number(t->cells[g][first_region + c]);
          if (g == 0) continue;
          const auto& prev = t->cells[g - 1];
          const auto& row = t->cells[g];
          if (key == "module") {
            EXPECT_GE(text(prev[0]), text(row[0]));
          } else {
            const std::size_t c =
                first_region + (std::find_if(r.columns.begin(), r.columns.end(),
                                             [&](const MemoryRegion& m) { return m.name == key; }) -
                                r.columns.begin());
            EXPECT_GE(number(prev[c]), number(row[c]));
          }
        }
        for (std::size_t c = 0; c < regions; ++c) {
          EXPECT_EQ(number(t->cells[groups][first_region + c]), sums[c]);
          EXPECT_EQ(number(t->cells[groups + 1][first_region + c]), r.columns[c].limit);
        }

        // Every rendering holds every row: CSV and text one line each plus the head line, HTML
        // one <tr> each plus the head row.
        const std::string csv = render_csv(*t), txt = render_text(*t), html = render_html(*t);
        EXPECT_EQ(split_lines(csv).size(), t->cells.size() + 1);
        EXPECT_EQ(split_lines(txt).size(), t->cells.size() + 1);
        std::size_t trs = 0;
        for (std::size_t i = html.find("<tr"); i != std::string::npos; i = html.find("<tr", i + 1))
          ++trs;
        EXPECT_EQ(trs, t->cells.size() + 1);
      }

      // The ofile rows of a module add up to its afile row; the afile totals exceed the ofile
      // totals by the fill gaps counted in each region.
      std::map<std::string, std::vector<std::uint64_t>> by_module;
      const std::size_t o_groups = o->cells.size() - 2;
      for (std::size_t g = 0; g < o_groups; ++g) {
        auto& sums = by_module[text(o->cells[g][0])];
        sums.resize(regions, 0);
        for (std::size_t c = 0; c < regions; ++c) sums[c] += number(o->cells[g][2 + c]);
      }
      const std::size_t a_groups = a->cells.size() - 2;
      std::vector<std::uint64_t> fill(regions, 0);
      for (std::size_t g = 0; g < a_groups; ++g) {
        const std::string module = text(a->cells[g][0]);
        if (module != "*fill*") {
          ASSERT_EQ(by_module.count(module), 1u) << module;
        }
        for (std::size_t c = 0; c < regions; ++c) {
          const std::uint64_t value = number(a->cells[g][1 + c]);
          if (module == "*fill*")
            fill[c] = value;
          else
            EXPECT_EQ(by_module[module][c], value) << module;
        }
      }
      EXPECT_EQ(by_module.count("*fill*"), 0u);
      for (std::size_t c = 0; c < regions; ++c)
        EXPECT_EQ(number(a->cells[a_groups][1 + c]), number(o->cells[o_groups][2 + c]) + fill[c]);
    }
  }
}

}  // namespace
}  // namespace mapfile
