// The Results store: one article record a row, its four shown fields the
// cells a view reads, the others kept beside them.
#include "ui/results_store.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace ferrowick::ui {
namespace {

using text::Text;

TEST(ResultsStore, ARecordIsFilledAndReadAsOneAndShowsFourCells) {
  ResultsStore store;
  EXPECT_EQ(store.ColumnCount(), 4);
  EXPECT_FALSE(store.At(0));
  ASSERT_EQ(store.AppendRow(), 0);
  ASSERT_EQ(store.AppendRow(), 1);
  const Article article{.row = "7",
                        .source_url = "http://127.0.0.1:8/news/article-7.html",
                        .http_status = 404,
                        .outcome = "404 Not Found",
                        .title = "title",
                        .content = "content\r\nline 2"};
  store.Fill(1, article);
  store.Fill(2, article);  // no such row: nothing changes
  EXPECT_EQ(store.RowCount(), 2);
  const std::optional<Article> read = store.At(1);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->row, article.row);
  EXPECT_EQ(read->source_url, article.source_url);
  EXPECT_EQ(read->http_status, 404);
  EXPECT_EQ(read->outcome, article.outcome);
  EXPECT_EQ(read->title, article.title);
  EXPECT_EQ(read->content, article.content);
  EXPECT_EQ(read->post_status, "");
  // The view's cells and rows are the four shown fields only.
  EXPECT_EQ(store.Rows(), (std::vector<std::vector<Text>>{
                              {"", "", "", ""}, {"7", "title", "content\r\nline 2", ""}}));
  EXPECT_EQ(store.Cell(1, 4), "");

  store.SetPostStatus(1, "posted");
  EXPECT_EQ(store.At(1)->post_status, "posted");
  EXPECT_EQ(store.Cell(1, ResultsStore::kStatusColumn), "posted");
  EXPECT_EQ(store.At(1)->source_url, article.source_url);

  // A row whose cells were set one by one has no source address.
  store.SetCell(0, ResultsStore::kTitleColumn, "typed in");
  EXPECT_EQ(store.At(0)->title, "typed in");
  EXPECT_EQ(store.At(0)->source_url, "");
  EXPECT_EQ(store.At(0)->http_status, 0);

  // Clearing drops the records with their cells.
  store.Clear();
  EXPECT_FALSE(store.At(1));
  ASSERT_EQ(store.AppendRow(), 0);
  EXPECT_EQ(store.At(0)->source_url, "");
}

TEST(ResultsStore, FillingARecordIsOneChangeOfItsRow) {
  ResultsStore store;
  store.AppendRow();
  store.AppendRow();
  store.TakeChanges();
  store.Fill(1, {.row = "2", .title = "t"});
  const TableStore::Changes changes = store.TakeChanges();
  EXPECT_EQ(changes.first_changed, 1);
  EXPECT_EQ(changes.last_changed, 1);
  EXPECT_EQ(changes.rows, 2);
}

TEST(HttpStatusOf, TheCodeAtTheStartOfAnOutcome) {
  struct Case {
    Text outcome;
    int want;
  };
  for (const Case& c : std::initializer_list<Case>{{"200 OK", 200},
                                                   {"404 Not Found", 404},
                                                   {"599", 599},
                                                   {"", 0},
                                                   {"99 x", 0},
                                                   {"600 x", 0},
                                                   {"12002 timed out", 0},
                                                   {"OK 200", 0}}) {
    EXPECT_EQ(HttpStatusOf(c.outcome), c.want) << c.outcome;
  }
}

}  // namespace
}  // namespace ferrowick::ui
