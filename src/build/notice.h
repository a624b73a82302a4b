#pragma once
// Notices: information dialogs that any thread may request and the GUI thread shows.

#include <wx/string.h>

#include <functional>
#include <string>

namespace build {

// What a build job may show on its page besides console messages: a notice. The page implements
// it; tests record it.
class NoticeTarget {
 public:
  virtual ~NoticeTarget() = default;
  // Requests a notice with caption `type` and message `info` (UTF-8). Any thread; returns at once,
  // before the notice is shown.
  virtual void OnMessage(const std::string& type, const std::string& info) = 0;
};

// Shows a notice on the GUI thread.
using NoticePresenter = std::function<void(const wxString& caption, const wxString& message)>;

// The modal notice: a wxMessageDialog without parent, `message` with `caption`, one OK button and
// the information icon, centred on the screen; it returns when the user closes it. GUI thread.
void show_notice_dialog(const wxString& caption, const wxString& message);

// Shows a notice through the current presenter (show_notice_dialog unless replaced). GUI thread.
void present_notice(const wxString& caption, const wxString& message);

// Replaces the presenter and returns the previous one; tests use it to see notices without a
// person to close them. GUI thread.
NoticePresenter set_notice_presenter(NoticePresenter presenter);

}  // namespace build
