#include "publish/post_body.h"

#include <charconv>
#include <string>

#include "publish/admin_pages.h"
#include "text/codecs.h"
#include "text/slicing.h"

namespace ferrowick::publish {
namespace {

constexpr std::string_view kTitlePlaceholder = "[文章标题]";
constexpr std::string_view kContentPlaceholder = "[文章内容]";
constexpr std::string_view kCategoryPlaceholder = "[分类ID]";
constexpr std::string_view kTimePlaceholder = "[发布时间]";
constexpr std::string_view kTokenPlaceholder = "[token]";

struct Field {
  std::string_view name;
  std::string_view value;  // UTF-8
};

constexpr Field kFields[] = {
    {"title", kTitlePlaceholder},
    {"titlecolor", ""},
    {"img2local", "1"},
    {"as_logid", "-1"},
    {"content", kContentPlaceholder},
    {"excerpt", ""},
    {"sort", kCategoryPlaceholder},
    {"tag", ""},
    {"postdate", kTimePlaceholder},
    {"alias", ""},
    {"password", ""},
    {"allow_remark", "y"},
    {"token", kTokenPlaceholder},
    {"ishide", ""},
    {"gid", "-1"},
    {"author", "2"},
};

text::Text MakeTemplate() {
  const std::string delimiter = "--" + std::string(kBoundary);
  std::string utf8;
  for (const Field& field : kFields) {
    utf8 += delimiter + "\r\n";
    utf8 += "Content-Disposition: form-data; name=\"" + std::string(field.name) + "\"\r\n";
    utf8 += "\r\n";
    utf8 += std::string(field.value) + "\r\n";
  }
  utf8 += delimiter + "--\r\n";
  return text::Utf8ToText(utf8);
}

}  // namespace

const text::Text& PostTemplate() {
  static const text::Text kTemplate = MakeTemplate();
  return kTemplate;
}

const text::Text& PostHeaderText() {
  static const text::Text kHeaders =
      std::string(kChromeUserAgentLine) + "\r\n" +
      "Referer: http://127.0.0.1/admin/write_log.php\r\n" +
      "Content-Type: multipart/form-data; boundary=" + std::string(kBoundary);
  return kHeaders;
}

text::Text CategoryId(const std::optional<text::Text>& selected) {
  if (!selected) return "0";
  std::string_view digits = *selected;
  while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  int value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  (void)end;
  if (error != std::errc()) return "0";
  return std::to_string(value);
}

text::Text BuildPostBody(std::string_view title, std::string_view content,
                         std::string_view category_id, std::string_view publish_time,
                         std::string_view token) {
  static const text::Text kTitle = text::Message(kTitlePlaceholder);
  static const text::Text kContent = text::Message(kContentPlaceholder);
  static const text::Text kCategory = text::Message(kCategoryPlaceholder);
  static const text::Text kTime = text::Message(kTimePlaceholder);
  return text::ReplacePairs(PostTemplate(),
                            {{kTitle, title},
                             {kContent, content},
                             {kCategory, category_id},
                             {kTime, publish_time},
                             {kTokenPlaceholder, token}},
                            {.count = 10});
}

}  // namespace ferrowick::publish
