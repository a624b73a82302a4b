/*
 * Turns each console write into two calls posted to the GUI thread, one for the grey style and one
 * for the text. Both share the Log, whose pointer is cleared when the control is destroyed.
 */
#include "build/redirect_text.h"

#include <wx/colour.h>

#include <string>

#include "gui/gui_thread.h"
#include "build/output_text.h"

namespace build {

RedirectText::RedirectText(wxTextCtrl* control) : out(std::make_shared<Log>(Log{control})) {
  gui::assert_gui_thread();
  control->Bind(wxEVT_DESTROY, [log = out](wxWindowDestroyEvent& event) {
    // Destroy events also travel up from child windows, so the sender is compared before the
    // pointer is cleared.
    if (event.GetEventObject() == log->control) log->control = nullptr;
    event.Skip();
  });
}

void RedirectText::write(std::string_view text) {
  gui::post_to_gui_thread([log = out] {
    if (log->control) log->control->SetDefaultStyle(wxTextAttr(wxColour("grey")));
  });
  gui::post_to_gui_thread([log = out, text = std::string(text)] {
    if (log->control) log->control->AppendText(wxString::FromUTF8(replace_invalid_utf8(text)));
  });
}

}  // namespace build
