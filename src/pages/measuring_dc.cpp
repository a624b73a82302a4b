/*
 * Wraps one wxDC in another so that a text already measured in a font is answered from a two-level
 * map, first by font data and then by string, and the wrapped DC is asked only on a miss. State
 * lives on both sides: setters update the fields inherited from wxDCImpl and then the target, so
 * that font lookups here and measuring or drawing there work from the same settings. Queries and
 * drawing calls hold no state of their own and return what the target returns. The cache lasts as
 * long as the DC and is never trimmed.
 */
#include "pages/measuring_dc.h"

#include <wx/hashmap.h>

#include <map>
#include <unordered_map>

namespace pages {
namespace {

// One measurement with all four outputs, so that a later hit can serve a caller who wants the
// descent or leading even if the first caller asked only for the width.
struct Extent {
  wxCoord width, height, descent, leading;
};

// Every call goes to the target's implementation; text extents are remembered per font. Fonts are
// told apart by their shared data, which each entry keeps alive (a font's data cannot be freed and
// reused for another font while the entry exists; a font that is changed gets data of its own).
class MeasuringDCImpl : public wxDCImpl {
 public:
  // Takes over the target's current font because a measurement without an explicit font is filed
  // under m_font; without the copy, texts measured before the first SetFont would be filed under a
  // font the target is not using.
  MeasuringDCImpl(wxDC* owner, wxDC& target) : wxDCImpl(owner), target_(*target.GetImpl()) {
    m_ok = target.IsOk();
    SetWindow(target.GetWindow());
    m_font = target.GetFont();
    wxDCImpl::SetMapMode(target_.GetMapMode());
  }

  void DoGetTextExtent(const wxString& text, wxCoord* x, wxCoord* y, wxCoord* descent,
                       wxCoord* leading, const wxFont* font) const override {
    // A null `font` means the current one. The lookup needs a real font for its key, while the
    // target below is still handed the caller's pointer, null included.
    const wxFont& used = font ? *font : m_font;
    // Creates an empty entry on the first use of a font. Copying a wxFont shares its data, so the
    // copy stored for a new entry refers to the very address that serves as the key.
    auto [entry, added] = fonts_.try_emplace(used.GetRefData());
    Texts& texts = entry->second;
    if (added) texts.font = used;
    auto found = texts.extents.find(text);
    // Only a miss reaches the target: if "12 KB" occurs 500 times in one font, the first call
    // measures it and the other 499 stop at the lookup.
    if (found == texts.extents.end()) {
      Extent e{};
      target_.DoGetTextExtent(text, &e.width, &e.height, &e.descent, &e.leading, font);
      found = texts.extents.emplace(text, e).first;
    }
    const Extent& e = found->second;
    // Callers pass null for the values they do not want, so each output is tested on its own.
    if (x) *x = e.width;
    if (y) *y = e.height;
    if (descent) *descent = e.descent;
    if (leading) *leading = e.leading;
  }

