// A stand-in for MSYS2's bash.exe, for the Windows build tests: put into msys64\usr\bin, it is
// what the build page starts as `bash`. It records how it was started into bash-record.txt beside
// itself (UTF-8: the raw command line, each argument as the C runtime splits it, and PATH), then
// prints what a build might: plain and indented lines, Chinese text, a line that is not valid
// UTF-8, a line on standard error and a last line without a line end. It ends with status 2, as a
// failed build does.

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(size > 0 ? std::size_t(size) : 1, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.pop_back();
  return out;
}

std::wstring own_folder() {
  std::wstring file(32768, L'\0');
  file.resize(GetModuleFileNameW(nullptr, file.data(), DWORD(file.size())));
  return file.substr(0, file.find_last_of(L"\\/"));
}

}  // namespace

int main() {
  std::ofstream record(std::filesystem::path(own_folder()) / "bash-record.txt", std::ios::binary);
  record << "command line: " << utf8(GetCommandLineW()) << "\n";
  int count = 0;
  if (wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) record << "argument: " << utf8(arguments[i]) << "\n";
    LocalFree(arguments);
  }
  std::wstring path(32768, L'\0');
  path.resize(GetEnvironmentVariableW(L"PATH", path.data(), DWORD(path.size())));
  record << "PATH: " << utf8(path.c_str()) << "\n";
  record.close();

  // The bytes exactly as written here: no CR added in front of LF.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::fputs("make: Entering the stand-in build\n", stdout);
  std::fputs("   indented\t\r\n", stdout);
  std::fputs("\xE7\xBC\x96\xE8\xAF\x91 main.c\n", stdout);  // "编译 main.c"
  std::fputs("caf\xE9 au lait\n", stdout);                  // Latin-1, not UTF-8
  std::fflush(stdout);
  std::fputs("warning: on standard error\n", stderr);
  std::fflush(stderr);
  std::fputs("last line without line end", stdout);
  return 2;
}
