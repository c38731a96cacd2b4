#include "publish/pro/image_upload.h"

#include <cctype>
#include <optional>
#include <utility>

#include "publish/image_texts.h"
#include "publish/post_body.h"
#include "publish/pro/answer_data.h"
#include "publish/pro/api_call.h"
#include "publish/pro/api_signing.h"
#include "publish/pro/api_texts.h"
#include "text/codecs.h"

namespace ferrowick::publish::pro {
namespace {

using text::Text;

}  // namespace

std::string UploadBody(std::string_view signed_fields, std::string_view file_name,
                       std::string_view mime_type, std::string_view bytes,
                       std::string_view boundary) {
  const std::string delimiter = "--" + std::string(boundary) + "\r\n";
  std::string body;
  body.reserve(bytes.size() + 512);
  // "req_time=T&req_sign=S" as two parts, in that order.
  std::string_view rest = signed_fields;
  // Names and values are copied without form-decoding. Empty signed fields give no parts here, and
  // the body then holds the file alone.
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    const std::size_t eq = pair.find('=');
    body += delimiter;
    body += "Content-Disposition: form-data; name=\"" + std::string(pair.substr(0, eq)) +
            "\"\r\n\r\n";
    body += eq == std::string_view::npos ? std::string() : std::string(pair.substr(eq + 1));
    body += "\r\n";
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
  }
  body += delimiter;
  body += "Content-Disposition: form-data; name=\"file\"; filename=\"" + std::string(file_name) +
          "\"\r\nContent-Type: " + std::string(mime_type) + "\r\n\r\n";
  body.append(bytes);
  // The CR LF before the closing delimiter belongs to the delimiter, so the file part ends exactly
  // with the image's last byte.
  body += "\r\n--" + std::string(boundary) + "--\r\n";
  return body;
}

ImageUploads::ImageUploads(Text site, std::string key) : site_(std::move(site)), key_(std::move(key)) {}

ImageUploads::~ImageUploads() { key_.assign(key_.size(), '\0'); }

UploadedImage ImageUploads::Upload(const std::string& source, const FetchedImage& image) {
  std::string boundary = NewBoundary();
  while (image.bytes.find(boundary) != std::string::npos) boundary = NewBoundary();
  const std::string body =
      UploadBody(SignedFields(key_, UnixNow()), UploadFileName(source, image.type->extension),
                 image.type->mime_type, image.bytes, boundary);
  const ApiAnswer answer = ApiPostMultipart(site_, kUpload, body, boundary);
  if (!answer.done) return {.reason = answer.reason};
  std::optional<std::string> blog_address = UploadedAddress(answer.data);
  if (!blog_address) return {.reason = text::Message(kNoImageAddress)};
  return {.uploaded = true, .blog_address = std::move(*blog_address)};
}

}  // namespace ferrowick::publish::pro
