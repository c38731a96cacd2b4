#include "publish/pro/answer_data.h"

#include <cctype>

#include "publish/pro/api_json.h"
#include "text/codecs.h"

namespace ferrowick::publish::pro {
namespace {

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::vector<text::Text> CategoryIds(std::string_view data_text) {
  std::vector<text::Text> ids;
  const nlohmann::json data = ParseApiJson(data_text);
  if (!data.is_object()) return ids;
  const auto list = data.find("sorts");
  if (list == data.end() || !list->is_array()) return ids;
  for (const nlohmann::json& sort : *list) {
    if (!sort.is_object()) continue;
    const auto sid = sort.find("sid");
    if (sid == sort.end()) continue;
    if (sid->is_number_integer()) {
      ids.push_back(std::to_string(sid->get<long long>()));
    } else if (sid->is_string()) {
      ids.push_back(text::Utf8ToText(sid->get_ref<const std::string&>()));
    }
  }
  return ids;
}

std::string ArticleId(std::string_view data_text) {
  const nlohmann::json data = ParseApiJson(data_text);
  if (!data.is_object()) return {};
  const auto id = data.find("article_id");
  if (id == data.end()) return {};
  if (id->is_number_integer()) return std::to_string(id->get<long long>());
  if (id->is_string()) return id->get<std::string>();
  return {};
}

std::optional<std::string> UploadedAddress(std::string_view data_text) {
  const nlohmann::json data = ParseApiJson(data_text);
  if (!data.is_object()) return std::nullopt;
  const auto url = data.find("url");
  if (url == data.end() || !url->is_string()) return std::nullopt;
  const std::string& address = url->get_ref<const std::string&>();
  if (!(StartsWithIgnoreCase(address, "http://") || StartsWithIgnoreCase(address, "https://"))) {
    return std::nullopt;
  }
  // It goes into the src attribute as it is.
  if (address.find_first_of("\"'<> \t\r\n") != std::string::npos) return std::nullopt;
  return address;
}

}  // namespace ferrowick::publish::pro
