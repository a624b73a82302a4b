#pragma once
// Sections cut out of the map text by fixed markers, each with an English and a Chinese form. For
// each section the English marker is looked for first; the Chinese one only when the English one
// matches nowhere in the text.

#include <optional>
#include <string_view>
#include <vector>

#include "mapfile/result.h"

namespace mapfile {

enum class MarkerSection {
  // From just after "Archive member included" to the first "OUTPUT(" after it. In a GNU ld map this
  // also holds the discarded sections, the memory configuration and the memory map.
  archive_members,
  // From just after "Linker script and memory map" to the first "OUTPUT(" after it.
  memory_map,
  // From just after the first "Attributes" line to the last LF that is followed by
  // "Linker script and memory map".
  memory_configuration,
};

// The section's text (a view into `map_text`), or nothing when the markers are absent.
Result<std::optional<std::string_view>> cut_section(std::string_view map_text,
                                                    MarkerSection section);

// The lines of the cross-reference table, each with its LF (the file's last line may lack one):
// every line after the first line that holds "Symbol\s+File" or "符号\s+文件". Empty when no line
// holds a header.
Result<std::vector<std::string_view>> cross_ref_table_lines(std::string_view map_text);

// `text` cut into lines, each with its LF; a last line without LF counts too.
std::vector<std::string_view> split_lines(std::string_view text);

}  // namespace mapfile
