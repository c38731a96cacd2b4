#include "publish/posting.h"

#include <memory>

#include "http/com_request.h"
#include "publish/admin_pages.h"
#include "publish/blog_clock.h"
#include "publish/post_body.h"
#include "publish/save_answer.h"
#include "text/codecs.h"
#include "ui/log.h"

namespace ferrowick::publish {

namespace {

using text::Text;

void SetStatus(ui::Window& window, int row, const Text& status) {
  window.SetCell(ui::Table::kResults, row, ui::kResultsStatusColumn, status);
}

// The posting run itself; RunPosting runs it inside its exception boundary.
void Post(PublishContext& context) {
  ui::Window& window = *context.window;
  Session& session = *context.session;

  // In the blog's time, as the blog reads it.
  const Text publish_time = BlogPublishTime(session.Snapshot().blog_utc_offset);
  // The run posts all its rows the same way, as the box was when it started.
  const bool draft = window.IsChecked(ui::kCheckDrafts);
  const int rows = window.RowCount(ui::Table::kResults);
  const std::unique_ptr<PostingHistory> history =
      context.open_history ? context.open_history(window) : nullptr;
  const bool skip_posted = history && window.IsChecked(ui::kCheckSkipPosted);
  bool session_expired = false;
  for (int row = rows - 1; row >= 0; --row) {
    const Text title = window.Cell(ui::Table::kResults, row, 1);
    const Text content = window.Cell(ui::Table::kResults, row, 2);
    const PostedRow posted_row{session.Snapshot().site, title, content};
    if (skip_posted && history->PostedBefore(posted_row)) {
      ui::AppendLog(window, text::Message(kAlreadyPosted) + title);
      continue;
    }
    if (session_expired) {
      // The blog will not take another post before a new login: the rest are
      // not sent, and each is reported as not posted.
      SetStatus(window, row, text::Message(kStatusFailed) + text::Message(kSessionExpired));
      ui::AppendLog(window, text::Message(kPostFailed) + title);
      continue;
    }
    const Text category = CategoryId(window.SelectedCategory());

    // One consistent copy of the session per post; the cookies the answer
    // sets are merged back under the session's lock.
    SessionState state = session.Snapshot();
    const PostForm form = BuildPostForm({.title = title,
                                         .content = content,
                                         .category_id = category,
                                         .publish_time = publish_time,
                                         .token = state.token,
                                         .draft = draft});
    http::ComRequestOptions options;
    options.method = http::kPost;
    options.post_bytes = form.body;  // already the UTF-8 the blog reads
    options.cookie_text = &state.cookies;
    options.header_text = PostHeaderText(form.boundary);
    options.no_redirect = true;
    options.merge_cookies = false;
    http::ComResponse answer = http::ComRequest(state.site + Text(kSavePath), options);
    session.MergeCookies(answer.returned_cookies.value_or(""));

    if (history) {
      history->RecordPost(posted_row, category, publish_time, answer.status_code.value_or(0));
    }
    const SaveVerdict verdict = ReadSaveAnswer(answer, draft);
    switch (verdict.outcome) {
      case SaveOutcome::kPublished:
      case SaveOutcome::kDraft:
        SetStatus(window, row,
                  text::Message(verdict.outcome == SaveOutcome::kDraft ? kStatusDraft
                                                                       : kStatusPublished));
        ui::AppendLog(window, text::Message(kPosting) + title);
        break;
      case SaveOutcome::kSessionExpired:
        session_expired = true;
        [[fallthrough]];
      case SaveOutcome::kFailed:
        SetStatus(window, row, text::Message(kStatusFailed) + verdict.reason);
        ui::AppendLog(window, text::Message(kPostFailed) + title);
        ui::AppendLog(window, verdict.reason);
        break;
    }
    window.SetProgress(rows - row, rows);
  }
  ui::AppendLog(window, text::Message(kAllPosted));
}

}  // namespace

void RunPosting(PublishContext& context) {
  ui::RunLogged(*context.window, text::Message(kPostingError), [&] { Post(context); });
  context.window->SetProgress(0, 0);
}

}  // namespace ferrowick::publish
