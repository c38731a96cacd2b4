// The posting run to an emlog pro blog through its REST API: every Results
// row, from the last to the first, posted as one signed article_post form,
// each outcome logged and shown in the row's 状态 cell.
#pragma once

#include <string>
#include <string_view>

#include "publish/session.h"

namespace ferrowick::publish::pro {

// What one article carries (UTF-8, sent as it is: the blog stores utf8mb4).
struct ArticleFields {
  std::string_view title;
  std::string_view content;
  std::string_view category_id;
  std::string_view publish_time;
  bool draft = false;
};

// The form-encoded fields of article_post after the signed ones: title,
// content, sort_id, post_date and draft ("y" for a draft, else "n").
//   ArticleFormFields({"T", "<p>x</p>", "2", "2024-05-06 07:08:09", false}) ==
//       "title=T&content=%3Cp%3Ex%3C%2Fp%3E&sort_id=2&post_date=2024-05-06+07%3A08%3A09&draft=n"
std::string ArticleFormFields(const ArticleFields& fields);

// Runs the whole posting run on the calling thread: the posting loop
// (RunClientPosting) with the emlog pro client (ProClient) to the session's
// site. The unregistered-install limit ("未注册的版本") stops the sending; a
// row posted before to this site is skipped when the run's rules say 跳过已发布 (its
// images not uploaded).
void RunProPosting(PublishContext& context);

}  // namespace ferrowick::publish::pro
