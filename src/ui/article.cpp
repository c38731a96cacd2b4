#include "ui/article.h"

namespace ferrowick::ui {

int HttpStatusOf(const text::Text& outcome) {
  const auto digit = [&](std::size_t i) {
    return i < outcome.size() && outcome[i] >= '0' && outcome[i] <= '9';
  };
  if (!digit(0) || !digit(1) || !digit(2) || digit(3)) return 0;
  const int code = (outcome[0] - '0') * 100 + (outcome[1] - '0') * 10 + (outcome[2] - '0');
  return code >= 100 && code <= 599 ? code : 0;
}

bool IsBlankText(const text::Text& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (c == '\xA1' && i + 1 < text.size() && text[i + 1] == '\xA1') {
      ++i;  // the full-width space
      continue;
    }
    return false;
  }
  return true;
}

FetchOutcome FetchOutcomeOf(const text::Text& failure, int http_status) {
  if (!failure.empty()) return FetchOutcome::kDownloadFailed;
  return http_status >= 400 ? FetchOutcome::kPageError : FetchOutcome::kFetched;
}

}  // namespace ferrowick::ui
