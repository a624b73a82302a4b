// libFuzzer entry of the map reader checks (fuzz/map_reader_checks.h), with a watch on time. The
// input is checked again with one run of a repeated ASCII character made 64 K characters long, so
// that the long blank runs and long words on which a line pattern could go superlinear are reached
// from short inputs; the run is picked by the input's hash, so that each run of an input gets its
// turn as the fuzzer mutates it. That longer input must be read within a second per megabyte, plus
// a second of grace for a loaded machine.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "fuzz/map_reader_checks.h"

namespace {

std::string stretched(std::string_view text) {
  if (text.empty()) return {};
  const std::size_t at = std::hash<std::string_view>{}(text) % text.size();
  if (static_cast<unsigned char>(text[at]) >= 0x80) return std::string(text);
  std::size_t begin = at, end = at + 1;
  while (begin > 0 && text[begin - 1] == text[at]) --begin;
  while (end < text.size() && text[end] == text[at]) ++end;
  std::string out(text.substr(0, begin));
  out.append(std::max<std::size_t>(end - begin, 65536), text[at]);
  out += text.substr(end);
  return out;
}

void require(const std::string& broken, std::string_view what) {
  if (broken.empty()) return;
  std::fprintf(stderr, "broken (%.*s): %s\n", static_cast<int>(what.size()), what.data(),
               broken.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string_view input = fuzzing::as_text(data, size);
  require(fuzzing::check_map_reader(input), "input");

  const std::string longer = stretched(input);
  const auto start = std::chrono::steady_clock::now();
  require(fuzzing::check_map_reader(longer), "stretched input");
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double allowed = 1.0 + static_cast<double>(longer.size()) / 1e6;
  if (seconds > allowed) {
    std::fprintf(stderr, "slow: %.2f s for %zu bytes stretched from %zu\n", seconds, longer.size(),
                 size);
    std::abort();
  }
  return 0;
}
