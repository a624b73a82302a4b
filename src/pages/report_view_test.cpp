// The report view's first screenful and its word measurements: what shows first is the first
// rows of the whole page, and what shows in the end is laid out exactly as a plain wxHtmlWindow
// lays it out.

#include "pages/report_view.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/html/htmlcell.h>
#include <wx/tokenzr.h>

#include <string>
#include <vector>

#include "gui_test_support.h"
#include "pages/report_page_test_support.h"
#include "mapfile/report/page_templates.h"
#include "pages/measuring_dc.h"

namespace pages {
namespace {

wxString ofile_page(std::size_t rows) {
  return wxString::FromUTF8(testing::big_ofile_page(rows));
}

std::vector<wxString> lines(const wxString& text) {
  std::vector<wxString> result;
  for (wxStringTokenizer t(text, "\n", wxTOKEN_RET_EMPTY_ALL); t.HasMoreTokens();)
    result.push_back(t.GetNextToken());
  return result;
}

class ReportViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "report view", wxDefaultPosition, wxSize(1200, 700));
    frame->Show();
  }
  void TearDown() override {
    frame->Destroy();
    gui_test::pump_pending();
  }
  // What a plain wxHtmlWindow shows for `page`, as text: one line per cell.
  wxString plain_text(const wxString& page) {
    auto* plain = new wxHtmlWindow(frame, wxID_ANY, wxDefaultPosition, wxSize(1100, 600));
    plain->SetPage(page);
    const wxString text = plain->ToText();
    plain->Destroy();
    return text;
  }

  wxFrame* frame = nullptr;
};

TEST_F(ReportViewTest, FirstScreenfulIsTheFirstRowsOfTheWholePageWithItsEnd) {
  const wxString page = ofile_page(300);
  const auto first = first_screenful(page, 40);
  ASSERT_TRUE(first);
  // As the HTML view reads them, one line per cell with text: the header row and the first 39
  // object files, then what follows the table in the whole page (here nothing: the total and limit
  // rows are among the rows left out).
  const std::vector<wxString> whole = lines(plain_text(page)), shown = lines(plain_text(*first));
  std::size_t same = 0;
  while (same < shown.size() && same < whole.size() && shown[same] == whole[same]) ++same;
  ASSERT_GT(same, 3u);
  ASSERT_LT(same, whole.size());
  EXPECT_EQ(whole[same - 3], "mod39.o");
  EXPECT_EQ(whole[same], "40");
  EXPECT_EQ(std::vector<wxString>(shown.begin() + same, shown.end()),
            std::vector<wxString>(whole.end() - (shown.size() - same), whole.end()));
  EXPECT_TRUE(first->StartsWith(page.substr(0, page.find("<tbody>"))));
  EXPECT_TRUE(first->EndsWith(page.substr(page.rfind("</tbody>"))));
}

TEST(FirstScreenful, OnlyForAPageWithMoreRowsOfOneTable) {
  const wxString rows = "<tr><td>1</td></tr><tr><td>2</td></tr><tr><td>3</td></tr>";
  // No more rows than asked: the page is its own first screenful.
  EXPECT_FALSE(first_screenful("<table><tbody>" + rows + "</tbody></table>", 3));
  EXPECT_FALSE(first_screenful("<table>" + rows + "</table>", 5));
  EXPECT_FALSE(first_screenful(wxString::FromUTF8(mapfile::notice_page("app.map")), 1));
  // Rows left out: the page goes on where their table ends, with or without a body element.
  EXPECT_EQ(first_screenful("<p><table><tbody>" + rows + "</tbody></table></p>", 2),
            "<p><table><tbody><tr><td>1</td></tr><tr><td>2</td></tr></tbody></table></p>");
  EXPECT_EQ(first_screenful("<table>" + rows + "</table><p>end</p>", 1),
            "<table><tr><td>1</td></tr></table><p>end</p>");
  // A table among the rows left out: the page cannot be cut there.
  EXPECT_FALSE(first_screenful(
      "<table><tr><td>1</td></tr><tr><td><table><tr><td>x</td></tr></table></td></tr></table>",
      1));
}

