#pragma once
// The region bars of the overview page: one row per memory region with its name, used bytes,
// limit, per cent used and a bar, amber from 80 % and red from 95 %. Selecting a row (click or
// keys) emits wxEVT_LISTBOX with the row's index: the page then shows that region's treemap.
//
// A virtual list: a map with thousands of regions costs nothing until its rows are scrolled into
// view. GUI thread only.

#include <wx/vlbox.h>

#include <vector>

#include "mapfile/overview/overview.h"

namespace pages {

class RegionBars : public wxVListBox {
 public:
  explicit RegionBars(wxWindow* parent);

  // Replaces the rows; none is selected afterwards.
  void set_regions(std::vector<mapfile::RegionUsage> regions);
  const std::vector<mapfile::RegionUsage>& regions() const { return regions_; }

  // The height that shows `rows` rows (the page shows up to six before it scrolls).
  int height_for(std::size_t rows) const;

  // The colour of a bar: blue, amber from 80 %, red from 95 %.
  static wxColour bar_colour(mapfile::Fullness fullness);

 protected:
  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
  wxCoord OnMeasureItem(size_t n) const override;

 private:
  std::vector<mapfile::RegionUsage> regions_;
};

// The heading above the bars: "region", "used", "limit", "used %" over their columns.
class RegionBarsHeading : public wxWindow {
 public:
  explicit RegionBarsHeading(wxWindow* parent);

 private:
  void OnPaint(wxPaintEvent& event);
};

}  // namespace pages
