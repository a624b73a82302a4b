#include "mapfile/reader/pattern.h"

#include <pcre2.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "mapfile/reader/map_text.h"

namespace mapfile {

struct Pattern::Compiled {
  pcre2_code* code = nullptr;
  std::size_t groups = 0;  // capture groups plus the whole match
};

namespace {

// Generous limits: a valid map of hundreds of megabytes never reaches them, while a hostile input
// ends the job with a failure instead of running for hours.
constexpr uint32_t match_limit = 4'000'000'000u;
constexpr std::size_t jit_stack_max = 16u << 20;

std::string pcre2_message(int code) {
  PCRE2_UCHAR buffer[256];
  if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0) return "error " + std::to_string(code);
  return reinterpret_cast<const char*>(buffer);
}

// Matching state of one scan: match data, a match context with its limits, and a JIT stack.
class Matcher {
 public:
  explicit Matcher(const pcre2_code* code)
      : code_(code),
        data_(pcre2_match_data_create_from_pattern(code, nullptr)),
        context_(pcre2_match_context_create(nullptr)),
        stack_(pcre2_jit_stack_create(32 * 1024, jit_stack_max, nullptr)) {
    pcre2_set_match_limit(context_, match_limit);
    if (stack_) pcre2_jit_stack_assign(context_, nullptr, stack_);
  }
  ~Matcher() {
    pcre2_jit_stack_free(stack_);
    pcre2_match_context_free(context_);
    pcre2_match_data_free(data_);
  }
  Matcher(const Matcher&) = delete;
  Matcher& operator=(const Matcher&) = delete;

  // PCRE2's result of a match attempt from `offset`: the group count on a match,
  // PCRE2_ERROR_NOMATCH, or another negative error code.
  int run(std::string_view subject, std::size_t offset) {
    // The subject is checked once for the whole scan: checking it on every call, as PCRE2 would by
    // default, makes a scan quadratic.
    return pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), offset,
                       PCRE2_NO_UTF_CHECK, data_, context_);
  }

  const PCRE2_SIZE* ovector() const { return pcre2_get_ovector_pointer(data_); }

 private:
  const pcre2_code* code_;
  pcre2_match_data* data_;
  pcre2_match_context* context_;
  pcre2_jit_stack* stack_;
};

}  // namespace

std::size_t ascii_prefix_length(std::string_view text) {
  constexpr std::uint64_t high = 0x8080808080808080ull;
  const char* p = text.data();
  std::size_t i = 0;
  for (std::uint64_t w[4]; i + 32 <= text.size(); i += 32) {
    std::memcpy(w, p + i, 32);
    if ((w[0] | w[1] | w[2] | w[3]) & high) break;
  }
  while (i < text.size() && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  return i;
}

void Match::set(std::string_view subject, std::size_t start, std::size_t end,
                std::initializer_list<std::string_view> groups) {
  start_ = start;
  end_ = end;
  groups_.resize(groups.size() + 1);
  groups_[0] = subject.substr(start, end - start);
  std::copy(groups.begin(), groups.end(), groups_.begin() + 1);
}

Pattern::Pattern(std::string_view expression, QuickMatcher quick)
    : compiled_(std::make_unique<Compiled>()), quick_(quick) {
  int error = 0;
  PCRE2_SIZE error_offset = 0;
  pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
  pcre2_set_newline(context, PCRE2_NEWLINE_LF);
  compiled_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()),
                                  expression.size(), PCRE2_UTF | PCRE2_UCP, &error, &error_offset,
                                  context);
  pcre2_compile_context_free(context);
  if (!compiled_->code) {
    std::fprintf(stderr, "pattern %.*s does not compile at %zu: %s\n",
                 static_cast<int>(expression.size()), expression.data(),
                 static_cast<std::size_t>(error_offset), pcre2_message(error).c_str());
    std::abort();
  }
  // Without JIT (a platform that lacks it) the interpreter gives the same matches, only slower.
  pcre2_jit_compile(compiled_->code, PCRE2_JIT_COMPLETE);
  uint32_t captures = 0;
  pcre2_pattern_info(compiled_->code, PCRE2_INFO_CAPTURECOUNT, &captures);
  compiled_->groups = captures + 1;
}

Pattern::~Pattern() { pcre2_code_free(compiled_->code); }

Status Pattern::scan(std::string_view subject,
                     const std::function<bool(const Match&)>& on_match) const {
  // ASCII is UTF-8: only a text with other bytes needs the full check, from its first such byte.
  if (const std::size_t ascii = ascii_prefix_length(subject); ascii < subject.size())
    if (std::size_t bad = find_invalid_utf8(subject.substr(ascii)); bad != std::string_view::npos)
      return Failure{"the text is not UTF-8 (invalid byte at offset " +
                     std::to_string(ascii + bad) + ")"};
  std::optional<Matcher> matcher;  // made when the general matcher is first needed
  Match match;
  std::size_t offset = 0;
  while (offset <= subject.size()) {
    std::size_t from = offset;
    if (quick_) {
      QuickScan quick = quick_(subject, offset, match);
      if (quick.outcome == QuickScan::none) break;
      if (quick.outcome == QuickScan::found) {
        if (!on_match(match)) break;
        offset = match.end_ > match.start_ ? match.end_ : match.end_ + 1;
        continue;
      }
      from = quick.unsure_at;  // no match starts before it
    }
    if (!matcher) matcher.emplace(compiled_->code);
    int rc = matcher->run(subject, from);
    if (rc == PCRE2_ERROR_NOMATCH) break;
    if (rc < 0) return Failure{"the map text is too complex to match (" + pcre2_message(rc) + ")"};
    const PCRE2_SIZE* ov = matcher->ovector();
    match.start_ = ov[0];
    match.end_ = ov[1];
    // Groups that took no part in the match, also those after the last one set, are PCRE2_UNSET.
    match.groups_.resize(compiled_->groups);
    for (std::size_t i = 0; i < compiled_->groups; ++i)
      match.groups_[i] = ov[2 * i] == PCRE2_UNSET ? std::string_view()
                                                  : subject.substr(ov[2 * i], ov[2 * i + 1] - ov[2 * i]);
    if (!on_match(match)) break;
    // No line pattern matches empty text; step over an empty match all the same so a scan ends.
    offset = match.end_ > match.start_ ? match.end_ : match.end_ + 1;
  }
  return ok_status();
}

Status Pattern::for_each_match(std::string_view subject,
                               const std::function<void(const Match&)>& on_match) const {
  return scan(subject, [&](const Match& m) {
    on_match(m);
    return true;
  });
}

Result<std::optional<Match>> Pattern::first_match(std::string_view subject) const {
  std::optional<Match> found;
  Status status = scan(subject, [&](const Match& m) {
    found = m;
    return false;
  });
  if (!status) return status.failure();
  return found;
}

}  // namespace mapfile
