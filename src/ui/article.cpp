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

}  // namespace ferrowick::ui