  // Settings: kept here as well, so that the getters of the base class answer.
  void SetFont(const wxFont& font) override {
    // Both copies must change together: m_font picks the cache entry, and the target's font does
    // the measuring when the caller gave none. If they differed, extents of one font would be
    // stored under another.
    m_font = font;
    target_.SetFont(font);
  }
  void SetPen(const wxPen& pen) override {
    m_pen = pen;
    target_.SetPen(pen);
  }
  void SetBrush(const wxBrush& brush) override {
    m_brush = brush;
    target_.SetBrush(brush);
  }
  void SetBackground(const wxBrush& brush) override {
    m_backgroundBrush = brush;
    target_.SetBackground(brush);
  }
  void SetBackgroundMode(int mode) override {
    m_backgroundMode = mode;
    target_.SetBackgroundMode(mode);
  }
  // wxDCImpl has a body for this setter that stores the colour, whereas those for pen, brush and
  // font are pure virtual, which is why they write the fields directly.
  void SetTextForeground(const wxColour& colour) override {
    wxDCImpl::SetTextForeground(colour);
    target_.SetTextForeground(colour);
  }
  void SetTextBackground(const wxColour& colour) override {
    wxDCImpl::SetTextBackground(colour);
    target_.SetTextBackground(colour);
  }
#if wxUSE_PALETTE
  void SetPalette(const wxPalette& palette) override { target_.SetPalette(palette); }
#endif
  void SetLogicalFunction(wxRasterOperationMode function) override {
    m_logicalFunction = function;
    target_.SetLogicalFunction(function);
  }
  void SetMapMode(wxMappingMode mode) override {
    wxDCImpl::SetMapMode(mode);
    target_.SetMapMode(mode);
  }
  // The base version keeps this DC's own conversion between logical and device coordinates in step
  // with the target's. The scale is not part of the cache key and remembered extents are not
  // dropped here, so set it before the first text is measured.
  void SetUserScale(double x, double y) override {
    wxDCImpl::SetUserScale(x, y);
    target_.SetUserScale(x, y);
  }
  void SetLogicalScale(double x, double y) override {
    wxDCImpl::SetLogicalScale(x, y);
    target_.SetLogicalScale(x, y);
  }
  void SetLogicalOrigin(wxCoord x, wxCoord y) override {
    wxDCImpl::SetLogicalOrigin(x, y);
    target_.SetLogicalOrigin(x, y);
  }
  void SetDeviceOrigin(wxCoord x, wxCoord y) override {
    wxDCImpl::SetDeviceOrigin(x, y);
    target_.SetDeviceOrigin(x, y);
  }
  void SetAxisOrientation(bool left_right, bool bottom_up) override {
    wxDCImpl::SetAxisOrientation(left_right, bottom_up);
    target_.SetAxisOrientation(left_right, bottom_up);
  }
  // No copy is kept here, since the getter reads the direction back from the target.
  void SetLayoutDirection(wxLayoutDirection dir) override { target_.SetLayoutDirection(dir); }
  wxLayoutDirection GetLayoutDirection() const override { return target_.GetLayoutDirection(); }

  // Queries.
  bool CanDrawBitmap() const override { return target_.CanDrawBitmap(); }
  bool CanGetTextExtent() const override { return target_.CanGetTextExtent(); }
  void* GetCairoContext() const override { return target_.GetCairoContext(); }
  void* GetHandle() const override { return target_.GetHandle(); }
  void DoGetSize(int* width, int* height) const override { target_.DoGetSize(width, height); }
  void DoGetSizeMM(int* width, int* height) const override { target_.DoGetSizeMM(width, height); }
  int GetDepth() const override { return target_.GetDepth(); }
  wxSize GetPPI() const override { return target_.GetPPI(); }
  double GetContentScaleFactor() const override { return target_.GetContentScaleFactor(); }
  wxSize FromDIP(const wxSize& size) const override { return target_.FromDIP(size); }
  wxSize ToDIP(const wxSize& size) const override { return target_.ToDIP(size); }
  // Refers to the target's current font, which matches m_font because SetFont sets both.
  wxCoord GetCharHeight() const override { return target_.GetCharHeight(); }
  wxCoord GetCharWidth() const override { return target_.GetCharWidth(); }
  void DoGetFontMetrics(int* height, int* ascent, int* descent, int* internal_leading,
                        int* external_leading, int* average_width) const override {
    target_.DoGetFontMetrics(height, ascent, descent, internal_leading, external_leading,
                             average_width);
  }
  // Not remembered: each call measures anew, in the target's current font.
  bool DoGetPartialTextExtents(const wxString& text, wxArrayInt& widths) const override {
    return target_.DoGetPartialTextExtents(text, widths);
  }
  bool DoGetPixel(wxCoord x, wxCoord y, wxColour* colour) const override {
    return target_.DoGetPixel(x, y, colour);
  }

