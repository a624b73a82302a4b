#include "pages/test_search_ctrl.h"

namespace pages {

TestSearchCtrl::TestSearchCtrl(wxWindow* parent, wxWindowID id, const wxString& value,
                               const wxPoint& pos, const wxSize& size, long style,
                               SearchCallback doSearch)
    : wxSearchCtrl(parent, id, value, pos, size, style | wxTE_PROCESS_ENTER),
      doSearch(std::move(doSearch)) {
  // Bound on the control itself: dynamic handlers run before the control's own table, which would
  // turn Enter into a search-button event.
  Bind(wxEVT_TEXT_ENTER, &TestSearchCtrl::OnTextEntered, this);
  Bind(wxEVT_MENU, &TestSearchCtrl::OnMenuItem, this, 1, maxSearches);
}

void TestSearchCtrl::OnTextEntered(wxCommandEvent&) {
  const wxString text = GetValue();
  if (run_search(text)) {
    searches.push_back(text);
    if (searches.size() > static_cast<std::size_t>(maxSearches)) searches.erase(searches.begin());
    SetMenu(MakeMenu());  // the control owns the new menu and deletes the old one
  }
  SetValue(wxString());
}

void TestSearchCtrl::OnMenuItem(wxCommandEvent& event) {
  const int k = event.GetId();
  if (k >= 1 && static_cast<std::size_t>(k) <= searches.size()) (void)run_search(searches[k - 1]);
}

wxMenu* TestSearchCtrl::MakeMenu() const {
  auto* menu = new wxMenu;
  menu->Append(wxID_ANY, "Recent Searches")->Enable(false);
  for (std::size_t i = 0; i < searches.size(); ++i)
    menu->Append(static_cast<int>(i + 1), searches[i]);
  return menu;
}

}  // namespace pages
