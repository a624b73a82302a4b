// libFuzzer entry of the map reader checks (fuzz/map_reader_checks.h), with a watch on time: the
// input is checked again with every run of one repeated ASCII character made 64 times longer, so
// that the long blank runs and long words on which a line pattern could go superlinear are reached
// from short inputs, and that stretched input must be read within a second per megabyte (plus a
// second of grace for a loaded machine).

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "fuzz/map_reader_checks.h"

namespace {

std::string stretched(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t run = 1;
    while (i + run < text.size() && text[i + run] == text[i]) ++run;
    const bool ascii = static_cast<unsigned char>(text[i]) < 0x80;
    out.append(run > 1 && ascii ? run * 64 : run, text[i]);
    i += run;
  }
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
