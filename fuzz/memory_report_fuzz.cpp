// libFuzzer entry of the memory report checks (fuzz/memory_report_checks.h).

#include <cstdio>
#include <cstdlib>

#include "fuzz/memory_report_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string broken = fuzzing::check_memory_report(fuzzing::as_text(data, size));
  if (!broken.empty()) {
    std::fprintf(stderr, "broken: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
