// The posting's image step, one for a posting run and shared by every kind
// of blog: every <img src="…"> of an article's content with an http or https
// address is fetched (once a run, up to kImagesAtOnce at a time), sniffed for
// its real type, handed to the blog's own uploader and its src rewritten to
// the address the blog gave. The blog clients supply the uploader
// (ImageUploader); the posting loop owns the step and hands it to the client
// with each article.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "publish/image_texts.h"
#include "text/text.h"
#include "ui/window.h"

namespace ferrowick::publish {

// The file type of an image by its first bytes, as the blogs accept uploads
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

// The file name an image goes up under: the last path segment of its address
// without its extension, cut to letters, digits, "-" and "_" (at most 40;
// "image" when none is left), then "." and `extension`.
//   UploadFileName("http://h/a/photo-1.jpg?x=1", "gif") == "photo-1.gif"
std::string UploadFileName(std::string_view address, std::string_view extension);

// An image as fetched for the blog: its bytes and their type, or why it is
// not sent.
struct FetchedImage {
  std::string bytes;
  std::optional<ImageType> type;  // set when the image is sent
  text::Text reason;              // not sent: the failure text, the status, or kNotAnImage
};

// Fetches the image at `address` (a src value, its "&amp;" read as "&") with
// the Web request, under its deadline and a cap of `max_bytes` (an image
// whose body grows past it gives "图片大于上限 N MB" and no bytes). An answer other than 2xx
// gives its status text as the reason; bytes that are not jpg, png or gif
// give kNotAnImage.
FetchedImage FetchImage(const std::string& address,
                        std::size_t max_bytes = kDefaultImageMaxBytes);

// What a blog answered for one image.
struct UploadedImage {
  bool uploaded = false;
  std::string blog_address;  // uploaded: the absolute address to show it at (UTF-8)
  text::Text reason;         // not uploaded: why
};

// A blog's way of taking one image. Upload may be called from several
// threads at once: an uploader that must send one file at a time keeps its
// own lock.
class ImageUploader {
 public:
  virtual ~ImageUploader() = default;
  // `source` is the src value the image was fetched from, `image` has a type.
  virtual UploadedImage Upload(const std::string& source, const FetchedImage& image) = 0;
};

// The images of one posting run: each address is fetched and uploaded at most
// once a run, and the outcome is kept for the run's later articles.
class ImageStep {
 public:
  // Each image fetched up to `max_image_bytes` (the run's
  // Rules::ImageMaxBytes), so a run holds at most kImagesAtOnce × that.
  ImageStep(ImageUploader& uploader, ui::Window& window,
            std::size_t max_image_bytes = kDefaultImageMaxBytes);

  // `content_utf8` with the src of every http or https image rewritten to the
  // blog's address of its upload; up to kImagesAtOnce of the article's images
  // are fetched and uploaded at once. Each uploaded image gives one event
  // ImageUploaded (the line "图片已上传：" address " → " the blog's address).
  // An image that cannot be fetched or uploaded, or is not jpg, png or gif,
  // keeps its src and gives ImageNotUploaded with the reason. The events of
  // an article come in the order its images first appear, once an address a
  // run.
  std::string Rewrite(const std::string& content_utf8);

 private:
  UploadedImage Take(const std::string& address);

  ImageUploader& uploader_;
  ui::Window& window_;
  std::size_t max_image_bytes_;
  std::mutex mutex_;
  std::map<std::string, UploadedImage, std::less<>> done_;  // address → outcome
};

}  // namespace ferrowick::publish
