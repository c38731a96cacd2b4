// The article's images put into an emlog pro blog: the posting's image step
// (publish/image_step.h) fetches each one, and this uploader sends it through
// the API's upload call and takes the address the blog answered.
#pragma once

#include <string>
#include <string_view>

#include "publish/image_step.h"
#include "text/text.h"

namespace ferrowick::publish::pro {

// The step's helpers, by the names this client's callers know them.
using publish::HttpImageSources;
using publish::ImageSource;
using publish::ImageType;
using publish::SniffImageType;
using publish::UploadFileName;

// The upload form: the signed fields, then the file in the field "file"
// named `file_name`, its Content-Type `mime_type`, divided by `boundary`.
std::string UploadBody(std::string_view signed_fields, std::string_view file_name,
                       std::string_view mime_type, std::string_view bytes,
                       std::string_view boundary);

// The API's upload call for one image: the file named by UploadFileName with
// the type its bytes show, signed with the key; the blog's "url" is the
// address, when it is an http or https address that fits in a src attribute.
class ImageUploads : public ImageUploader {
 public:
  // `site` (Text) and `key` (UTF-8) as the run has them.
  ImageUploads(text::Text site, std::string key);
  ~ImageUploads() override;

  UploadedImage Upload(const std::string& source, const FetchedImage& image) override;

 private:
  text::Text site_;
  std::string key_;
};

}  // namespace ferrowick::publish::pro
