#include "publish/image_step.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <thread>
#include <utility>

#include "http/status_texts.h"
#include "http/web_request.h"
#include "publish/image_texts.h"
#include "text/codecs.h"

namespace ferrowick::publish {
namespace {

using text::Text;

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[i]) != Lower(prefix[i])) return false;
  }
  return true;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// The address an <img> src names once its one common entity is read.
std::string FetchAddress(std::string_view address) {
  std::string out;
  for (std::size_t i = 0; i < address.size(); ++i) {
    if (address.compare(i, 5, "&amp;") == 0) {
      out += '&';
      i += 4;
    } else {
      out += address[i];
    }
  }
  return out;
}

}  // namespace

std::optional<ImageType> SniffImageType(std::string_view bytes) {
  if (bytes.starts_with("\x89PNG\r\n\x1A\n")) return ImageType{"png", "image/png"};
  if (bytes.starts_with("\xFF\xD8\xFF")) return ImageType{"jpg", "image/jpeg"};
  if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) {
    return ImageType{"gif", "image/gif"};
  }
  return std::nullopt;
}

std::vector<ImageSource> HttpImageSources(std::string_view html) {
  std::vector<ImageSource> sources;
  std::size_t at = 0;
  while (at < html.size()) {
    const std::size_t open = html.find('<', at);
    if (open == std::string_view::npos) break;
    at = open + 1;
    if (!StartsWithIgnoreCase(html.substr(at), "img") || at + 3 >= html.size() ||
        !(IsSpace(html[at + 3]) || html[at + 3] == '/')) {
      continue;
    }
    const std::size_t close = html.find('>', at);
    const std::size_t end = close == std::string_view::npos ? html.size() : close;
    // The attributes, one by one: a name, then "=" and a value, or not.
    std::size_t i = at + 3;
    while (i < end) {
      while (i < end && (IsSpace(html[i]) || html[i] == '/')) ++i;
      const std::size_t name_start = i;
      while (i < end && !IsSpace(html[i]) && html[i] != '=' && html[i] != '/') ++i;
      const std::string_view name = html.substr(name_start, i - name_start);
      while (i < end && IsSpace(html[i])) ++i;
      if (i >= end || html[i] != '=') continue;
      ++i;
      while (i < end && IsSpace(html[i])) ++i;
      std::size_t value_start = i;
      std::size_t value_end = i;
      if (i < end && (html[i] == '"' || html[i] == '\'')) {
        const char quote = html[i];
        value_start = i + 1;
        value_end = html.find(quote, value_start);
        if (value_end == std::string_view::npos || value_end > end) value_end = end;
        i = std::min(end, value_end + 1);
      } else {
        while (i < end && !IsSpace(html[i])) ++i;
        value_end = i;
      }
      if (name.size() == 3 && StartsWithIgnoreCase(name, "src")) {
        const std::string_view value = html.substr(value_start, value_end - value_start);
        if (StartsWithIgnoreCase(value, "http://") || StartsWithIgnoreCase(value, "https://")) {
          sources.push_back({value_start, value.size(), std::string(value)});
        }
        break;  // the first src is the one a browser takes
      }
    }
    at = end;
  }
  return sources;
}

std::string UploadFileName(std::string_view address, std::string_view extension) {
  std::string_view path = address.substr(0, address.find_first_of("?#"));
  const std::size_t scheme = path.find("://");
  if (scheme != std::string_view::npos) {
    const std::size_t slash = path.find('/', scheme + 3);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
  }
  std::string_view segment =
      path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
  segment = segment.substr(0, segment.rfind('.'));
  std::string stem;
  for (char c : segment) {
    if (stem.size() >= 40) break;
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') stem += c;
  }
  if (stem.empty()) stem = "image";
  return stem + "." + std::string(extension);
}

FetchedImage FetchImage(const std::string& address, std::size_t max_bytes) {
  // The same download as the scrape's: the Web request with its deadline,
  // and the image's own size cap.
  http::WebRequestOptions options;
  options.method = http::kGet;
  options.max_body_bytes = max_bytes;
  const http::WebResponse image =
      http::WebRequest(text::Utf8ToText(FetchAddress(address)), options);
  const Text status = image.status_text.value_or("");
  if (status == http::status::kReadFailed && image.returned_body &&
      image.returned_body->size() >= max_bytes) {
    return {.reason = text::Message(kImageTooLarge) + std::to_string(max_bytes >> 20) + " MB"};
  }
  if (status.empty() || http::status::IsFailureText(status)) return {.reason = status};
  if (!status.starts_with("2")) return {.reason = status};
  FetchedImage fetched{.bytes = image.returned_body.value_or("")};
  fetched.type = SniffImageType(fetched.bytes);
  if (!fetched.type) {
    fetched.bytes.clear();
    fetched.reason = text::Message(kNotAnImage);
  }
  return fetched;
}

ImageStep::ImageStep(ImageUploader& uploader, ui::Window& window, std::size_t max_image_bytes)
    : uploader_(uploader), window_(window), max_image_bytes_(max_image_bytes) {}

UploadedImage ImageStep::Take(const std::string& address) {
  const FetchedImage image = FetchImage(address, max_image_bytes_);
  if (!image.type) return {.reason = image.reason};
  return uploader_.Upload(address, image);
}

std::string ImageStep::Rewrite(const std::string& content_utf8) {
  const std::vector<ImageSource> sources = HttpImageSources(content_utf8);
  if (sources.empty()) return content_utf8;

  // The article's addresses not yet tried in this run, each once.
  std::vector<std::string> pending;
  {
    std::lock_guard lock(mutex_);
    for (const ImageSource& source : sources) {
      if (done_.contains(source.address)) continue;
      if (std::find(pending.begin(), pending.end(), source.address) == pending.end()) {
        pending.push_back(source.address);
      }
    }
  }
  std::vector<UploadedImage> outcomes(pending.size());
  {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
      for (std::size_t n = next++; n < pending.size(); n = next++) {
        outcomes[n] = Take(pending[n]);
      }
    };
    std::vector<std::jthread> workers;
    const std::size_t count = std::min<std::size_t>(pending.size(), kImagesAtOnce);
    for (std::size_t w = 1; w < count; ++w) workers.emplace_back(work);
    work();
  }  // every worker has ended here

  std::string rewritten;
  rewritten.reserve(content_utf8.size());
  std::size_t copied = 0;
  std::lock_guard lock(mutex_);
  for (std::size_t n = 0; n < pending.size(); ++n) {
    if (outcomes[n].uploaded) {
      window_.Events().ImageUploaded(text::Utf8ToText(pending[n]),
                                     text::Utf8ToText(outcomes[n].blog_address));
    } else {
      window_.Events().ImageNotUploaded(text::Utf8ToText(pending[n]), outcomes[n].reason);
    }
    done_.emplace(pending[n], std::move(outcomes[n]));
  }
  for (const ImageSource& source : sources) {
    const UploadedImage& outcome = done_.at(source.address);
    if (!outcome.uploaded) continue;
    rewritten.append(content_utf8, copied, source.begin - copied);
    rewritten += outcome.blog_address;
    copied = source.begin + source.size;
  }
  rewritten.append(content_utf8, copied);
  return rewritten;
}

}  // namespace ferrowick::publish
