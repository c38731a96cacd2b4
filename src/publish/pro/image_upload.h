// The article's images put into the blog: every <img src="…"> of the
// content with an http or https address is fetched, uploaded through the
// API's upload call and its src rewritten to the address the blog answered.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "publish/pro/api_texts.h"
#include "text/text.h"
#include "ui/window.h"

namespace ferrowick::publish::pro {

// The file type of an image by its first bytes, as the blog accepts uploads
// (by the file name's extension): jpg, png or gif. nullopt for any other.
struct ImageType {
  std::string_view extension;  // "jpg", "png", "gif"
  std::string_view mime_type;  // "image/jpeg", "image/png", "image/gif"
};
std::optional<ImageType> SniffImageType(std::string_view bytes);

// One src value of an <img> tag: where its address stands in the content.
struct ImageSource {
  std::size_t begin = 0;  // byte offset of the address (inside its quotes)
  std::size_t size = 0;
  std::string address;  // as written, entities such as &amp; left as they are
};

// The src values of the <img> tags of `html` (UTF-8), in order: tag and
// attribute names in any case, the value in double or single quotes or bare.
// Only those whose address starts with "http://" or "https://" (any case).
std::vector<ImageSource> HttpImageSources(std::string_view html);

// The upload form: the signed fields, then the file in the field "file"
// named `file_name`, its Content-Type `mime_type`, divided by `boundary`.
std::string UploadBody(std::string_view signed_fields, std::string_view file_name,
                       std::string_view mime_type, std::string_view bytes,
                       std::string_view boundary);

// The file name an image goes up under: the last path segment of its address
// without its extension, cut to letters, digits, "-" and "_" (at most 40;
// "image" when none is left), then "." and `extension`.
//   UploadFileName("http://h/a/photo-1.jpg?x=1", "gif") == "photo-1.gif"
std::string UploadFileName(std::string_view address, std::string_view extension);

// The images of one posting run: each address is fetched and uploaded at most
// once per run, and the outcome is kept for the run's later articles.
class ImageUploads {
 public:
  // `site` (Text) and `key` (UTF-8) as the run has them; an image whose body
  // grows past `max_image_bytes` is not uploaded ("图片大于上限 N MB"), so the
  // images in flight of a run hold at most kImagesAtOnce × that.
  ImageUploads(text::Text site, std::string key,
               std::size_t max_image_bytes = kDefaultImageMaxBytes);
  ~ImageUploads();

  // `content_utf8` with the src of every http or https image rewritten to the
  // blog's address of its upload; up to kImagesAtOnce of the article's images
  // are fetched and uploaded at once. Each uploaded image gives one log line
  // "图片已上传：" address " → " the blog's address. An image that cannot be
  // fetched or uploaded, or is not jpg, png or gif, keeps its src, and one
  // line "图片未上传：" address and the reason goes to the log. The lines of
  // an article come in the order its images first appear, once an address
  // a run.
  std::string Rewrite(const std::string& content_utf8, ui::Window& window);

 private:
  struct Outcome {
    bool uploaded = false;
    std::string blog_address;  // uploaded: the address the blog answered (UTF-8)
    text::Text reason;         // not uploaded: why
  };
  Outcome Upload(const std::string& address);

  text::Text site_;
  std::string key_;
  std::size_t max_image_bytes_;
  std::mutex mutex_;
  std::map<std::string, Outcome, std::less<>> done_;  // address → outcome
};

}  // namespace ferrowick::publish::pro
