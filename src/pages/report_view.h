#pragma once
// The report view of a memory map page: a wxHtmlWindow that stays responsive while it takes in a
// big page, and shows the first rows of a long table at once. What it shows in the end is exactly
// what a plain wxHtmlWindow shows for the same page.
//
// A report of a large map has thousands of rows, which the HTML parser takes a second or more to
// build. So the view
// - shows the page's first screenful first (first_screenful()): the page cut after its first
//   `first_screenful_rows` table rows, parsed at once;
// - parses the whole page meanwhile with a parser of its own, letting the event loop run every
//   `slice`, so the window repaints, scrolls and takes clicks; then puts the whole page in place of
//   the first screenful, at the same scroll position;
// - measures each distinct word once per page (MeasuringDC) instead of once per occurrence.
// A page without more rows than that is parsed as a plain wxHtmlWindow does, in slices as well.
//
// GUI thread only. While a page is being parsed, the event loop may call SetPage again (a job
// posts its next page): the newer page replaces the one in progress, whose parse stops at once.
// The view must not be destroyed while it parses (nothing in the tool destroys a page early). The
// view keeps wxHtml's standard fonts (SetFonts reaches only one of its two parsers).

#include <wx/html/htmlwin.h>

#include <chrono>
#include <cstddef>
#include <optional>

namespace pages {

// The page with only its first `rows` table rows: the text up to the end of the `rows`-th "</tr>",
// then the page again from the end of the table those rows belong to ("</tbody>" or "</table>").
// No value when the page has no more rows than that, or when the rows left out are not plain rows
// of that one table (another table begins among them).
std::optional<wxString> first_screenful(const wxString& page, std::size_t rows);

class ReportView : public wxHtmlWindow {
 public:
  ReportView(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);
  ~ReportView() override;

  bool SetPage(const wxString& source) override;

  // How long the GUI thread may parse before it lets the event loop run.
  std::chrono::milliseconds slice{25};
  // The rows shown before the whole page: a screenful of a maximised window, with room to scroll.
  std::size_t first_screenful_rows = 100;

 private:
  class Parser;

  void show(const wxString& page);
  // Shows `cells`, the whole page that `parser_` has just parsed, in place of its first screenful;
  // the view's parser and `parser_` change places, so the view's parser holds the page shown.
  void install(wxHtmlContainerCell* cells);
  // Lets the event loop handle what is pending, where a newer page may come (next_page_).
  void let_events_in();

  Parser* view_parser() const;

  Parser* parser_;                   // parses whole pages behind a first screenful
  wxHtmlParser* parsing_ = nullptr;  // the parser at work, while SetPage runs
  std::optional<wxString> next_page_;  // posted while parsing; shown once the parse returns
};

}  // namespace pages
