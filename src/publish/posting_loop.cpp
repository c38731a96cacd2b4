#include "publish/posting_loop.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "publish/admin_pages.h"
#include "publish/blog_client.h"
#include "text/codecs.h"
#include "ui/run_boundary.h"

namespace ferrowick::publish {
namespace {

using text::Text;

void SetStatus(ui::Window& window, int row, const Text& status) {
  window.SetPostStatus(row, status);
}

// The loop itself; RunClientPosting runs it inside its exception boundary.
void PostRows(PublishContext& context, ui::BlogKind kind, const Text& site) {
  ui::Window& window = *context.window;
  const std::unique_ptr<BlogClient> client = OpenBlogClient(kind, context, site);
  const int rows = window.RowCount(ui::Table::kResults);
  const std::unique_ptr<PostingHistory> history =
      context.open_history ? context.open_history(window) : nullptr;
  const bool skip_posted = history && context.rules.skip_posted;
  // 图片上传到博客: one image step for the whole run, so an image that two
  // rows share is fetched and uploaded once.
  std::optional<ImageStep> images;
  if (context.rules.upload_images) {
    if (ImageUploader* uploader = client->Images()) images.emplace(*uploader, window);
  }
  // The reason of the answer after which the blog takes no more posts.
  std::optional<Text> stopped;
  ui::RunObserver& events = window.Events();
  events.PostingStarted(rows);
  // Each row is reported once it is handled, whichever way.
  const auto report = [&](ui::PostResult result, const Text& title, int row, Text reason = {}) {
    events.PostDone({.result = result,
                     .title = title,
                     .reason = std::move(reason),
                     .done = rows - row,
                     .rows = rows});
  };
  for (int row = rows - 1; row >= 0; --row) {
    // The row's record as scraped: its source address is what the history
    // knows it by.
    ui::Article record = window.ArticleAt(row).value_or(ui::Article{});
    const Article article{.title = std::move(record.title),
                          .content = std::move(record.content),
                          .images = images ? &*images : nullptr};
    const PostedRow posted_row{site, article.title, article.content, std::move(record.source_url)};
    if (skip_posted && history->PostedBefore(posted_row)) {
      report(ui::PostResult::kSkipped, article.title, row);
      continue;
    }
    if (stopped) {
      // The blog will not take another post: the rest are not sent, and each
      // is reported as not posted.
      SetStatus(window, row, text::Message(kStatusFailed) + *stopped);
      report(ui::PostResult::kNotSent, article.title, row);
      continue;
    }
    const PostOutcome outcome = client->Post(article);
    if (history && outcome.sent) {
      history->RecordPost(posted_row, outcome.sent->category, outcome.sent->publish_time,
                          outcome.sent->status_code);
    }
    switch (outcome.result) {
      case PostResult::kPublished:
      case PostResult::kDraft:
        SetStatus(window, row, PostedStatus(outcome.result == PostResult::kDraft, outcome.blog_id));
        report(outcome.result == PostResult::kDraft ? ui::PostResult::kDraft
                                                    : ui::PostResult::kPublished,
               article.title, row);
        break;
      case PostResult::kSessionOver:
      case PostResult::kBlogRefusesMore:
        stopped = outcome.reason;
        [[fallthrough]];
      case PostResult::kFailed:
        SetStatus(window, row, text::Message(kStatusFailed) + outcome.reason);
        report(ui::PostResult::kFailed, article.title, row, outcome.reason);
        break;
    }
  }
  events.PostingDone();
}

}  // namespace

Text PostedStatus(bool draft, std::string_view blog_id) {
  Text status = text::Message(draft ? kStatusDraft : kStatusPublished);
  if (!blog_id.empty()) status += " (id " + std::string(blog_id) + ")";
  return status;
}

void RunClientPosting(PublishContext& context, ui::BlogKind kind, const Text& site) {
  ui::RunObserver& events = context.window->Events();
  ui::RunReported(events, ui::RunKind::kPosting, [&] { PostRows(context, kind, site); });
  events.PostingEnded();
}

}  // namespace ferrowick::publish
