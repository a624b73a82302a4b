/*
 * Tests the path from map text to printed chain: reading the inclusion list, finding the member or
 * symbol asked for, and following referrers until one is not itself an included member. Small maps
 * written inline pin down the parsing of wrapped lines, blanks and parentheses, while fixture maps
 * run the whole lookup. Most chain tests go through one helper that reads a map, asks for a name
 * and formats each chain, so a comparison covers both the lookup and the text form.
 */
#include "mapfile/compare/why_linked.h"

#include <gtest/gtest.h>

#include "mapfile/compare/archive_inclusions.h"
#include "mapfile/reader/map_text.h"
#include "mapfile/test_files.h"

namespace mapfile {

// Lets GoogleTest print readable entries when a comparison fails. It is found by
// argument-dependent lookup, which does not look into an unnamed namespace, so it has to stay
// directly in `mapfile`.
void PrintTo(const ArchiveInclusion& i, std::ostream* os) {
  *os << "{" << i.member << " | " << i.referrer << " | " << i.symbol << "}";
}

namespace {

TEST(ArchiveInclusions, ReadsShortWrappedAndCommandLineReasons) {
  // The list mixes entries on one line with entries whose reason wraps to the next line. The last
  // line has the shape of an entry but follows another section's heading, so reading it would add
  // a fifth element and fail the comparison.
  std::string text =
      "Archive member included to satisfy reference by file (symbol)\n"
      "\n"
      "lib/libdrv.a(uart.o)          build/main.o (uart_init)\n"
      "/opt/gcc/lib/thumb/libgcc.a(_udivmoddi4.o)\n"
      "                              /opt/gcc/lib/thumb/libgcc.a(_aeabi_uldivmod.o) "
      "(__udivmoddi4)\n"
      "build/arch/libkernel.a(boot.S.obj)\n"
      "                              (_start)\n"
      "D:\\sdk\\libtouchgfx.a(Container.o)\n"
      "                              ./gui/MainView.o (touchgfx::Container::contains(int) const)\n"
      "\n"
      "Discarded input sections\n"
      "lib/other.a(x.o)              not/in/the/list.o (x)\n";
  auto inclusions = read_archive_inclusions(text);
  ASSERT_TRUE(inclusions.ok()) << inclusions.reason();
  // The third entry has a symbol but no file before it, so its referrer is empty; that is how a
  // reason from the command line is represented.
  EXPECT_EQ(*inclusions, (std::vector<ArchiveInclusion>{
                             {"lib/libdrv.a(uart.o)", "build/main.o", "uart_init"},
                             {"/opt/gcc/lib/thumb/libgcc.a(_udivmoddi4.o)",
                              "/opt/gcc/lib/thumb/libgcc.a(_aeabi_uldivmod.o)", "__udivmoddi4"},
                             {"build/arch/libkernel.a(boot.S.obj)", "", "_start"},
                             {"D:\\sdk\\libtouchgfx.a(Container.o)", "./gui/MainView.o",
                              "touchgfx::Container::contains(int) const"}}));

  // A map without the list is a failure, not an empty list, so a caller can tell the two apart.
  EXPECT_FALSE(read_archive_inclusions("Memory Configuration\n").ok());
}

// Returns the formatted chains for `name`, one string each. A failed lookup is recorded as a test
// failure and gives an empty vector.
std::vector<std::string> chains(const std::filesystem::path& map, std::string_view name,
                                bool full_paths = false) {
  auto text = read_map_text(map);
  // EXPECT is used because the ASSERT macros return without a value and do not compile in a
  // function that returns one.
  EXPECT_TRUE(text.ok());
  auto answer = why_linked(*text, name);
  EXPECT_TRUE(answer.ok()) << answer.reason();
  std::vector<std::string> lines;
  if (answer.ok())
    for (const auto& chain : answer->chains) lines.push_back(format_why_chain(chain, full_paths));
  return lines;
}

using Lines = std::vector<std::string>;

TEST(WhyLinked, FollowsTheChainDownToAFileOfTheCommandLine) {
  for (const char* map : {"arm_en.map", "arm_zh.map", "arm_crlf.map"}) {
    auto fixture = testing::fixture(map);
    // Three members deep: libgcc's helper, pulled by another helper, pulled by libutil.
    Lines udivmod{
        "libgcc.a(_udivmoddi4.o) <- libgcc.a(_aeabi_uldivmod.o) (__udivmoddi4) <- "
        "libutil.a(util.o) (__aeabi_uldivmod) <- build/util.o (util_clamp)"};
    // The same chain must come from three kinds of name: the member's file name, archive with
    // member, and the symbol. The first two match members directly; the symbol matches no member
    // and is found through the inclusion reasons.
    EXPECT_EQ(chains(fixture, "_udivmoddi4.o"), udivmod) << map;
    EXPECT_EQ(chains(fixture, "libgcc.a(_udivmoddi4.o)"), udivmod) << map;
    EXPECT_EQ(chains(fixture, "__udivmoddi4"), udivmod) << map;
    // The name has a folder, so it is compared with the end of the archive's path. The output
    // still shows the base name, because `full_paths` is false.
    EXPECT_EQ(chains(fixture, "lib/libutil.a(crc.o)"),
              Lines{"libutil.a(crc.o) <- build/main.o (crc16)"});
    EXPECT_EQ(chains(fixture, "crc16"), Lines{"libutil.a(crc.o) <- build/main.o (crc16)"});
    // A folder that does not end the archive's path matches nothing.
    EXPECT_FALSE(why_linked(*read_map_text(fixture), "other/libutil.a(crc.o)").ok());
  }
  // With full paths the archive keeps its folder, although the name asked for had neither archive
  // nor folder.
  EXPECT_EQ(chains(testing::fixture("arm_en.map"), "crc.o", true),
            Lines{"lib/libutil.a(crc.o) <- build/main.o (crc16)"});
}

TEST(WhyLinked, SymbolOfAnObjectOnTheCommandLineHasNoChain) {
  auto text = read_map_text(testing::fixture("arm_en.map"));
  auto answer = why_linked(*text, "main");
  ASSERT_TRUE(answer.ok()) << answer.reason();
  // An empty chain list together with a filled `defined_in` is a successful answer, distinct from
  // the failure for an unknown name below.
  EXPECT_TRUE(answer->chains.empty());
  EXPECT_EQ(answer->defined_in, "build/main.o");

  // A symbol defined in a member that was pulled in for another symbol: that member's chain.
  auto uart = why_linked(*text, "uart_write");
  ASSERT_TRUE(uart.ok());
  ASSERT_EQ(uart->chains.size(), 1u);
  // The chain names uart_init, not the uart_write that was asked for: a step holds the symbol that
  // pulled the member in. The lookup reaches the member through the cross-reference table.
  EXPECT_EQ(format_why_chain(uart->chains[0], false),
            "libdrv.a(uart.o) <- build/main.o (uart_init)");

  auto unknown = why_linked(*text, "no_such_thing");
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.reason(), "no archive member or symbol no_such_thing in this map");
}

// C++ symbols in the cross-reference table: a symbol whose demangled name holds blanks is found
// whole, in a member and in an object whose folder holds a blank.
TEST(WhyLinked, CppSymbolsAreFoundWhole) {
  auto fixture = testing::fixture("cpp/cpp_blanks.map");
  // The symbol asked for is not the reason for any inclusion, so the table has to yield it whole,
  // with its blanks and commas, to lead to sensors.o.
  EXPECT_EQ(chains(fixture, "sensors::Calib<bool, 1, 256>::set_at_idx(unsigned int, bool)"),
            Lines{"libmath.a(sensors.o) <- build/main.o "
                  "(sensors::calibrate_accelerometer_with_temperature_compensation(int, int))"});
  // Here the symbol is itself an inclusion reason. The walk then goes on from _divsi3.o, which is
  // also a member, and stops at build/main.o, which is not.
  EXPECT_EQ(chains(fixture, "__aeabi_idiv0", true),
            Lines{"Program Files (x86)/arm/lib/libgcc.a(_dvmd_tls.o) <- "
                  "Program Files (x86)/arm/lib/libgcc.a(_divsi3.o) (__aeabi_idiv0) <- "
                  "build/main.o (__aeabi_idiv)"});
  auto text = read_map_text(fixture);
  auto answer = why_linked(*text, "vtable for Square");
  ASSERT_TRUE(answer.ok()) << answer.reason();
  EXPECT_TRUE(answer->chains.empty());
  EXPECT_EQ(answer->defined_in, "gui dir/shape.o");
}

// GNU Arm toolchains on Windows install below "c:/program files (x86)/": the archive's and the
// referrer's paths hold parentheses of their own, and C++ symbols hold blanks and parentheses.
TEST(WhyLinked, PathsWithParenthesesKeepMemberReferrerAndSymbolApart) {
  // The last separator before the archive's name is a backslash while the others are slashes, so
  // the base name must be cut at either kind.
  const std::string lib =
      "c:/program files (x86)/gnu tools arm embedded/7 2018-q2-update/bin/../lib/gcc/"
      "arm-none-eabi/7.3.1/../../../../arm-none-eabi/lib/thumb/v7e-m/fpv4-sp/hard\\libc_nano.a";
  const std::string crt0 =
      "c:/program files (x86)/gnu tools arm embedded/7 2018-q2-update/bin/../lib/gcc/"
      "arm-none-eabi/7.3.1/thumb/v7e-m/fpv4-sp/hard/crt0.o";
  const std::string text =
      "Archive member included to satisfy reference by file (symbol)\n\n" + lib +
      "(lib_a-exit.o)\n" +                                     //
      "                              " + crt0 + " (exit)\n" +  //
      lib + "(lib_a-__call_atexit.o)\n" +                      //
      "                              " + lib + "(lib_a-exit.o) (__call_exitprocs)\n" +
      "lib/libgfx.a(shape.o)\n" +  //
      "                              ./gui/View.o (gfx::apply(int (*)(int)) const)\n" +
      "lib/libgfx.a(odd.o)\n" +                                      //
      "                              ./gui/View.o (operator()(\n" +  //
      "\nMemory Configuration\n";
  auto inclusions = read_archive_inclusions(text);
  ASSERT_TRUE(inclusions.ok());
  EXPECT_EQ(*inclusions,
            (std::vector<ArchiveInclusion>{
                {lib + "(lib_a-exit.o)", crt0, "exit"},
                {lib + "(lib_a-__call_atexit.o)", lib + "(lib_a-exit.o)", "__call_exitprocs"},
                {"lib/libgfx.a(shape.o)", "./gui/View.o", "gfx::apply(int (*)(int)) const"},
                // Parentheses that do not balance: the symbol starts at the first " (".
                {"lib/libgfx.a(odd.o)", "./gui/View.o", "operator()("},
            }));

  auto answer = why_linked(text, "libc_nano.a(lib_a-__call_atexit.o)");
  ASSERT_TRUE(answer.ok()) << answer.reason();
  ASSERT_EQ(answer->chains.size(), 1u);
  // Both members shrink to the archive's base name, but crt0.o keeps its full path: "(x86)" inside
  // a folder must not be taken for a member.
  EXPECT_EQ(
      format_why_chain(answer->chains[0], false),
      "libc_nano.a(lib_a-__call_atexit.o) <- libc_nano.a(lib_a-exit.o) (__call_exitprocs) <- " +
          crt0 + " (exit)");
  // This member is also the referrer of the other one, yet only included members are matched, so
  // one chain results.
  EXPECT_EQ(why_linked(text, "lib_a-exit.o")->chains.size(), 1u);
}

TEST(WhyLinked, EntrySymbolComesFromTheCommandLine) {
  // The walk ends at boot.S.obj because its referrer is empty and no member has an empty name; the
  // formatter puts the command line text in that place.
  EXPECT_EQ(chains(testing::fixture("real/01_x86-i386-kernel-tiny.map"), "crti.S.obj"),
            Lines{"libkernel_platform_dependent.a(crti.S.obj) <- "
                  "libkernel_platform_dependent.a(boot.S.obj) (_init) <- the link's command line "
                  "(_start)"});
}

}  // namespace
}  // namespace mapfile
