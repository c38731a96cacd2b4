#include "publish/posting.h"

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
  for (int row = rows - 1; row >= 0; --row) {
    const text::Text title = window.Cell(ui::Table::kResults, row, 1);
    const text::Text content = window.Cell(ui::Table::kResults, row, 2);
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

    const bool posted = answer.status_code.value_or(0) == 302;
    ui::AppendLog(window, text::Message(posted ? kPosting : kPostFailed) + title);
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
