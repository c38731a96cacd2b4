// The sample site's pictures under /pictures/: a PNG, a JPEG, a GIF, a WebP
// and a PNG over 2 MB, and the content of its pictures article, which shows
// all of them and one image at an address that cannot be reached.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ferrowick::sample_site {

// The size of /pictures/huge.png: over the 2 MB upload limit of a stock
// emlog 6, under the 8 MB request limit of its PHP.
inline constexpr std::size_t kHugePictureBytes = 2621440;

struct Picture {
  std::string bytes;
  std::string content_type;
};

// The picture served at /pictures/NAME: red.png (4×4), photo.jpg and
// anim.gif (600×500), pic.webp (4×4), huge.png; nullopt for any other name.
std::optional<Picture> PictureNamed(std::string_view name);

// The content block of /news/pictures.html: one paragraph an image, each
// <img src> an absolute address under `root` (the site's
// "http://127.0.0.1:PORT"), the last one `unreachable`.
std::string PicturesContent(std::string_view root, std::string_view unreachable);

}  // namespace ferrowick::sample_site
