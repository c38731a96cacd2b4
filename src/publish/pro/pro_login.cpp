#include "publish/pro/pro_login.h"

#include <nlohmann/json.hpp>

#include <string>

#include "publish/admin_pages.h"
#include "publish/pro/api_call.h"
#include "publish/pro/api_key.h"
#include "publish/pro/api_texts.h"
#include "text/codecs.h"
#include "ui/log.h"

namespace ferrowick::publish::pro {
namespace {

using text::Text;

void Show(ui::Window& window, const Text& line) {
  window.SetStatusText(line);
  ui::AppendLog(window, line);
}

bool Login(PublishContext& context) {
  ui::Window& window = *context.window;
  const Text site = context.session->Snapshot().site;
  const ApiKey key(window);

  window.ShowStatusLabel();
  const ApiAnswer sorts = ApiGet(site, kSortList, key.utf8());
  if (!sorts.done) {
    Show(window, sorts.reason);
    return false;
  }
  // sort_list takes any key: the draft list does not.
  const ApiAnswer drafts = ApiGet(site, kDraftList, key.utf8());
  if (!drafts.done) {
    Show(window, drafts.reason);
    return false;
  }

  const nlohmann::json data = nlohmann::json::parse(sorts.data, nullptr, false);
  const nlohmann::json list =
      data.is_object() ? data.value("sorts", nlohmann::json()) : nlohmann::json();
  if (list.is_array()) {
    for (const nlohmann::json& sort : list) {
      if (!sort.is_object()) continue;
      const auto sid = sort.find("sid");
      if (sid == sort.end()) continue;
      if (sid->is_number_integer()) {
        window.AddCategory(std::to_string(sid->get<long long>()));
      } else if (sid->is_string()) {
        window.AddCategory(text::Utf8ToText(sid->get<std::string>()));
      }
    }
  }
  Show(window, text::Message(kLoginSucceeded));
  return true;
}

}  // namespace

bool RunProLogin(PublishContext& context) {
  bool logged_in = false;
  ui::RunLogged(*context.window, text::Message(kLoginError), [&] { logged_in = Login(context); });
  return logged_in;
}

}  // namespace ferrowick::publish::pro
