#include "scrape/list_pages.h"

#include <string>

#include "scrape/fetch.h"
#include "scrape/field_number.h"
#include "text/slicing.h"

namespace ferrowick::scrape {

namespace {
using text::Text;
}  // namespace

Text NumberedPageAddress(std::string_view target, int n) {
  return text::LeftOf(target, ".html") + "-" + std::to_string(n) + ".html";
}

Text FirstListPageAddress(ui::Window& window) {
  const Text target = window.FieldText(ui::kFieldTarget);
  if (FieldNumber(window.FieldText(ui::kFieldPageCount)) < 2) return target;
  return NumberedPageAddress(target, 1);
}

Text CollectListPages(ui::Window& window, std::stop_token stop) {
  const int page_count = FieldNumber(window.FieldText(ui::kFieldPageCount));
  const Text target = window.FieldText(ui::kFieldTarget);
  if (page_count < 2) return FetchPage(target, stop);
  Text pages;
  // wide: no overflow at INT_MAX
  for (long long n = 1; n <= page_count && !stop.stop_requested(); ++n) {
    pages += FetchPage(NumberedPageAddress(target, static_cast<int>(n)), stop);
  }
  return pages;
}

}  // namespace ferrowick::scrape
