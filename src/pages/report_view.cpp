#include "pages/report_view.h"

#include <wx/evtloop.h>
#include <wx/html/winpars.h>

namespace pages {

// The window's parser, which lets the event loop run between tags once a slice of parsing time
// has passed. Tags are the parser's natural steps: each table row is a handful of them.
class ReportView::Parser : public wxHtmlWinParser {
 public:
  explicit Parser(ReportView* view) : wxHtmlWinParser(view), view_(view) {}

  void InitParser(const wxString& source) override {
    wxHtmlWinParser::InitParser(source);
    slice_start_ = std::chrono::steady_clock::now();
  }

 protected:
  void AddTag(const wxHtmlTag& tag) override {
    wxHtmlWinParser::AddTag(tag);
    const auto now = std::chrono::steady_clock::now();
    if (now - slice_start_ < view_->slice) return;
    // Only from the main loop: inside a yield already (a modal loop's, or a test's event pump)
    // the parse simply runs to its end.
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop && !loop->IsYielding()) loop->Yield(true);
    slice_start_ = std::chrono::steady_clock::now();
  }

 private:
  ReportView* view_;
  std::chrono::steady_clock::time_point slice_start_;
};

ReportView::ReportView(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxHtmlWindow(parent, id, pos, size) {
  // The base class made its own parser (and parsed an empty page with it); ours replaces it.
  delete m_Parser;
  m_Parser = new Parser(this);
  m_Parser->SetFS(m_FS);
}

bool ReportView::SetPage(const wxString& source) {
  if (parsing_) {
    // Called from the event loop while a page is parsed: that page is out of date. Stop its parse
    // (the parser returns at its next tag) and show this one instead.
    next_page_ = source;
    m_Parser->StopParsing();
    return true;
  }
  parsing_ = true;
  wxString page = source;
  for (;;) {
    wxHtmlWindow::SetPage(page);
    if (!next_page_) break;
    page = std::move(*next_page_);
    next_page_.reset();
  }
  parsing_ = false;
  return true;
}

}  // namespace pages
