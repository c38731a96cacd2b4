#include "publish/login.h"

#include "publish/admin_pages.h"
#include "publish/login_run.h"
#include "publish/page_text.h"
#include "text/codecs.h"
#include "text/slicing.h"
#include "text/text.h"

namespace ferrowick::publish {
namespace {

using text::Text;

Text AlertText(std::string_view body) {
  return text::Between(text::UrlDecode(body, true), kAlertStart, kAlertEnd);
}

}  // namespace

Text LoginMessage(std::string_view admin_page_body, std::string_view login_answer_body) {
  Text message = AlertText(admin_page_body);
  if (message.empty()) message = AlertText(login_answer_body);
  const Text trimmed = TrimWhiteSpace(message);
  return trimmed.substr(0, text::CharactersLength(trimmed, kLoginMessageChars));
}

bool RunLogin(PublishContext& context) { return RunClientLogin(context, ui::BlogKind::kEmlog6); }

}  // namespace ferrowick::publish
