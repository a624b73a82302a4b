/*
 * Draws one region of an overview as nested rectangles and lets clicks and Backspace move through
 * its levels. The zoom path drives the rest: its last cell is laid out into cells_, with tops_
 * parallel to it, and hit tests, tooltips and drawing refer to placed cells by their index there.
 * A new region, a message, a zoom or a resize goes through invalidate(), which lays out at once
 * and marks the bitmap stale for the next paint. An empty path means that the message is shown.
 */
#include "pages/treemap_view.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include <cmath>
#include <map>
#include <tuple>

#include "mapfile/report/share_of_limit.h"

namespace pages {
namespace {

using Clock = std::chrono::steady_clock;
using mapfile::CellKind;
using mapfile::OverviewCell;
using mapfile::PlacedCell;

const wxColour background(0xf7, 0xf9, 0xfb);
const wxColour text_colour(0x12, 0x18, 0x1d);
const wxColour crumb_colour(0x1f, 0x5f, 0xa8);

// Cells in pixels: the same nesting as the HTML file, labels need 30 x 14 pixels.
constexpr mapfile::NestedLayout pixel_layout{2, 16, 20, 1};
constexpr double label_min_width = 30, label_margin = 3;

const char* kind_text(CellKind kind) {
  switch (kind) {
    case CellKind::region: return "region";
    case CellKind::archive: return "archive";
    case CellKind::object: return "object file";
    case CellKind::member: return "archive member";
    case CellKind::symbol: return "symbol";
    case CellKind::section: return "section";
    case CellKind::fill: return "fill";
  }
  return "";
}

// `text` cut to fit `width` pixels with an ellipsis, or empty when not three characters fit.
wxString fitted(wxGraphicsContext& gc, const wxString& text, double width) {
  double w = 0, h = 0;
  gc.GetTextExtent(text, &w, &h);
  if (w <= width) return text;
  // The first guess scales the length by the width ratio, which saves measuring many cuts: 20
  // characters 100 pixels wide in 50 pixels give n = 10, so 9 characters and the ellipsis are
  // tried first, then fewer.
  std::size_t n = std::size_t(double(text.length()) * width / w);
  for (; n >= 3; --n) {
    const wxString cut = text.Left(n - 1) + wxString::FromUTF8("\u2026");
    gc.GetTextExtent(cut, &w, &h);
    if (w <= width) return cut;
  }
  return {};
}

const wxString& crumb_separator() {
  static const wxString separator = wxString::FromUTF8("  \u203a  ");
  return separator;
}

}  // namespace

TreemapView::TreemapView(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(600, 360), wxWANTS_CHARS) {
  // wxAutoBufferedPaintDC needs this style, which also stops the background from being erased
  // before each paint.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &TreemapView::OnPaint, this);
  Bind(wxEVT_SIZE, &TreemapView::OnSize, this);
  Bind(wxEVT_LEFT_UP, &TreemapView::OnLeftUp, this);
  Bind(wxEVT_MOTION, &TreemapView::OnMotion, this);
  Bind(wxEVT_LEAVE_WINDOW, &TreemapView::OnLeave, this);
  Bind(wxEVT_KEY_DOWN, &TreemapView::OnKeyDown, this);
}

// `region` must not be null and must belong to `result`: path_ holds plain pointers, and result_
// is what keeps their cells alive. Replacing result_ may free the old cells, so path_ is replaced
// before anything reads it.
void TreemapView::show(std::shared_ptr<const mapfile::OverviewResult> result,
                       const OverviewCell* region) {
  result_ = std::move(result);
  path_ = {region};
  message_.clear();
  invalidate();
}

void TreemapView::show_message(const wxString& message) {
  result_.reset();
  path_.clear();
  message_ = message;
  invalidate();
}

void TreemapView::invalidate() {
  // The layout follows at once, so that clicks and hovers hit the cells the next paint shows; the
  // drawing waits for that paint.
  hovered_.reset();
  UnsetToolTip();
  layout();
  dirty_ = true;
  // No erasing: the bitmap covers the whole client area.
  Refresh(false);
}

bool TreemapView::zoom_into(const wxPoint& point) {
  const PlacedCell* hit = cell_at(point);
  if (!hit) return false;
  // The ancestor among the cells shown at the first level.
  std::size_t index = std::size_t(hit - cells_.data());
  while (cells_[index].parent != mapfile::no_parent) index = cells_[index].parent;
  const OverviewCell* cell = cells_[index].cell;
  if (cell->children.empty()) return false;
  // This points into the overview that result_ owns, not into cells_, so it survives the new
  // layout.
  path_.push_back(cell);
  invalidate();
  return true;
}

bool TreemapView::zoom_out() {
  if (path_.size() <= 1) return false;
  path_.pop_back();
  invalidate();
  return true;
}

void TreemapView::zoom_to_depth(std::size_t depth) {
  // Depth 2 of a path of three is the cell already shown, so nothing changes; depth 0 cuts the
  // path to the region.
  if (depth + 1 >= path_.size()) return;
  path_.resize(depth + 1);
  invalidate();
}

// Children come after their parents in cells_, so the first match from the back is the deepest
// cell. The half tests the pixel's centre. The pointer holds only until the next layout().
const PlacedCell* TreemapView::cell_at(const wxPoint& point) const {
  for (std::size_t i = cells_.size(); i-- > 0;)
    if (cells_[i].rect.contains(point.x + 0.5, point.y + 0.5)) return &cells_[i];
  return nullptr;
}

std::vector<const OverviewCell*> TreemapView::chain_of(std::size_t index) const {
  std::vector<const OverviewCell*> chain;
  for (std::size_t i = index; i != mapfile::no_parent; i = cells_[i].parent)
    chain.insert(chain.begin(), cells_[i].cell);
  // The parent links end at the first level shown, so the zoom path supplies the cells above it:
  // zoomed into libc.a, a symbol gives FLASH, libc.a, its member, the symbol.
  chain.insert(chain.begin(), path_.begin(), path_.end());
  return chain;
}

wxString TreemapView::describe(const PlacedCell& placed) const {
  const OverviewCell& cell = *placed.cell;
  wxString text = wxString::FromUTF8(cell.name);
  if (!cell.detail.empty()) text += "\n" + wxString::FromUTF8(cell.detail);
  text += wxString::Format("\n%s, %llu bytes", kind_text(cell.kind),
                           static_cast<unsigned long long>(cell.bytes));
  if (!path_.empty()) {
    // The share is taken of the region, not of the cell zoomed into, so a cell's percentage stays
    // the same at each zoom level. Without a percentage the text ends after the bytes.
    const OverviewCell& region = *path_.front();
    if (auto share = mapfile::percent_of_limit(cell.bytes, region.bytes))
      text += ", " + wxString::FromUTF8(*share) + "% of " + wxString::FromUTF8(region.name);
  }
  return text;
}

std::optional<TreemapView::WhyTarget> TreemapView::why_target_at(const wxPoint& point) const {
  const PlacedCell* hit = cell_at(point);
  if (!hit) return std::nullopt;
  // The chain includes the zoom path, so a section clicked while zoomed into its member still
  // finds that member.
  const std::vector<const OverviewCell*> chain = chain_of(std::size_t(hit - cells_.data()));
  // The deepest symbol or member of the chain, and the member above a symbol.
  for (std::size_t i = chain.size(); i-- > 0;) {
    const OverviewCell* cell = chain[i];
    if (cell->kind == CellKind::member) return WhyTarget{cell, nullptr};
    if (cell->kind == CellKind::symbol) {
      const bool in_member = i > 0 && chain[i - 1]->kind == CellKind::member;
      return WhyTarget{cell, in_member ? chain[i - 1] : nullptr};
    }
  }
  return std::nullopt;
}

std::size_t TreemapView::top_of(std::size_t index) const {
  // Zoomed in, every cell lies in the region's child the zoom path went through first.
  if (path_.size() > 1) {
    const OverviewCell& region = *path_[0];
    // path_[1] points at an element of region.children, so the difference is its index. Zoomed
    // into the fourth child, each cell gets 3 and keeps the colour index it had before the zoom.
    return std::size_t(path_[1] - region.children.data());
  }
  return tops_[index];
}

void TreemapView::render_now() {
  layout();
  draw();
}

void TreemapView::layout() {
  const auto start = Clock::now();
  const wxSize size = GetClientSize();
  cells_.clear();
  tops_.clear();
  crumbs_.clear();
  int x = 6;
  for (std::size_t i = 0; i < path_.size(); ++i) {
    // Each crumb but the first is preceded by the separator's width: with a first crumb of 40
    // pixels and a separator of 15, the second starts at 6 + 40 + 15 = 61. Clicks are tested
    // against these same rectangles.
    if (i) x += GetTextExtent(crumb_separator()).x;
    const wxString text = wxString::FromUTF8(path_[i]->name);
    const int width = GetTextExtent(text).x;
    crumbs_.push_back({text, wxRect(x, 3, width, crumb_height - 6)});
    x += width;
  }
  // Keeps the bounds positive. A view of 600 x 360 gives 598 x 333 at (1, 26), one pixel free at
  // the left, right and bottom.
  if (!path_.empty() && size.x > 2 && size.y > crumb_height + 2) {
    const mapfile::TreemapRect bounds{1, double(crumb_height), double(size.x - 2),
                                      double(size.y - crumb_height - 1)};
    cells_ = mapfile::layout_cells(*path_.back(), bounds, pixel_layout);
    // One forward pass is enough because a parent's entry is filled before its children read it.
    tops_.resize(cells_.size());
    for (std::size_t i = 0; i < cells_.size(); ++i)
      tops_[i] = cells_[i].parent == mapfile::no_parent ? cells_[i].index : tops_[cells_[i].parent];
  }
  last_layout_time = Clock::now() - start;
}

void TreemapView::draw() {
  const auto start = Clock::now();
  const wxSize size = GetClientSize();
  dirty_ = false;
  if (size.x <= 0 || size.y <= 0) {
    last_draw_time = Clock::now() - start;
    return;
  }
  bitmap_ = wxBitmap(size);
  wxMemoryDC dc(bitmap_);
  dc.SetBackground(wxBrush(background));
  dc.Clear();
  // Declared after dc, so it is destroyed first and finishes its drawing while the bitmap is still
  // selected.
  std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
  if (!gc) return;
  const wxFont font = GetFont();

  if (path_.empty()) {
    gc->SetFont(font, text_colour);
    gc->DrawText(message_, 12, 10);
    last_draw_time = Clock::now() - start;
    return;
  }

  // The breadcrumb: "FLASH  ›  libc.a  ›  lib_a-memcpy.o".
  for (std::size_t i = 0; i < crumbs_.size(); ++i) {
    if (i) {
      gc->SetFont(font, text_colour);
      // GetRight() is the crumb's last pixel, so one more is where layout() began the separator.
      gc->DrawText(crumb_separator(), crumbs_[i - 1].rect.GetRight() + 1, 5);
    }
    gc->SetFont(font, crumb_colour);
    gc->DrawText(crumbs_[i].text, crumbs_[i].rect.x, 5);
  }

  // The cells, without antialiasing: their edges lie on pixels, and blending would blur them. A
  // cell is filled one pixel in from its left and top edge, so what lies below (its parent, the
  // background) shows as a line between neighbours. Cells of one level never overlap: each level
  // is filled after its parents, one path per colour, which cairo and GDI+ fill far faster than
  // thousands of rectangles one by one.
  const int zoom_depth = int(path_.size()) - 1;
  gc->SetAntialiasMode(wxANTIALIAS_NONE);
  gc->SetPen(*wxTRANSPARENT_PEN);
  int deepest = 0;
  for (const PlacedCell& p : cells_) deepest = std::max(deepest, p.depth);
  for (int depth = 1; depth <= deepest; ++depth) {
    std::map<std::tuple<unsigned char, unsigned char, unsigned char>, wxGraphicsPath> paths;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
      const PlacedCell& p = cells_[i];
      if (p.depth != depth) continue;
      // Edges are rounded, not widths, so neighbours agree on their common edge. A cell from 10.4
      // to 20.6 fills pixels 11 to 20; the next one starts at 22, leaving 21 as the line.
      const double left = std::round(p.rect.x) + 1, top = std::round(p.rect.y) + 1;
      const double width = std::round(p.rect.right()) - left, height = std::round(p.rect.bottom()) - top;
      if (width <= 0 || height <= 0) continue;
      const mapfile::CellColour c = mapfile::cell_colour(p.cell->kind, top_of(i), depth + zoom_depth);
      // A new entry holds a null path, and only the context can create a usable one.
      auto [it, added] = paths.try_emplace({c.red, c.green, c.blue});
      if (added) it->second = gc->CreatePath();
      it->second.AddRectangle(left, top, width, height);
    }
    for (auto& [rgb, path] : paths) {
      gc->SetBrush(wxBrush(wxColour(std::get<0>(rgb), std::get<1>(rgb), std::get<2>(rgb))));
      gc->FillPath(path);
    }
  }
  // Labels come after the last level's fill, or the children would cover their parents' names.
  gc->SetFont(font, text_colour);
  double char_width = 0, char_height = 0;
  gc->GetTextExtent("Ag", &char_width, &char_height);
  for (const PlacedCell& p : cells_) {
    if (p.rect.width < label_min_width) continue;
    if (!p.nested && p.rect.height < char_height + 2) continue;
    const wxString label = fitted(*gc, wxString::FromUTF8(p.cell->name),
                                  p.rect.width - 2 * label_margin);
    if (!label.empty()) gc->DrawText(label, p.rect.x + label_margin, p.rect.y + 1);
  }
  last_draw_time = Clock::now() - start;
}

