#include "publish/emlog6_attachments.h"

#include <cctype>
#include <cstdio>
#include <random>
#include <utility>

#include "http/com_request.h"
#include "publish/admin_pages.h"
#include "publish/image_texts.h"
#include "publish/post_body.h"
#include "publish/save_answer.h"
#include "text/codecs.h"

namespace ferrowick::publish {
namespace {

using text::Text;

bool IsHttpAddress(std::string_view address) {
  auto starts = [&](std::string_view prefix) {
    if (address.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(address[i])) != prefix[i]) return false;
    }
    return true;
  };
  return starts("http://") || starts("https://");
}

// Eight hex digits that tell this run's uploads from every other run's.
std::string NewRunTag() {
  std::random_device random;
  char tag[9];
  std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(random()));
  return tag;
}

}  // namespace

std::vector<ListedAttachment> ListedAttachments(std::string_view page) {
  std::vector<ListedAttachment> items;
  for (std::size_t at = page.find(kAttachmentItemStart); at != std::string_view::npos;
       at = page.find(kAttachmentItemStart, at)) {
    at += kAttachmentItemStart.size();
    const std::size_t href_end = page.find('"', at);
    if (href_end == std::string_view::npos) break;
    const std::size_t tag_end = page.find('>', href_end);
    const std::size_t title = page.find(kAttachmentTitleStart, href_end);
    std::string file_name;
    if (title != std::string_view::npos && title < tag_end) {
      const std::size_t name_start = title + kAttachmentTitleStart.size();
      const std::size_t name_end = page.find('"', name_start);
      if (name_end != std::string_view::npos) {
        file_name = page.substr(name_start, name_end - name_start);
      }
    }
    items.push_back({std::string(page.substr(at, href_end - at)), std::move(file_name)});
    at = href_end;
  }
  return items;
}

std::string AttachmentBody(std::string_view file_name, std::string_view mime_type,
                           std::string_view bytes, std::string_view boundary) {
  std::string body;
  body.reserve(bytes.size() + 256);
  body += "--" + std::string(boundary) + "\r\n";
  body += "Content-Disposition: form-data; name=\"attach[]\"; filename=\"" +
          std::string(file_name) + "\"\r\nContent-Type: " + std::string(mime_type) + "\r\n\r\n";
  body.append(bytes);
  body += "\r\n--" + std::string(boundary) + "--\r\n";
  return body;
}

std::string AttachmentFileName(std::string_view address, std::string_view extension,
                               std::string_view run_tag, int number) {
  std::string name = UploadFileName(address, extension);
  const std::size_t dot = name.rfind('.');
  return name.substr(0, dot) + "-" + std::string(run_tag) + "-" + std::to_string(number) +
         name.substr(dot);
}

std::optional<std::size_t> RefusedSizeLimit(std::string_view message) {
  constexpr std::string_view kBefore = "文件大小超过系统";
  constexpr std::string_view kAfter = "限制";
  const std::size_t at = message.find(kBefore);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = message.substr(at + kBefore.size());
  std::size_t digits = 0;
  std::size_t value = 0;
  while (digits < rest.size() && digits < 12 &&
         std::isdigit(static_cast<unsigned char>(rest[digits]))) {
    value = value * 10 + static_cast<std::size_t>(rest[digits] - '0');
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  rest.remove_prefix(digits);
  std::size_t unit = 1;
  if (!rest.empty()) {
    switch (std::tolower(static_cast<unsigned char>(rest[0]))) {
      case 'k':
        unit = std::size_t{1} << 10;
        break;
      case 'm':
        unit = std::size_t{1} << 20;
        break;
      case 'g':
        unit = std::size_t{1} << 30;
        break;
      default:
        unit = 0;
    }
    if (unit != 0) rest.remove_prefix(1);
    if (unit == 0) unit = 1;
  }
  if (!rest.starts_with(kAfter)) return std::nullopt;
  return value * unit;
}

Emlog6Attachments::Emlog6Attachments(Session& session, Text site)
    : session_(session), site_(std::move(site)), run_tag_(NewRunTag()) {}

UploadedImage Emlog6Attachments::Upload(const std::string& source, const FetchedImage& image) {
  std::lock_guard lock(mutex_);
  // The blog already said how big a file it takes.
  if (size_limit_ && image.bytes.size() > *size_limit_) return {.reason = size_refusal_};
  const std::string file_name =
      AttachmentFileName(source, image.type->extension, run_tag_, ++uploads_);
  std::string boundary = NewBoundary();
  while (image.bytes.find(boundary) != std::string::npos) boundary = NewBoundary();

  Text cookies = session_.Snapshot().cookies;
  http::ComRequestOptions upload_options;
  upload_options.method = http::kPost;
  upload_options.post_bytes =
      AttachmentBody(file_name, image.type->mime_type, image.bytes, boundary);
  upload_options.cookie_text = &cookies;
  upload_options.header_text = std::string(kChromeUserAgentLine) + "\r\n" +
                               "Content-Type: multipart/form-data; boundary=" + boundary;
  upload_options.no_redirect = true;
  upload_options.merge_cookies = false;
  const http::ComResponse answer =
      http::ComRequest(site_ + Text(kAttachmentUploadPath), upload_options);
  // The upload action answers as the save page does: its redirect, the login
  // form, the message box or a bare status.
  const SaveVerdict verdict = ReadSaveAnswer(answer, false);
  if (verdict.outcome != SaveOutcome::kPublished) {
    if (const auto limit = RefusedSizeLimit(text::TextToUtf8(verdict.reason))) {
      size_limit_ = limit;
      size_refusal_ = verdict.reason;
    }
    return {.reason = verdict.reason};
  }

  cookies = session_.Snapshot().cookies;
  http::ComRequestOptions list_options;
  list_options.method = http::kGet;
  list_options.cookie_text = &cookies;
  list_options.header_text = Text(kChromeUserAgentLine);
  list_options.no_redirect = true;
  list_options.merge_cookies = false;
  const http::ComResponse list = http::ComRequest(site_ + Text(kAttachmentListPath), list_options);
  if (list.status_code.value_or(0) != 200) {
    const SaveVerdict list_verdict = ReadSaveAnswer(list, false);
    return {.reason = list_verdict.outcome == SaveOutcome::kPublished
                          ? text::Message(kNotInAttachmentList)
                          : list_verdict.reason};
  }
  const std::vector<ListedAttachment> items = ListedAttachments(list.body);
  // The newest item of that name: the list is in the order of upload.
  const ListedAttachment* mine = nullptr;
  for (const ListedAttachment& item : items) {
    if (item.file_name == file_name) mine = &item;
  }
  if (!mine) return {.reason = text::Message(kNotInAttachmentList)};
  if (!IsHttpAddress(mine->address) ||
      // It goes into the src attribute as it is.
      mine->address.find_first_of("\"'<> \t\r\n") != std::string::npos) {
    return {.reason = text::Message(kNoImageAddress)};
  }
  for (const ListedAttachment& item : items) {
    if (&item != mine && item.address == mine->address) {
      return {.reason = text::Message(kSharedStoredAddress)};
    }
  }
  return {.uploaded = true, .blog_address = mine->address};
}

}  // namespace ferrowick::publish
