#pragma once
// The overview as one self-contained HTML file: the map's name and when the file was made, the
// region bars, and one treemap per region as inline SVG, with a small inline script for hovering
// (name, bytes, share of the region) and zooming (a click zooms into a cell, the breadcrumb or
// Backspace zooms out; the address's "#REGION/cell/cell" opens a treemap zoomed in). No stylesheet,
// script, font or image is fetched: the file opens offline as it is.
//
// The treemaps in the file are laid out by the core's squarified layout; the script lays out a
// zoomed cell with the same steps, so a cell looks the same in the window, the file and its zoom.

#include <string>
#include <string_view>

#include "mapfile/overview/overview.h"

namespace mapfile {

// `map_name` is the map file's name as shown to the user; `made_at` the time the file is made
// ("2024-05-01 14:03"). Lines end with LF.
std::string render_overview_html(const Overview& overview, std::string_view map_name,
                                 std::string_view made_at);

// The label of a cell `width` units wide in the file's 11-unit font: the whole name when it fits,
// else its start and "…" when three characters and the ellipsis fit, else nothing. Counted in
// code points at an average width, as the script counts them.
std::string fitted_label(std::string_view name, double width);

}  // namespace mapfile
