/*
 * Signs API calls: SignedFields joins the time and the key, hashes them with Md5Hex and returns
 * the time beside the hash, so the blog can repeat the sum. The caller supplies the time, usually
 * from UnixNow.
 */
#include "publish/pro/api_signing.h"

#include <openssl/evp.h>

#include <chrono>

namespace ferrowick::publish::pro {

std::string Md5Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // A failed digest gives an empty string, which SignedFields passes on as an empty req_sign.
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // High half first, so the byte 0x0F becomes "0f".
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0F];
  }
  return hex;
}

std::string SignedFields(std::string_view key, std::int64_t unix_time) {
  if (key.empty()) return {};
  const std::string time = std::to_string(unix_time);
  std::string signed_text = time;
  signed_text += key;
  std::string fields = "req_time=" + time + "&req_sign=" + Md5Hex(signed_text);
  signed_text.assign(signed_text.size(), '\0');
  return fields;
}

std::int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace ferrowick::publish::pro
