#include "publish/posting_loop.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "publish/admin_pages.h"
#include "publish/blog_client.h"
#include "publish/skip_rules.h"
#include "text/codecs.h"
#include "ui/run_boundary.h"

namespace ferrowick::publish {
namespace {

using text::Text;

void SetStatus(ui::Window& window, int row, const Text& status) {
  window.SetPostStatus(row, status);
}

// 发布间隔: waits `seconds` in steps of a second, each reported with the
// seconds left; false when the run was asked to stop meanwhile.
bool WaitGap(PostingStop& stop, ui::RunObserver& events, int seconds) {
  for (int left = seconds; left > 0; --left) {
    events.PostingWaiting(left);
    if (!stop.Wait(1000)) {
      events.PostingWaiting(0);
      return false;
    }
  }
  events.PostingWaiting(0);
  return true;
}

// The loop itself; RunClientPosting runs it inside its exception boundary.
void PostRows(PublishContext& context, ui::BlogKind kind, const Text& site) {
  ui::Window& window = *context.window;
  const std::unique_ptr<BlogClient> client = OpenBlogClient(kind, context, site);
  const int rows = window.RowCount(ui::Table::kResults);
  const std::unique_ptr<PostingHistory> history =
      context.open_history ? context.open_history(window, context.rules.task) : nullptr;
  const bool skip_posted = history && context.rules.skip_posted;
  const int gap = context.rules.PostingGap();
  const int limit = context.rules.PostingLimit();
  PostingStop no_stop;
  PostingStop& stop = context.stop ? *context.stop : no_stop;
  int sent = 0;  // rows handed to the blog, taken or not
  // The rows from `row` down that the run would still send (those neither
  // the skip rules nor the history hold back), left for the next run;
  // returns how many.
  const auto leave_for_later = [&](int row) {
    std::vector<PostedRow> left;
    for (; row >= 0; --row) {
      ui::Article record = window.ArticleAt(row).value_or(ui::Article{});
      if (SkipReason(record, context.rules)) continue;
      PostedRow later{site, std::move(record.title), std::move(record.content),
                      std::move(record.source_url)};
      if (!skip_posted || !history->PostedBefore(later)) left.push_back(std::move(later));
    }
    if (history) history->LeaveForLater(left);
    return static_cast<int>(left.size());
  };
  // 图片上传到博客: one image step for the whole run, so an image that two
  // rows share is fetched and uploaded once.
  std::optional<ImageStep> images;
  if (context.rules.upload_images) {
    if (ImageUploader* uploader = client->Images()) {
      images.emplace(*uploader, window, context.rules.ImageMaxBytes());
    }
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
  // How often each title was sent in this run: a repeat is dated that many
  // seconds after the run's publish time, so a blog that drops a post with
  // the title and time of an earlier one keeps both.
  std::map<Text, int> sent_titles;
  for (int row = rows - 1; row >= 0; --row) {
    // The row's record as scraped: its source address is what the history
    // knows it by.
    ui::Article record = window.ArticleAt(row).value_or(ui::Article{});
    // An error page, a failed download, an empty article or one the run's
    // skip rules refuse is never sent, whatever else holds.
    if (const std::optional<Text> reason = SkipReason(record, context.rules)) {
      SetStatus(window, row, text::Message(kStatusWithheld) + *reason);
      report(ui::PostResult::kWithheld, record.title, row, *reason);
      continue;
    }
    Article article{.title = std::move(record.title),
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
    const auto sent_before = sent_titles.find(article.title);
    article.later_seconds = sent_before == sent_titles.end() ? 0 : sent_before->second;
    if (limit > 0 && sent == limit) {
      events.PostingLimitReached(leave_for_later(row));
      break;
    }
    if (gap > 0 && sent > 0 && !WaitGap(stop, events, gap)) {
      events.PostingStopped(leave_for_later(row));
      return;
    }
    ++sent;
    const PostOutcome outcome = client->Post(article);
    if (outcome.sent) ++sent_titles[article.title];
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
