#pragma once
// A device context that answers text measurements from memory: it passes every call on to another
// DC and remembers, per font, the extent of each text that it measured. The HTML parser measures
// every word of a page with its DC, and a report repeats the same few words (sizes, archive names)
// thousands of times; on GTK each measurement is a Pango layout of its own.
//
// The extent of a text in a font is a function of the two and of the target DC's scale and
// resolution, which do not change while it is used: what this DC answers is what the target would
// answer. Meant for measuring (a parse); it draws through the target as well, uncached.
//
// GUI thread only, like the DC it serves. The target must outlive this DC.

#include <wx/dc.h>

namespace pages {

class MeasuringDC : public wxDC {
 public:
  explicit MeasuringDC(wxDC& target);
};

}  // namespace pages
