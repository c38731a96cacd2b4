#include "history/content_hash.h"

#include <openssl/evp.h>

#include <initializer_list>
#include <memory>
#include <stdexcept>

namespace ferrowick::history {

namespace {

// SHA-256 of the pieces one after another, in hexadecimal.
std::string Sha256(std::initializer_list<std::string_view> pieces) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 unavailable");
  }
  for (std::string_view piece : pieces) EVP_DigestUpdate(context.get(), piece.data(), piece.size());
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(context.get(), digest, &size);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(size * 2);
  for (unsigned int i = 0; i < size; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0F];
  }
  return hex;
}

}  // namespace

std::string TitleHash(std::string_view title) { return Sha256({title}); }

std::string ArticleHash(std::string_view title, std::string_view content) {
  const std::string length = std::to_string(title.size());
  return Sha256({length, std::string_view("\0", 1), title, content});
}

}  // namespace ferrowick::history
