/*
 * Feeds small hand-written memory maps to read_input_sections and compares the whole vector it
 * returns, so a missing, extra or reordered section or symbol fails just as a wrong number does.
 * The first test runs a table of texts and expected sections through one loop; the second holds
 * texts for which the reader must give a failure instead of a vector. The cases share no state, as
 * each call reads one text from its start. Equality is the defaulted operator== of InputSection
 * and MapSymbol, so the address as written is compared along with its value.
 */
#include "mapfile/symbols/input_sections.h"

#include <gtest/gtest.h>

#include <string>

namespace mapfile {
namespace {

// The expected values are positional: section, address, size, module and symbols, then name,
// address text, address value and size for each symbol. A field added in the middle of either
// struct shifts them in every row.
struct Case {
  const char* what;
  const char* memory_map;
  // An empty vector expects a read that succeeds and finds no input section, which is not the same
  // as a failure. A symbol list of {} expects the section to be kept although no line under it
  // counts as a symbol.
  std::vector<InputSection> expected;
};

// Sizes come from addresses alone. With a section at 0x08000100 of size 0x40 the end is
// 0x08000140, so main gets 0x130 - 0x100 = 0x30 and helper gets 0x140 - 0x130 = 0x10. Aliases skip
// each other because the next address must be strictly higher: both names at 0x080007c4 reach
// 0x080007c8 and get 4, while Late keeps its place at the head of the list.
TEST(InputSections, SymbolsUnderTheirSectionWithTheirSizes) {
  // Several rows put a well-formed symbol line after the line that ends the list, to show that the
  // list does not open again: g_after_statement is dropped, so g_a takes all 0x20 bytes. The last
  // row needs an end computed in more than 64 bits: 0xfffffffffffffff0 + 0x10 is 2^64, which would
  // wrap to 0 and give top the size 0 instead of 8.
  const Case cases[] = {
      {"a section on one line: each symbol reaches the next, the last one the section's end",
       " .text          0x08000100       0x40 build/main.o\n"
       "                0x08000100                main\n"
       "                0x08000130                helper\n",
       {{".text", 0x08000100, 0x40, "build/main.o",
         {{"main", "0x08000100", 0x08000100, 0x30}, {"helper", "0x08000130", 0x08000130, 0x10}}}}},
      {"aliases at one address get one size; symbols listed out of order",
       " .text.Default_Handler\n"
       "                0x080007c4        0x6 build/startup.o\n"
       "                0x080007c8                Late\n"
       "                0x080007c4                HardFault_Handler\n"
       "                0x080007c4                Default_Handler\n",
       {{".text.Default_Handler", 0x080007c4, 6, "build/startup.o",
         {{"Late", "0x080007c8", 0x080007c8, 2},
          {"HardFault_Handler", "0x080007c4", 0x080007c4, 4},
          {"Default_Handler", "0x080007c4", 0x080007c4, 4}}}}},
      {"a size before relaxing may stand first, in any language",
       " .text          0x40080000       0x10 esp-idf/libmain.a(app.o)\n"
       "                                 0x27 (size before relaxing)\n"
       "                0x40080000                app_main\n"
       " .text.x        0x40080010        0x8 esp-idf/libmain.a(app.o)\n"
       "                                 0x27 (松开之前的大小)\n"
       "                0x40080014                x_tail\n",
       {{".text", 0x40080000, 0x10, "esp-idf/libmain.a(app.o)",
         {{"app_main", "0x40080000", 0x40080000, 0x10}}},
        {".text.x", 0x40080010, 8, "esp-idf/libmain.a(app.o)",
         {{"x_tail", "0x40080014", 0x40080014, 4}}}}},
      {"script statements are no symbols, and the first of them ends the list",
       " .data          0x20000000       0x20 build/main.o\n"
       "                0x20000000                g_a\n"
       "                0x20000004                PROVIDE (__start_x = .)\n"
       "                0x20000008                        . = ALIGN (0x4)\n"
       "                0x20000010                g_after_statement\n"
       " .bss           0x20000020       0x10 build/main.o\n"
       "                0x20000020                _ebss = .\n"
       "                0x20000024                counter += 0x4\n"
       "                0x0000000000000001                ASSERT ((x <= 0x1000), too big)\n"
       "                0x20000024                HIDDEN (h = .)\n"
       "                0x20000024                PROVIDE_HIDDEN (p = .)\n",
       {{".data", 0x20000000, 0x20, "build/main.o", {{"g_a", "0x20000000", 0x20000000, 0x20}}},
        {".bss", 0x20000020, 0x10, "build/main.o", {}}}},
      {"demangled names hold blanks and operators without blanks around them",
       " .text._ZdlPv   0x90012ab0       0x30 libstdc++.a(del_op.o)\n"
       "                0x90012ab0                operator delete(void*)\n"
       "                0x90012ac0                Foo::operator=(Foo const&)\n"
       "                0x90012ad0                touchgfx::Font::getGlyph(unsigned short) const\n",
       {{".text._ZdlPv", 0x90012ab0, 0x30, "libstdc++.a(del_op.o)",
         {{"operator delete(void*)", "0x90012ab0", 0x90012ab0, 0x10},
          {"Foo::operator=(Foo const&)", "0x90012ac0", 0x90012ac0, 0x10},
          {"touchgfx::Font::getGlyph(unsigned short) const", "0x90012ad0", 0x90012ad0, 0x10}}}}},
      {"a module text that holds blanks is the rest of the line; a single word as before",
       " .text          0x00000100       0x20 c:/program files (x86)/avr/lib/libgcc.a(_div.o)  \n"
       "                0x00000100                __divmodhi4\n"
       " .text          0x00000120        0x4 lib/libx.a(a.o)\n",
       {{".text", 0x100, 0x20, "c:/program files (x86)/avr/lib/libgcc.a(_div.o)",
         {{"__divmodhi4", "0x00000100", 0x100, 0x20}}},
        {".text", 0x120, 4, "lib/libx.a(a.o)", {}}}},
      {"no module: an output section, its load address, ld's stubs, a plain fill gap",
       ".data           0x20000000      0x43c load address 0x08000d24\n"
       " .glue_7        0x08000cac        0x0 linker stubs\n"
       " *fill*         0x08000654       0x2c \n"
       ".tm_clone_table\n"
       "                0x2000043c        0x0 load address 0x08001160\n",
       {}},
      {"a fill gap written with its fill bytes is one, without symbols",
       " .rodata.x      0x08000cee       0x20 lib/libutil.a(crc.o)\n"
       " *fill*         0x08000d0e        0x2 ff\n"
       "                0x08000d0e                not_a_fill_symbol\n",
       {{".rodata.x", 0x08000cee, 0x20, "lib/libutil.a(crc.o)", {}},
        {"*fill*", 0x08000d0e, 2, "ff", {}}}},
      {"a line with one blank before the name, or none under a section, is no symbol",
       "                0x08000100                orphan\n"
       " .text          0x08000100        0x8 a.o\n"
       "                0x08000100 one_blank\n"
       "                0x08000104                late\n",
       {{".text", 0x08000100, 8, "a.o", {}}}},
      {"an output section line right under a section ends its symbols",
       " .text          0x08000100        0x8 a.o\n"
       "                0x08000100                first\n"
       "                0x2000043c        0x0 load address 0x08001160\n"
       "                0x08000104                not_of_a\n",
       {{".text", 0x08000100, 8, "a.o", {{"first", "0x08000100", 0x08000100, 8}}}}},
      {"a symbol at or past its section's end has size 0, never below",
       " .text          0x00001000        0x8 a.o\n"
       "                0x00001008                at_end\n"
       "                0x00001100                beyond\n"
       "                0x00001000                start\n",
       {{".text", 0x1000, 8, "a.o",
         {{"at_end", "0x00001008", 0x1008, 0},
          {"beyond", "0x00001100", 0x1100, 0},
          {"start", "0x00001000", 0x1000, 8}}}}},
      {"64-bit addresses up to the end of the address space",
       " .text          0xfffffffffffffff0       0x10 a.o\n"
       "                0xfffffffffffffff8                top\n",
       {{".text", 0xfffffffffffffff0, 0x10, "a.o", {{"top", "0xfffffffffffffff8",
                                                     0xfffffffffffffff8, 8}}}}},
  };
  for (const Case& c : cases) {
    // The trace lasts until the end of this pass of the loop, so a failed check names its own row.
    SCOPED_TRACE(c.what);
    auto sections = read_input_sections(c.memory_map);
    // This must stop the test, since dereferencing a failed Result throws from std::get. It also
    // leaves the rows after it unchecked, whereas a mismatch in the next line lets the loop go on.
    // The reason is read only when the check fails; on a good Result that call would throw too.
    ASSERT_TRUE(sections.ok()) << sections.reason();
    EXPECT_EQ(*sections, c.expected);
  }
}

// Digits are checked in two stages. Any word characters after "0x" give the line the shape of an
// input section, and only then is the number parsed, so 0x0800zz00 fails the whole read instead of
// being passed over as some other line. A token such as 0x08-00 has no such shape and would be
// skipped without a failure.
TEST(InputSections, ANumberThatIsNotHexadecimalFailsAsInTheReport) {
  // The three texts break the address, the size, and the range of the size: 0x10000000000000000
  // has 17 digits and is 2^64, one more than 64 bits hold. Each line ends in a plain module word,
  // because without one the reader leaves the line before it parses the numbers.
  for (const char* map : {" .text 0x0800zz00 0x10 a.o\n", " .text 0x08000000 0x1g a.o\n",
                          " .text 0x08000000 0x10000000000000000 a.o\n"}) {
    SCOPED_TRACE(map);
    // Only the failure itself is checked, so the wording of the reason can change freely.
    EXPECT_FALSE(read_input_sections(map).ok());
  }
}

}  // namespace
}  // namespace mapfile
