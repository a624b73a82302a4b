#pragma once
// A search box with a history of recent searches in its drop-down menu.
//
// Only Enter starts a search: the text goes to the search callback, whose answer decides whether
// the text joins the history (at most maxSearches texts, oldest first; a text already there is added
// again). Once a search has been recorded the drop-down menu shows "Recent Searches" and the texts;
// choosing one searches for it again without changing the history. The field is emptied after every
// Enter.
//
// GUI thread only.

#include <wx/menu.h>
#include <wx/srchctrl.h>

#include <functional>
#include <vector>

namespace pages {

class TestSearchCtrl : public wxSearchCtrl {
 public:
  // Takes the search text; returns true to record the search in the history.
  using SearchCallback = std::function<bool(const wxString& text)>;

  static constexpr int maxSearches = 5;

  TestSearchCtrl(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& value = wxString(),
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = 0, SearchCallback doSearch = {});

  const std::vector<wxString>& history() const { return searches; }

  // Enter: searches for the field's text, records it when the callback asks for it, then empties
  // the field.
  void OnTextEntered(wxCommandEvent& event);
  // A history item of the drop-down menu, with the command id k (1 to maxSearches): searches for
  // the k-th text again.
  void OnMenuItem(wxCommandEvent& event);
  // A new menu: the disabled "Recent Searches", then the history texts under the ids 1, 2, ...
  wxMenu* MakeMenu() const;

 private:
  bool run_search(const wxString& text) const { return doSearch ? doSearch(text) : false; }

  std::vector<wxString> searches;  // oldest first
  SearchCallback doSearch;
};

}  // namespace pages
