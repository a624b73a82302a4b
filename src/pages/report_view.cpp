#include "pages/report_view.h"

#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/html/winpars.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "pages/measuring_dc.h"

namespace pages {

std::optional<wxString> first_screenful(const wxString& page, std::size_t rows) {
  static const wxString row_end = "</tr>";
  std::size_t cut = 0;
  for (std::size_t row = 0; row < rows; ++row) {
    cut = page.find(row_end, cut);
    if (cut == wxString::npos) return std::nullopt;
    cut += row_end.length();
  }
  // The rows' table ends at the first closing tag of a table body or table after them.
  const std::size_t body_end = page.find("</tbody>", cut);
  const std::size_t table_end = std::min(body_end, page.find("</table>", cut));
  if (table_end == wxString::npos) return std::nullopt;
  const auto from = page.begin() + static_cast<std::ptrdiff_t>(cut);
  const auto to = page.begin() + static_cast<std::ptrdiff_t>(table_end);
  static const wxString row_start = "<tr", table_start = "<table";
  if (std::search(from, to, row_start.begin(), row_start.end()) == to) return std::nullopt;
  if (std::search(from, to, table_start.begin(), table_start.end()) != to) return std::nullopt;
  return page.substr(0, cut) + page.substr(table_end);
}

// The view's parsers. Each measures the words of a page through a MeasuringDC on the DC that it is
// given, and lets the event loop run between tags once a slice of parsing time has passed. Tags are
// the parser's natural steps: each table row is a handful of them.
class ReportView::Parser : public wxHtmlWinParser {
 public:
  explicit Parser(ReportView* view) : wxHtmlWinParser(view), view_(view) {}

  bool yields = true;        // false: the parse runs to its end without the event loop
  double pixel_scale = 1.0;  // the one the last parse was given

  void InitParser(const wxString& source) override {
    // The window hands over its DC, with a font scale of 1, just before it parses.
    pixel_scale = GetPixelScale();
    target_ = GetDC();
    if (target_) {
      measuring_ = std::make_unique<MeasuringDC>(*target_);
      SetDC(measuring_.get(), pixel_scale, 1.0);
    }
    wxHtmlWinParser::InitParser(source);
    slice_start_ = std::chrono::steady_clock::now();
  }

  void DoneParser() override {
    wxHtmlWinParser::DoneParser();
    if (measuring_) SetDC(target_, pixel_scale, 1.0);  // the window's DC again, as it left it
    measuring_.reset();
  }

 protected:
  void AddTag(const wxHtmlTag& tag) override {
    wxHtmlWinParser::AddTag(tag);
    if (!yields) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - slice_start_ < view_->slice) return;
    view_->let_events_in();
    slice_start_ = std::chrono::steady_clock::now();
  }

 private:
  ReportView* view_;
  std::chrono::steady_clock::time_point slice_start_;
  wxDC* target_ = nullptr;
  std::unique_ptr<MeasuringDC> measuring_;
};

ReportView::ReportView(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxHtmlWindow(parent, id, pos, size), parser_(new Parser(this)) {
  // The base class made its own parser (and parsed an empty page with it); ours replaces it.
  delete m_Parser;
  m_Parser = new Parser(this);
  m_Parser->SetFS(m_FS);
  parser_->SetFS(m_FS);
}

ReportView::~ReportView() { delete parser_; }

ReportView::Parser* ReportView::view_parser() const { return static_cast<Parser*>(m_Parser); }

bool ReportView::SetPage(const wxString& source) {
  if (parsing_) {
    // Called from the event loop while a page is parsed: that page is out of date. Stop its parse
    // (the parser returns at its next tag) and show this one instead.
    next_page_ = source;
    parsing_->StopParsing();
    return true;
  }
  wxString page = source;
  for (;;) {
    show(page);
    if (!next_page_) break;
    page = std::move(*next_page_);
    next_page_.reset();
  }
  return true;
}

void ReportView::show(const wxString& page) {
  const std::optional<wxString> first = first_screenful(page, first_screenful_rows);
  Parser* own = view_parser();
  if (!first) {
    parsing_ = own;
    wxHtmlWindow::SetPage(page);
    parsing_ = nullptr;
    return;
  }
  // A screenful parses in a moment: nothing else runs meanwhile, and it is painted before the
  // rest of the page is parsed.
  own->yields = false;
  wxHtmlWindow::SetPage(*first);
  own->yields = true;
  Update();

  // The whole page, as wxHtmlWindow::SetPage parses it, on a DC of this window. Its parse begins
  // and its layout ends with a long step each (the parser's tag tree of the whole page, the layout
  // of every cell): the event loop runs before either.
  parsing_ = parser_;
  let_events_in();
  wxHtmlContainerCell* cells = nullptr;
  if (!next_page_) {
    wxClientDC dc(this);
    dc.SetMapMode(wxMM_TEXT);
    parser_->SetDC(&dc, own->pixel_scale, 1.0);
    cells = static_cast<wxHtmlContainerCell*>(parser_->Parse(page));
    parser_->SetDC(nullptr);
    let_events_in();
  }
  parsing_ = nullptr;
  if (next_page_) {
    delete cells;  // a newer page came: this one is not shown
    return;
  }
  install(cells);
}

void ReportView::let_events_in() {
  // Only from the main loop: inside a yield already (a modal loop's, or a test's event pump) the
  // parse simply goes on to its end.
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  if (loop && !loop->IsYielding()) loop->Yield(true);
}

void ReportView::install(wxHtmlContainerCell* cells) {
  // What wxHtmlWindow::SetPage does once it has parsed. A text selection, or a drag that is
  // making one, refers to the cells that go.
  if (m_makingSelection) {
    m_makingSelection = false;
    if (HasCapture()) ReleaseMouse();
  }
  wxDELETE(m_selection);
  int x = 0, y = 0;
  GetViewStart(&x, &y);
  wxHtmlWinParser* shown = m_Parser;
  m_Parser = parser_;
  parser_ = static_cast<Parser*>(shown);
  delete m_Cell;
  m_Cell = cells;
  m_Cell->SetIndent(m_Borders, wxHTML_INDENT_ALL, wxHTML_UNITS_PIXELS);
  m_Cell->SetAlignHor(wxHTML_ALIGN_CENTER);
  CreateLayout();
  Scroll(x, y);  // where the user had scrolled the first screenful to
  Refresh();
}

}  // namespace pages
