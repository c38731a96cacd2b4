#include "ui/results_store.h"

#include <string>
#include <utility>
#include <vector>

namespace ferrowick::ui {
namespace {

// The kept fields, after the shown columns.
constexpr int kSourceField = 4;
constexpr int kHttpStatusField = 5;
constexpr int kOutcomeField = 6;
constexpr int kKeptFields = 3;

}  // namespace

ResultsStore::ResultsStore() : TableStore(kStatusColumn + 1, kKeptFields) {}

void ResultsStore::Fill(int row, const Article& article) {
  std::vector<text::Text> fields(kOutcomeField + 1);
  fields[kIdColumn] = article.row;
  fields[kTitleColumn] = article.title;
  fields[kContentColumn] = article.content;
  fields[kStatusColumn] = article.post_status;
  fields[kSourceField] = article.source_url;
  fields[kHttpStatusField] = article.http_status ? std::to_string(article.http_status) : "";
  fields[kOutcomeField] = article.outcome;
  SetFields(row, std::move(fields));
}

std::optional<Article> ResultsStore::At(int row) const {
  std::vector<text::Text> fields = Fields(row);
  if (fields.size() <= kOutcomeField) return std::nullopt;
  const text::Text& status = fields[kHttpStatusField];
  return Article{.row = std::move(fields[kIdColumn]),
                 .source_url = std::move(fields[kSourceField]),
                 .http_status = status.empty() ? 0 : std::stoi(status),
                 .outcome = std::move(fields[kOutcomeField]),
                 .title = std::move(fields[kTitleColumn]),
                 .content = std::move(fields[kContentColumn]),
                 .post_status = std::move(fields[kStatusColumn])};
}

void ResultsStore::SetPostStatus(int row, text::Text status) {
  SetCell(row, kStatusColumn, std::move(status));
}

}  // namespace ferrowick::ui