TEST_F(ReportViewTest, MeasuresEveryTextAsItsTargetDoesInEveryFont) {
  wxClientDC target(frame);
  MeasuringDC measuring(target);
  const std::vector<wxString> texts = {"0", "432", "libpart199.a", "mod199_00.o", "W", "",
                                       wxString::FromUTF8("符号"), "total"};
  for (int round = 0; round < 2; ++round) {  // the second round comes from memory
    for (int size : {9, 10, 14}) {
      for (wxFontWeight weight : {wxFONTWEIGHT_NORMAL, wxFONTWEIGHT_BOLD}) {
        // A font made for this turn and gone after it: another font may get its place in memory.
        const wxFont font(wxFontInfo(size).Weight(weight).Family(wxFONTFAMILY_SWISS));
        target.SetFont(font);
        measuring.SetFont(font);
        for (const wxString& text : texts) {
          wxCoord w1 = 0, h1 = 0, d1 = 0, l1 = 0, w2 = 0, h2 = 0, d2 = 0, l2 = 0;
          target.GetTextExtent(text, &w1, &h1, &d1, &l1);
          measuring.GetTextExtent(text, &w2, &h2, &d2, &l2);
          EXPECT_EQ(std::vector<wxCoord>({w2, h2, d2, l2}), std::vector<wxCoord>({w1, h1, d1, l1}))
              << text << " at " << size << " pt";
          // A font given with the call instead of set on the DC.
          const wxFont other(wxFontInfo(size + 2).Italic());
          target.GetTextExtent(text, &w1, &h1, &d1, &l1, &other);
          measuring.GetTextExtent(text, &w2, &h2, &d2, &l2, &other);
          EXPECT_EQ(std::vector<wxCoord>({w2, h2, d2, l2}), std::vector<wxCoord>({w1, h1, d1, l1}))
              << text << " in the font given";
        }
      }
    }
  }
}

// Every cell of the two trees in pre-order: its kind, place, size and, for a word, its text.
std::vector<std::string> cells_of(const wxHtmlCell* root) {
  std::vector<std::string> out;
  std::vector<const wxHtmlCell*> stack{root};
  while (!stack.empty()) {
    const wxHtmlCell* cell = stack.back();
    stack.pop_back();
    std::string line = wxString(cell->GetClassInfo()->GetClassName()).utf8_string() + " " +
                       std::to_string(cell->GetPosX()) + "," + std::to_string(cell->GetPosY()) +
                       " " + std::to_string(cell->GetWidth()) + "x" +
                       std::to_string(cell->GetHeight()) + " " + std::to_string(cell->GetDescent());
    if (auto* word = dynamic_cast<const wxHtmlWordCell*>(cell))
      line += " " + word->ConvertToText(nullptr).utf8_string();
    out.push_back(std::move(line));
    std::vector<const wxHtmlCell*> children;
    for (const wxHtmlCell* child = cell->GetFirstChild(); child; child = child->GetNext())
      children.push_back(child);
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
  return out;
}

TEST_F(ReportViewTest, ShowsTheFirstScreenfulWhileParsingAndThenEveryCellAsAPlainWindowDoes) {
  auto* view = new ReportView(frame, wxID_ANY, wxDefaultPosition, wxSize(1100, 600));
  view->slice = std::chrono::milliseconds(0);  // let the event loop run after every tag
  const wxString page = ofile_page(2000);

  // While the whole page is parsed, the view shows the first screenful, and the user scrolls it.
  bool seen = false;
  wxTheApp->CallAfter([&] {
    seen = view->GetInternalRepresentation() != nullptr &&
           *view->GetParser()->GetSource() == *first_screenful(page, view->first_screenful_rows);
    view->Scroll(0, 7);
  });
  view->SetPage(page);
  EXPECT_TRUE(seen);
  EXPECT_EQ(*view->GetParser()->GetSource(), page);
  int x = 0, y = 0;
  view->GetViewStart(&x, &y);
  EXPECT_EQ(y, 7);

  auto* plain = new wxHtmlWindow(frame, wxID_ANY, wxDefaultPosition, wxSize(1100, 600));
  plain->SetPage(page);
  EXPECT_EQ(cells_of(view->GetInternalRepresentation()),
            cells_of(plain->GetInternalRepresentation()));
}

}  // namespace
}  // namespace pages
