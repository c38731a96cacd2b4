// A fetched article's record as the scrape hands it to the history's
// recorder, numbered n: address http://a/n, ID n, title "title n".
#pragma once

#include <string>

#include "scrape/article_history.h"

namespace ferrowick::history {

inline scrape::FetchRecord Record(int n, const std::string& content) {
  return {.row_id = std::to_string(n),
          .url = "http://a/" + std::to_string(n),
          .outcome = "200 OK",
          .has_body = true,
          .title = "title " + std::to_string(n),
          .content = content};
}

}  // namespace ferrowick::history
