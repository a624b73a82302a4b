#pragma once
// The report view of a memory map page: a wxHtmlWindow that stays responsive while it takes in a
// big page. Parsing the report of a large map (thousands of object files) takes the HTML parser
// about half a second; this view lets the event loop run every few dozen milliseconds during the
// parse, so the window repaints, resizes and takes clicks meanwhile. What it shows is exactly what
// a plain wxHtmlWindow shows for the same page.
//
// GUI thread only. While a page is being parsed, the event loop may call SetPage again (a job
// posts its next page): the newer page replaces the one in progress, whose parse stops at once.
// The view must not be destroyed while it parses (nothing in the tool destroys a page early).

#include <wx/html/htmlwin.h>

#include <chrono>
#include <optional>

namespace pages {

class ReportView : public wxHtmlWindow {
 public:
  ReportView(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

  bool SetPage(const wxString& source) override;

  // How long the GUI thread may parse before it lets the event loop run.
  std::chrono::milliseconds slice{25};

 private:
  class Parser;

  bool parsing_ = false;
  std::optional<wxString> next_page_;  // posted while parsing; shown once the parse returns
};

}  // namespace pages
