#include "publish/posting.h"

#include <memory>

#include "http/com_request.h"
#include "publish/admin_pages.h"
#include "publish/post_body.h"
#include "text/codecs.h"
#include "text/time_text.h"
#include "ui/log.h"

namespace ferrowick::publish {

namespace {

// The posting run itself; RunPosting runs it inside its exception boundary.
void Post(PublishContext& context) {
  ui::Window& window = *context.window;
  Session& session = *context.session;

  const text::Text publish_time =
      text::DateTimeText(text::Now(), "-", ":", text::DateTimeStyle::kDateSpaceTime);
  const int rows = window.RowCount(ui::Table::kResults);
  const std::unique_ptr<PostingHistory> history =
      context.open_history ? context.open_history(window) : nullptr;
  const bool skip_posted = history && window.IsChecked(ui::kCheckSkipPosted);
  for (int row = rows - 1; row >= 0; --row) {
    const text::Text title = window.Cell(ui::Table::kResults, row, 1);
    const text::Text content = window.Cell(ui::Table::kResults, row, 2);
    const PostedRow posted_row{session.Snapshot().site, title, content};
    if (skip_posted && history->PostedBefore(posted_row)) {
      ui::AppendLog(window, text::Message(kAlreadyPosted) + title);
      continue;
    }
    const text::Text category = CategoryId(window.SelectedCategory());

    // One consistent copy of the session per post; the cookies the answer
    // sets are merged back under the session's lock.
    SessionState state = session.Snapshot();
    const text::Text body = BuildPostBody(title, content, category, publish_time, state.token);
    http::ComRequestOptions options;
    options.method = http::kPost;
    options.post_text = body;
    options.cookie_text = &state.cookies;
    options.header_text = PostHeaderText();
    options.no_redirect = true;
    options.merge_cookies = false;
    http::ComResponse answer = http::ComRequest(state.site + text::Text(kSavePath), options);
    session.MergeCookies(answer.returned_cookies.value_or(""));

    if (history) history->RecordPost(posted_row, category, publish_time, answer.status_code.value_or(0));
    const bool posted = answer.status_code.value_or(0) == 302;
    ui::AppendLog(window, text::Message(posted ? kPosting : kPostFailed) + title);
  }
  ui::AppendLog(window, text::Message(kAllPosted));
}

}  // namespace

void RunPosting(PublishContext& context) {
  ui::RunLogged(*context.window, text::Message(kPostingError), [&] { Post(context); });
}

}  // namespace ferrowick::publish
