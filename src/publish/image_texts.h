// The fixed texts of the posting's image step, whichever blog takes the
// images: how many are fetched at once, the two log lines and the reasons an
// image keeps its address. Texts are UTF-8, shown through text::Message.
#pragma once

#include <cstddef>
#include <string_view>

namespace ferrowick::publish {

// The most images of one article fetched and uploaded at once; the posting
// loop posts one article at a time, so these are all the images a run has in
// flight.
inline constexpr int kImagesAtOnce = 4;
// The most bytes of one image fetched when the rules say nothing else
// (编辑框_图片大小上限's default, 16 MB).
inline constexpr std::size_t kDefaultImageMaxBytes = std::size_t{16} << 20;

// One log line an image: "图片已上传：" address " → " the blog's address, or
// "图片未上传：" address, a space and the reason.
inline constexpr std::string_view kImageUploaded = "图片已上传：";
inline constexpr std::string_view kImageUploadedTo = " → ";
inline constexpr std::string_view kImageNotUploaded = "图片未上传：";
inline constexpr std::string_view kNotAnImage = "不是 jpg、png 或 gif 图片";
inline constexpr std::string_view kNoImageAddress = "博客没有给出图片地址";
// Followed by the cap in megabytes and " MB": an image that grew past it.
inline constexpr std::string_view kImageTooLarge = "图片大于上限 ";
// emlog 6: the upload was answered, but the blog's attachment list does not
// hold the file (the blog answers several refusals as it answers a success).
inline constexpr std::string_view kNotInAttachmentList = "博客的附件库里没有这个文件";
// emlog 6: the list shows the file at the address of another attachment, so
// the blog wrote it over that one.
inline constexpr std::string_view kSharedStoredAddress = "博客把它存在了另一个附件的地址";

}  // namespace ferrowick::publish
