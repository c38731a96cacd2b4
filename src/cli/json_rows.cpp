#include "cli/json_rows.h"

#include <nlohmann/json.hpp>

#include "scrape/field_number.h"
#include "text/codecs.h"

namespace ferrowick::cli {

std::string JsonRow(int id, const text::Text& url, const text::Text& title,
                    const text::Text& content) {
  nlohmann::ordered_json row;
  row["id"] = id;
  row["url"] = text::TextToUtf8(url);
  row["title"] = text::TextToUtf8(title);
  row["content"] = text::TextToUtf8(content);
  return row.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool WriteJsonRows(ui::Window& window, std::FILE* out) {
  using ui::Table;
  const int rows = window.RowCount(Table::kResults);
  for (int row = 0; row < rows; ++row) {
    const text::Text id_cell = window.Cell(Table::kResults, row, 0);
    if (id_cell.empty()) continue;
    const int id = scrape::FieldNumber(id_cell);
    std::string line = JsonRow(id, window.Cell(Table::kLinks, id - 1, 1),
                               window.Cell(Table::kResults, row, 1),
                               window.Cell(Table::kResults, row, 2));
    line += '\n';
    if (std::fwrite(line.data(), 1, line.size(), out) != line.size()) return false;
  }
  return std::fflush(out) == 0 && !std::ferror(out);
}

}  // namespace ferrowick::cli