  // Drawing: straight through.
  void Clear() override { target_.Clear(); }
  // The clipping region is held by the target alone; it is set, destroyed and read back there, so
  // there is no second copy to keep in step.
  void DoSetClippingRegion(wxCoord x, wxCoord y, wxCoord w, wxCoord h) override {
    target_.DoSetClippingRegion(x, y, w, h);
  }
  void DoSetDeviceClippingRegion(const wxRegion& region) override {
    target_.DoSetDeviceClippingRegion(region);
  }
  void DestroyClippingRegion() override { target_.DestroyClippingRegion(); }
  bool DoGetClippingRect(wxRect& rect) const override { return target_.DoGetClippingRect(rect); }
  bool DoFloodFill(wxCoord x, wxCoord y, const wxColour& colour, wxFloodFillStyle style) override {
    return target_.DoFloodFill(x, y, colour, style);
  }
  // Coordinates are passed on in logical units, because the target applies the scale and origin
  // that the setters gave it. With a user scale of 2 and nothing else set, the point (10, 5) goes
  // on as (10, 5) and lands on device pixel (20, 10); converting here too would scale it twice.
  void DoDrawPoint(wxCoord x, wxCoord y) override { target_.DoDrawPoint(x, y); }
  void DoDrawLine(wxCoord x1, wxCoord y1, wxCoord x2, wxCoord y2) override {
    target_.DoDrawLine(x1, y1, x2, y2);
  }
  void DoDrawArc(wxCoord x1, wxCoord y1, wxCoord x2, wxCoord y2, wxCoord xc, wxCoord yc) override {
    target_.DoDrawArc(x1, y1, x2, y2, xc, yc);
  }
  void DoDrawEllipticArc(wxCoord x, wxCoord y, wxCoord w, wxCoord h, double start,
                         double end) override {
    target_.DoDrawEllipticArc(x, y, w, h, start, end);
  }
  void DoDrawRectangle(wxCoord x, wxCoord y, wxCoord w, wxCoord h) override {
    target_.DoDrawRectangle(x, y, w, h);
  }
  void DoDrawRoundedRectangle(wxCoord x, wxCoord y, wxCoord w, wxCoord h, double radius) override {
    target_.DoDrawRoundedRectangle(x, y, w, h, radius);
  }
  void DoDrawEllipse(wxCoord x, wxCoord y, wxCoord w, wxCoord h) override {
    target_.DoDrawEllipse(x, y, w, h);
  }
  void DoCrossHair(wxCoord x, wxCoord y) override { target_.DoCrossHair(x, y); }
  void DoDrawIcon(const wxIcon& icon, wxCoord x, wxCoord y) override {
    target_.DoDrawIcon(icon, x, y);
  }
  void DoDrawBitmap(const wxBitmap& bitmap, wxCoord x, wxCoord y, bool mask) override {
    target_.DoDrawBitmap(bitmap, x, y, mask);
  }
  // Drawing neither reads nor fills the cache; the font and colours are those the setters passed
  // to the target.
  void DoDrawText(const wxString& text, wxCoord x, wxCoord y) override {
    target_.DoDrawText(text, x, y);
  }
  void DoDrawRotatedText(const wxString& text, wxCoord x, wxCoord y, double angle) override {
    target_.DoDrawRotatedText(text, x, y, angle);
  }
  // The target is the destination of the copy; `source` is handed on as it came.
  bool DoBlit(wxCoord xdest, wxCoord ydest, wxCoord width, wxCoord height, wxDC* source,
              wxCoord xsrc, wxCoord ysrc, wxRasterOperationMode rop, bool mask, wxCoord xmask,
              wxCoord ymask) override {
    return target_.DoBlit(xdest, ydest, width, height, source, xsrc, ysrc, rop, mask, xmask,
                          ymask);
  }
  void DoDrawLines(int n, const wxPoint points[], wxCoord xoffset, wxCoord yoffset) override {
    target_.DoDrawLines(n, points, xoffset, yoffset);
  }
  void DoDrawPolygon(int n, const wxPoint points[], wxCoord xoffset, wxCoord yoffset,
                     wxPolygonFillMode fill) override {
    target_.DoDrawPolygon(n, points, xoffset, yoffset, fill);
  }

 private:
  struct Texts {
    wxFont font;  // keeps the key's data alive
    // Matching is exact and case-sensitive, so "KB" and "kb" are two entries.
    std::unordered_map<wxString, Extent, wxStringHash, wxStringEqual> extents;
  };

  wxDCImpl& target_;
  // Mutable because measuring is a const operation in wxDCImpl yet adds entries. There is no lock,
  // so even const measuring calls must not overlap between threads.
  mutable std::map<const wxObjectRefData*, Texts> fonts_;
};

}  // namespace

// wxDC owns the implementation and deletes it, and the cache with it. `this` is passed before its
// wxDC part is constructed, so the implementation's constructor may store the pointer but must not
// call through it.
MeasuringDC::MeasuringDC(wxDC& target) : wxDC(new MeasuringDCImpl(this, target)) {}

}  // namespace pages
