/*
 * Builds the multipart form that saves an article, together with the header text announcing it.
 * PostValues converts the fields to UTF-8 in a fixed order, ChooseBoundary draws candidates until
 * one occurs in none of those values, and AssemblePostBody writes the parts. The same boundary
 * must then go to PostHeaderText, or the receiver cannot split the body.
 */
#include "publish/post_body.h"

#include <sys/random.h>

#include <cerrno>
#include <charconv>
#include <string>
#include <system_error>

#include "publish/admin_pages.h"
#include "publish/numeric_references.h"
#include "text/codecs.h"

namespace ferrowick::publish {
namespace {

constexpr std::string_view kBoundaryAlphabet =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::size_t kBoundaryRandomChars = 16;

// Fills `buffer` from the kernel's random source.
void RandomBytes(unsigned char* buffer, std::size_t size) {
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
  // continues from where it stopped; other errors throw.
  while (size > 0) {
    const ssize_t got = ::getrandom(buffer, size, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    buffer += got;
    size -= static_cast<std::size_t>(got);
  }
}

}  // namespace

// Values are paired with kFieldNames by index, so reordering one without the other would send
// values under the wrong names.
std::array<std::string, 16> PostValues(const PostFields& fields) {
  return {text::TextToUtf8(fields.title),
          "",
          "1",
          "-1",
          text::TextToUtf8(fields.content),
          "",
          text::TextToUtf8(fields.category_id),
          "",
          text::TextToUtf8(fields.publish_time),
          "",
          "",
          "y",
          text::TextToUtf8(fields.token),
          fields.draft ? "y" : "",
          "-1",
          "2"};
}

std::string NewBoundary() {
  std::string boundary(kBoundaryPrefix);
  // Bytes of 248 and more are drawn again, so each of the 62 characters is
  // equally likely (248 = 4 × 62).
  constexpr unsigned kLimit = 256 - 256 % kBoundaryAlphabet.size();
  unsigned char bytes[32];
  while (boundary.size() < kBoundaryPrefix.size() + kBoundaryRandomChars) {
    RandomBytes(bytes, sizeof bytes);
    for (unsigned char byte : bytes) {
      if (byte >= kLimit) continue;
      boundary += kBoundaryAlphabet[byte % kBoundaryAlphabet.size()];
      if (boundary.size() == kBoundaryPrefix.size() + kBoundaryRandomChars) break;
    }
  }
  return boundary;
}

std::string ChooseBoundary(const std::array<std::string, 16>& values,
                           const std::function<std::string()>& candidate) {
  // There is no limit on attempts: the candidate source must eventually give a non-empty string
  // that is absent from the values.
  for (;;) {
    std::string boundary = candidate();
    bool free = !boundary.empty();
    for (const std::string& value : values) {
      if (!free) break;
      free = value.find(boundary) == std::string::npos;
    }
    if (free) return boundary;
  }
}

text::Bytes AssemblePostBody(const std::array<std::string, 16>& values, std::string_view boundary) {
  std::size_t size = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The fixed text of a part takes 49 bytes, so 52 leaves a little slack. The sum only sizes the
    // reservation; a low estimate costs a reallocation, not correctness.
    size += boundary.size() + kFieldNames[i].size() + values[i].size() + 52;
    // Room for the references, which are longer than their characters.
    if (IsReferencedField(i)) size += values[i].size() / 4;
  }
  text::Bytes body;
  body.reserve(size + boundary.size() + 6);
  for (std::size_t i = 0; i < values.size(); ++i) {
    body.append("--").append(boundary).append("\r\n");
    body.append("Content-Disposition: form-data; name=\"").append(kFieldNames[i]).append("\"\r\n");
    body.append("\r\n");
    if (IsReferencedField(i)) {
      AppendReferencingBeyondBmp(body, values[i]);
    } else {
      body.append(values[i]);
    }
    body.append("\r\n");
  }
  body.append("--").append(boundary).append("--\r\n");
  return body;
}

// The boundary is used unchecked here; the caller must know that it occurs in no value.
text::Bytes BuildPostBody(const PostFields& fields, std::string_view boundary) {
  return AssemblePostBody(PostValues(fields), boundary);
}

PostForm BuildPostForm(const PostFields& fields) {
  const std::array<std::string, 16> values = PostValues(fields);
  PostForm form;
  // The values are converted once, so the ones searched for the boundary are the very ones
  // assembled.
  form.boundary = ChooseBoundary(values);
  form.body = AssemblePostBody(values, form.boundary);
  return form;
}

text::Text PostHeaderText(std::string_view boundary) {
  return std::string(kChromeUserAgentLine) + "\r\n" +
         "Referer: http://127.0.0.1/admin/write_log.php\r\n" +
         "Content-Type: multipart/form-data; boundary=" + std::string(boundary);
}

// Reads a leading integer and writes it back in plain form: " +12abc" gives "12" and "007" gives
// "7". A missing selection, text without a leading number, or a number too large for int gives
// "0".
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

}  // namespace ferrowick::publish
