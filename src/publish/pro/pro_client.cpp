#include "publish/pro/pro_client.h"

#include <string>
#include <utility>

#include "publish/admin_pages.h"
#include "publish/blog_clock.h"
#include "publish/post_body.h"
#include "publish/pro/answer_data.h"
#include "publish/pro/api_call.h"
#include "publish/pro/api_texts.h"
#include "publish/pro/pro_posting.h"
#include "text/codecs.h"

namespace ferrowick::publish::pro {
namespace {

using text::Text;

// Characters of a UTF-8 text: every byte that does not continue a character.
std::size_t Utf8Characters(std::string_view utf8) {
  std::size_t count = 0;
  for (char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// The status the history keeps for a post: 302 for one the blog took (code
// 0), as for a saved post on the admin-page path, so that 跳过已发布 knows it
// the same way; else the answer's HTTP status (0 for none).
int HistoryStatus(const ApiAnswer& answer) { return answer.done ? 302 : answer.status_code; }

}  // namespace

ProClient::ProClient(ui::Window& window, Text site, bool draft, bool upload_images)
    : window_(window),
      site_(std::move(site)),
      key_(window),
      // The local time with its offset: the blog converts it to its own zone.
      publish_time_(ZonedPublishTime()),
      draft_(draft) {
  if (upload_images) images_.emplace(site_, key_.utf8());
}

LoginOutcome ProClient::Login() {
  const ApiAnswer sorts = ApiGet(site_, kSortList, key_.utf8());
  if (!sorts.done) return {.logged_in = false, .message = sorts.reason};
  // sort_list takes any key: the draft list does not.
  const ApiAnswer drafts = ApiGet(site_, kDraftList, key_.utf8());
  if (!drafts.done) return {.logged_in = false, .message = drafts.reason};

  categories_ = CategoryIds(sorts.data);
  return {.logged_in = true, .message = {}};
}

PostOutcome ProClient::Post(const Article& article) {
  const Text publish_time = LaterPublishTime(publish_time_, article.later_seconds);
  const std::string title_utf8 = text::TextToUtf8(article.title);
  if (Utf8Characters(title_utf8) > kMaxTitleChars) {
    return {.result = PostResult::kFailed, .reason = text::Message(kTitleTooLong)};
  }
  std::string content_utf8 = text::TextToUtf8(article.content);
  // The run's image step, after the title check: a refused title sends nothing.
  if (article.images) content_utf8 = article.images->Rewrite(content_utf8);
  // No category selected: the blog's own "uncategorised", -1.
  const std::optional<Text> selected = window_.SelectedCategory();
  const Text category = selected ? CategoryId(selected) : Text("-1");

  const ApiAnswer answer = ApiPostForm(site_, kArticlePost, key_.utf8(),
                                       ArticleFormFields({.title = title_utf8,
                                                          .content = content_utf8,
                                                          .category_id = category,
                                                          .publish_time = publish_time,
                                                          .draft = draft_}));
  PostOutcome outcome;
  outcome.sent = SentPost{
      .category = category, .publish_time = publish_time, .status_code = HistoryStatus(answer)};
  if (answer.done) {
    outcome.result = draft_ ? PostResult::kDraft : PostResult::kPublished;
    outcome.blog_id = ArticleId(answer.data);
    return outcome;
  }
  outcome.reason = answer.reason;
  // The blog takes no post past its limit: no later row can succeed.
  outcome.result = answer.reason == text::Message(kUnregisteredLimit) ? PostResult::kBlogRefusesMore
                                                                      : PostResult::kFailed;
  return outcome;
}

}  // namespace ferrowick::publish::pro
