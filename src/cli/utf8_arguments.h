#pragma once
// The command line as UTF-8, the tool's text encoding on every platform. On Windows main()'s argv
// is in the ANSI code page, which turns Chinese and many accented file names into question marks:
// the arguments are taken from the wide command line instead, and a console shows UTF-8 output.

#include <string>
#include <vector>

namespace cli {

class Utf8Arguments {
 public:
  // Elsewhere the arguments are taken as they are: they already are the bytes of the file names.
  Utf8Arguments(int argc, char** argv);
  Utf8Arguments(const Utf8Arguments&) = delete;
  Utf8Arguments& operator=(const Utf8Arguments&) = delete;

  int argc() const { return static_cast<int>(texts_.size()); }
  // A null-terminated array like main()'s, valid as long as this object.
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

}  // namespace cli
