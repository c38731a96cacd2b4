// The signature the emlog pro API takes instead of the key itself: req_time,
// any time text, and req_sign, the lowercase hex MD5 of that text followed by
// the key. The key never travels, even over plain http.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ferrowick::publish::pro {

// Lowercase hex MD5 of `bytes` (OpenSSL's EVP digest).
//   Md5Hex("") == "d41d8cd98f00b204e9800998ecf8427e"
std::string Md5Hex(std::string_view bytes);

// The two authentication fields as form-encoded pairs, in this order:
// "req_time=" the time, "&req_sign=" Md5Hex(time + key). Empty for an empty
// key: the blog then answers "auth param error" instead of "auth error".
//   SignedFields("k", 1797936811) == "req_time=1797936811&req_sign=" + Md5Hex("1797936811k")
std::string SignedFields(std::string_view key, std::int64_t unix_time);

// The current Unix time in whole seconds.
std::int64_t UnixNow();

}  // namespace ferrowick::publish::pro
