#include "pages/posted_report_page.h"

#include <functional>

#include "gui/gui_thread.h"
#include "mapfile/report/page_templates.h"
#include "pages/memory_map_page.h"

namespace pages {
namespace {

class PostedReportPage final : public mapfile::ReportPage {
 public:
  PostedReportPage(std::shared_ptr<PageLink> link, std::string file_name)
      : link_(std::move(link)), file_name_(std::move(file_name)) {}

  void show_html(std::string page) override {
    post([page = std::move(page)](PageMap& p) { p.html->SetPage(wxString::FromUTF8(page)); });
  }
  void set_sort_keys(std::vector<std::string> keys) override {
    post([keys = std::move(keys)](PageMap& p) {
      wxArrayString items;
      for (const auto& key : keys) items.Add(wxString::FromUTF8(key));
      p.choice_sort->Set(items);  // SetItems: replaces the entries, none selected
    });
  }
  void select_sort_key(std::string key) override {
    post([key = std::move(key)](PageMap& p) {
      p.choice_sort->SetStringSelection(wxString::FromUTF8(key));
    });
  }
  void select_first_sort_key() override {
    post([](PageMap& p) {
      if (p.choice_sort->GetCount() > 0) p.choice_sort->SetSelection(0);
    });
  }
  void show_failure(std::string reason) override {
    // The page is built here, on the job's thread, like every page the job shows.
    post([page = mapfile::failure_page(file_name_, reason)](PageMap& p) {
      p.html->SetPage(wxString::FromUTF8(page));
    });
  }

 private:
  // The one way in which a job reaches a page. Any thread may post; the call runs on the GUI
  // thread, after the calls posted before it, and only while the page exists.
  void post(std::function<void(PageMap&)> call) {
    gui::post_to_gui_thread([link = link_, call = std::move(call)] {
      gui::assert_gui_thread();
      if (link->page) call(*link->page);
    });
  }

  std::shared_ptr<PageLink> link_;
  std::string file_name_;  // of the job's map file, for the failure page
};

}  // namespace

std::shared_ptr<mapfile::ReportPage> posted_report_page(std::shared_ptr<PageLink> link,
                                                       std::string file_name) {
  return std::make_shared<PostedReportPage>(std::move(link), std::move(file_name));
}

}  // namespace pages