void TreemapView::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  if (dirty_ || bitmap_.GetSize() != GetClientSize()) draw();
  if (bitmap_.IsOk()) dc.DrawBitmap(bitmap_, 0, 0);
  // The outline goes on the paint DC, not into bitmap_, so moving the mouse never redraws the
  // cells.
  if (hovered_ && *hovered_ < cells_.size()) {
    const mapfile::TreemapRect& r = cells_[*hovered_].rect;
    dc.SetPen(wxPen(text_colour, 2));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(int(std::round(r.x)), int(std::round(r.y)), int(std::round(r.width)),
                     int(std::round(r.height)));
  }
}

void TreemapView::OnSize(wxSizeEvent& event) {
  invalidate();
  event.Skip();
}

void TreemapView::OnLeftUp(wxMouseEvent& event) {
  SetFocus();  // for Backspace
  const wxPoint point = event.GetPosition();
  if (point.y < crumb_height) {
    // Zooming refills crumbs_ inside this loop, so it must go by index and read the size anew:
    // after a click on crumb 0 one crumb is left, and i = 1 ends the loop.
    for (std::size_t i = 0; i < crumbs_.size(); ++i)
      if (crumbs_[i].rect.Contains(point)) zoom_to_depth(i);
    return;
  }
  zoom_into(point);
}

void TreemapView::OnMotion(wxMouseEvent& event) {
  const PlacedCell* hit = cell_at(event.GetPosition());
  std::optional<std::size_t> now;
  if (hit) now = std::size_t(hit - cells_.data());
  if (now == hovered_) return;
  hovered_ = now;
  if (hit)
    SetToolTip(describe(*hit));
  else
    UnsetToolTip();
  Refresh(false);
}

void TreemapView::OnLeave(wxMouseEvent&) {
  if (!hovered_) return;
  hovered_.reset();
  Refresh(false);
}

void TreemapView::OnKeyDown(wxKeyEvent& event) {
  // At the region zoom_out() returns false, and Backspace is passed on like other keys.
  if (event.GetKeyCode() == WXK_BACK && zoom_out()) return;
  event.Skip();
}

}  // namespace pages
