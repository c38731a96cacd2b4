#include "publish/pro/pro_posting.h"

#include "publish/form_encoding.h"
#include "publish/posting_loop.h"

namespace ferrowick::publish::pro {

std::string ArticleFormFields(const ArticleFields& fields) {
  std::string form;
  // An encoded byte takes up to three characters ("<" becomes "%3C"); the 96 leaves room for the
  // field names and the short values.
  form.reserve((fields.title.size() + fields.content.size()) * 3 + 96);
  form += "title=" + FormEncodeUtf8(fields.title);
  form += "&content=" + FormEncodeUtf8(fields.content);
  form += "&sort_id=" + FormEncodeUtf8(fields.category_id);
  form += "&post_date=" + FormEncodeUtf8(fields.publish_time);
  form += fields.draft ? "&draft=y" : "&draft=n";
  return form;
}

void RunProPosting(PublishContext& context) {
  RunClientPosting(context, ui::BlogKind::kEmlogPro, context.session->Snapshot().site);
}

}  // namespace ferrowick::publish::pro
