// libFuzzer entry of the member path checks (fuzz/member_path_checks.h).

#include <cstdio>
#include <cstdlib>

#include "fuzz/member_path_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string broken = fuzzing::check_member_path(fuzzing::as_text(data, size));
  if (!broken.empty()) {
    std::fprintf(stderr, "broken: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
