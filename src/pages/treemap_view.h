#pragma once
// The treemap of one region on the overview page, drawn with wxGraphicsContext: a breadcrumb strip
// on top (the region, then each cell zoomed into), below it the cells of the zoomed cell in the
// nested squarified layout of the core, labelled where the label fits. Hovering a cell shows its
// full name, bytes and share of the region in a tooltip; a click zooms into the cell of the next
// level that holds the point, a click on a breadcrumb or Backspace zooms out.
//
// The layout runs on the GUI thread when the view's size or zoom changes, the drawing at the next
// paint, into a bitmap; later paints copy the bitmap and outline the hovered cell. The view keeps the overview it
// shows alive, so the cells it points into stay valid. GUI thread only.

#include <wx/bitmap.h>
#include <wx/window.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "mapfile/overview/overview_job.h"
#include "mapfile/overview/overview_layout.h"

namespace pages {

class TreemapView : public wxWindow {
 public:
  explicit TreemapView(wxWindow* parent);

  // Shows `region`, one of `result`'s treemaps, zoomed out.
  void show(std::shared_ptr<const mapfile::OverviewResult> result,
            const mapfile::OverviewCell* region);
  // Shows `message` instead of a treemap (nothing chosen yet, a failure, a map without regions).
  void show_message(const wxString& message);
  const wxString& message() const { return message_; }

  // From the region down to the cell shown; empty while a message is shown.
  const std::vector<const mapfile::OverviewCell*>& zoom_path() const { return path_; }
  // What a click at `point` does: zooms into the cell one level below the one shown that holds the
  // point, when that cell has children. Returns whether it zoomed.
  bool zoom_into(const wxPoint& point);
  // What Backspace does: one level up. Returns false at the region.
  bool zoom_out();
  // What a breadcrumb does: back to the cell at `depth` of the zoom path (0: the region).
  void zoom_to_depth(std::size_t depth);

  // The breadcrumb's parts, left to right, where they are drawn.
  struct Crumb {
    wxString text;
    wxRect rect;
  };
  const std::vector<Crumb>& crumbs() const { return crumbs_; }

  // The cells placed in the view, in the view's pixels.
  const std::vector<mapfile::PlacedCell>& cells() const { return cells_; }
  // The deepest cell at `point`, or null.
  const mapfile::PlacedCell* cell_at(const wxPoint& point) const;
  // The tooltip of a cell: full name, more (a path, aliases), kind, bytes and share of the region.
  wxString describe(const mapfile::PlacedCell& cell) const;

  // What "why is it here?" asks about at `point`: a symbol (with the member it lies in, if any),
  // or a member (a section of a member gives the member). Nothing for other cells.
  struct WhyTarget {
    const mapfile::OverviewCell* cell = nullptr;
    const mapfile::OverviewCell* member = nullptr;  // for a symbol inside an archive member
  };
  std::optional<WhyTarget> why_target_at(const wxPoint& point) const;

  // Lays out and draws now, as the next paint would; the two steps' times are kept.
  void render_now();
  // What the last drawing made, which paints copy.
  const wxBitmap& bitmap() const { return bitmap_; }
  std::chrono::nanoseconds last_layout_time{0}, last_draw_time{0};

  // The height of the breadcrumb strip above the cells.
  static constexpr int crumb_height = 26;

 private:
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);
  void OnKeyDown(wxKeyEvent& event);

  void invalidate();
  void layout();
  void draw();
  std::size_t top_of(std::size_t placed_index) const;
  // The chain of cells from the region down to the placed cell `index`.
  std::vector<const mapfile::OverviewCell*> chain_of(std::size_t index) const;

  std::shared_ptr<const mapfile::OverviewResult> result_;
  std::vector<const mapfile::OverviewCell*> path_;
  std::vector<mapfile::PlacedCell> cells_;
  std::vector<std::size_t> tops_;  // for each placed cell: the region's child it lies in
  std::vector<Crumb> crumbs_;
  wxString message_;
  wxBitmap bitmap_;
  bool dirty_ = true;
  std::optional<std::size_t> hovered_;
};

}  // namespace pages
