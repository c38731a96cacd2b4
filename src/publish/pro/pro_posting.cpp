#include "publish/pro/pro_posting.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

#include "publish/admin_pages.h"
#include "publish/blog_clock.h"
#include "publish/form_encoding.h"
#include "publish/post_body.h"
#include "publish/pro/api_call.h"
#include "publish/pro/api_key.h"
#include "publish/pro/api_texts.h"
#include "publish/pro/image_upload.h"
#include "text/codecs.h"
#include "ui/log.h"

namespace ferrowick::publish::pro {
namespace {

using text::Text;

void SetStatus(ui::Window& window, int row, const Text& status) {
  window.SetCell(ui::Table::kResults, row, ui::kResultsStatusColumn, status);
}

// Characters of a UTF-8 text: every byte that does not continue a character.
std::size_t Utf8Characters(std::string_view utf8) {
  std::size_t count = 0;
  for (char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

void Failed(ui::Window& window, int row, const Text& title, const Text& reason) {
  SetStatus(window, row, text::Message(kStatusFailed) + reason);
  ui::AppendLog(window, text::Message(kPostFailed) + title);
  ui::AppendLog(window, reason);
}

// The status the history keeps for a post: 302 for one the blog took (code
// 0), as for a saved post on the admin-page path, so that 跳过已发布 knows it
// the same way; else the answer's HTTP status (0 for none).
int HistoryStatus(const ApiAnswer& answer) { return answer.done ? 302 : answer.status_code; }

std::string ArticleId(const std::string& data_text) {
  const nlohmann::json data = nlohmann::json::parse(data_text, nullptr, false);
  if (!data.is_object()) return {};
  const auto id = data.find("article_id");
  if (id == data.end()) return {};
  if (id->is_number_integer()) return std::to_string(id->get<long long>());
  if (id->is_string()) return id->get<std::string>();
  return {};
}

void Post(PublishContext& context) {
  ui::Window& window = *context.window;
  const Text site = context.session->Snapshot().site;
  const ApiKey key(window);

  // The local time with its offset: the blog converts it to its own zone.
  const Text publish_time = ZonedPublishTime();
  const bool draft = window.IsChecked(ui::kCheckDrafts);
  std::optional<ImageUploads> images;
  if (window.IsChecked(ui::kCheckUploadImages)) images.emplace(site, key.utf8());
  const int rows = window.RowCount(ui::Table::kResults);
  const std::unique_ptr<PostingHistory> history =
      context.open_history ? context.open_history(window) : nullptr;
  const bool skip_posted = history && window.IsChecked(ui::kCheckSkipPosted);
  const Text limit_reason = text::Message(kUnregisteredLimit);
  bool limit_reached = false;
  for (int row = rows - 1; row >= 0; --row) {
    window.SetProgress(rows - 1 - row, rows);  // the rows handled so far
    const Text title = window.Cell(ui::Table::kResults, row, 1);
    // The row as scraped (before its images are rewritten): what the history
    // knows it by.
    const Text content = window.Cell(ui::Table::kResults, row, 2);
    const PostedRow posted_row{site, title, content};
    if (skip_posted && history->PostedBefore(posted_row)) {
      ui::AppendLog(window, text::Message(kAlreadyPosted) + title);
      continue;
    }
    if (limit_reached) {
      // The blog takes no post past its limit: the rest are not sent.
      SetStatus(window, row, text::Message(kStatusFailed) + limit_reason);
      ui::AppendLog(window, text::Message(kPostFailed) + title);
      continue;
    }
    const std::string title_utf8 = text::TextToUtf8(title);
    if (Utf8Characters(title_utf8) > kMaxTitleChars) {
      Failed(window, row, title, text::Message(kTitleTooLong));
      continue;
    }
    std::string content_utf8 = text::TextToUtf8(content);
    if (images) content_utf8 = images->Rewrite(content_utf8, window);
    // No category selected: the blog's own "uncategorised", -1.
    const std::optional<Text> selected = window.SelectedCategory();
    const Text category = selected ? CategoryId(selected) : Text("-1");

    const ApiAnswer answer =
        ApiPostForm(site, kArticlePost, key.utf8(),
                    ArticleFormFields({.title = title_utf8,
                                       .content = content_utf8,
                                       .category_id = category,
                                       .publish_time = publish_time,
                                       .draft = draft}));
    if (history) history->RecordPost(posted_row, category, publish_time, HistoryStatus(answer));
    if (answer.done) {
      const std::string id = ArticleId(answer.data);
      SetStatus(window, row, PostedStatus(draft, id));
      ui::AppendLog(window, text::Message(kPosting) + title);
      continue;
    }
    Failed(window, row, title, answer.reason);
    limit_reached = answer.reason == limit_reason;
  }
  window.SetProgress(rows, rows);
  ui::AppendLog(window, text::Message(kAllPosted));
}

}  // namespace

std::string ArticleFormFields(const ArticleFields& fields) {
  std::string form;
  form.reserve((fields.title.size() + fields.content.size()) * 3 + 96);
  form += "title=" + FormEncodeUtf8(fields.title);
  form += "&content=" + FormEncodeUtf8(fields.content);
  form += "&sort_id=" + FormEncodeUtf8(fields.category_id);
  form += "&post_date=" + FormEncodeUtf8(fields.publish_time);
  form += fields.draft ? "&draft=y" : "&draft=n";
  return form;
}

Text PostedStatus(bool draft, std::string_view article_id) {
  Text status = text::Message(draft ? kStatusDraft : kStatusPublished);
  if (!article_id.empty()) status += " (id " + std::string(article_id) + ")";
  return status;
}

void RunProPosting(PublishContext& context) {
  ui::RunLogged(*context.window, text::Message(kPostingError), [&] { Post(context); });
  context.window->SetProgress(0, 0);
}

}  // namespace ferrowick::publish::pro
