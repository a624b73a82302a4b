/*
 * Draws memory regions as table rows with a usage bar, plus a separate heading window. Both take
 * their column edges from the same constants, so a column moved here moves in both. set_regions
 * stores the data and tells the list its row count; the list then asks OnMeasureItem and
 * OnDrawItem for the rows it needs. Figures, percentage and bar are worked out from regions_ at
 * each draw, so nothing derived can go stale.
 */
#include "pages/region_bars.h"

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>

#include "mapfile/report/share_of_limit.h"

namespace pages {
namespace {

constexpr int row_height = 24;

// Column edges in pixels: the name from the left, the three numbers right-aligned at their
// edges, then the bar.
constexpr int name_left = 8, used_right = 260, limit_right = 370, percent_right = 450;
constexpr int bar_left = 470, bar_width_max = 420;

}  // namespace

RegionBars::RegionBars(wxWindow* parent) : wxVListBox(parent, wxID_ANY) {
  SetBackgroundColour(*wxWHITE);
}

void RegionBars::set_regions(std::vector<mapfile::RegionUsage> regions) {
  regions_ = std::move(regions);
  // The selection is an index into the old rows; kept, it could highlight an unrelated region in
  // the new ones.
  SetSelection(wxNOT_FOUND);
  SetItemCount(regions_.size());
  Refresh();
}

int RegionBars::height_for(std::size_t rows) const { return int(rows) * row_height + 4; }

wxColour RegionBars::bar_colour(mapfile::Fullness fullness) {
  switch (fullness) {
    case mapfile::Fullness::high: return wxColour(0xf0, 0xa3, 0x0a);
    case mapfile::Fullness::critical: return wxColour(0xd9, 0x36, 0x3e);
    case mapfile::Fullness::normal: break;
  }
  return wxColour(0x3d, 0x85, 0xc6);
}

wxCoord RegionBars::OnMeasureItem(size_t) const { return row_height; }

void RegionBars::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const {
  if (n >= regions_.size()) return;
  const mapfile::RegionUsage& region = regions_[n];
  const mapfile::Fullness fullness = mapfile::fullness(region.used, region.limit);
  const bool selected = IsSelected(n);
  dc.SetFont(GetFont());
  dc.SetTextForeground(selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                : wxColour(0x1d, 0x23, 0x29));
  const int text_y = rect.y + (rect.height - dc.GetCharHeight()) / 2;
  // `right` counts from the row's left edge: text 30 pixels wide with edge 260 starts at rect.x +
  // 230.
  auto right_aligned = [&](const wxString& text, int right) {
    dc.DrawText(text, rect.x + right - dc.GetTextExtent(text).x, text_y);
  };
  dc.DrawText(wxString::FromUTF8(region.name), rect.x + name_left, text_y);
  right_aligned(wxString::Format("%llu", static_cast<unsigned long long>(region.used)),
                used_right);
  right_aligned(wxString::Format("%llu", static_cast<unsigned long long>(region.limit)),
                limit_right);
  const auto percent = mapfile::percent_of_limit(region.used, region.limit);
  right_aligned(percent ? wxString::FromUTF8(*percent) + "%" : wxString("-"), percent_right);

  // A row 700 wide leaves a 220 pixel track, 900 or more gives the full 420, and 480 or less
  // leaves no bar.
  const int width = std::max(0, std::min(bar_width_max, rect.width - bar_left - 10));
  if (width == 0) return;
  const wxRect track(rect.x + bar_left, rect.y + 6, width, rect.height - 12);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(wxColour(0xee, 0xf1, 0xf4)));
  dc.DrawRectangle(track);
  // A zero limit must not reach the division: any use then fills the bar, no use leaves it empty.
  // Use above the limit stops at a full track.
  const double share = region.limit == 0 ? (region.used ? 1.0 : 0.0)
                                         : std::min(1.0, double(region.used) / double(region.limit));
  // Rounds to the nearest pixel: on a 420 track, a share of 0.002 gives 1, drawn 2 wide to stay
  // visible, while 0.001 gives 0 and draws nothing.
  const int filled = int(share * track.width + 0.5);
  if (filled > 0) {
    dc.SetBrush(wxBrush(bar_colour(fullness)));
    dc.DrawRectangle(track.x, track.y, std::max(filled, 2), track.height);
  }
}

RegionBarsHeading::RegionBarsHeading(wxWindow* parent) : wxWindow(parent, wxID_ANY) {
  SetMinSize(wxSize(-1, GetCharHeight() + 6));
  Bind(wxEVT_PAINT, &RegionBarsHeading::OnPaint, this);
}

void RegionBarsHeading::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  wxFont font = GetFont();
  font.MakeBold();
  dc.SetFont(font);
  dc.SetTextForeground(wxColour(0x1d, 0x23, 0x29));
  const int y = 3;
  // Edges count from this window's own left side, so headings line up only while it and the list
  // share a left edge.
  auto right_aligned = [&](const wxString& text, int right) {
    dc.DrawText(text, right - dc.GetTextExtent(text).x, y);
  };
  dc.DrawText("region", name_left, y);
  right_aligned("used", used_right);
  right_aligned("limit", limit_right);
  right_aligned("used %", percent_right);
}

}  // namespace pages
