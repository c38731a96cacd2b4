// An emlog pro blog on loopback that answers with what a real emlog pro
// 2.6.27 sent (the captured header blocks and bodies of the emlog-pro
// fixtures folder), byte for byte, one answer per request in the order given
// (the last repeats), each answer ending its connection as the real blog's
// "Connection: close" did. Every request is recorded for comparison with the
// captured requests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "publish/fixture_blog.h"
#include "support/raw_server.h"
#include "support/read_file.h"

namespace ferrowick::publish::testing {

// The API key of the blog the fixtures were captured from.
inline constexpr char kProKey[] = "5086b8098bdfa77ba90e528c0f47cbba";

// A captured file of the emlog-pro fixtures folder, byte for byte.
inline std::string ProFixture(const std::string& name) {
  const std::string bytes =
      ferrowick::testing::ReadFile(std::string(FERROWICK_EMLOG_PRO_FIXTURES) + "/" + name);
  EXPECT_FALSE(bytes.empty()) << "missing fixture " << name;
  return bytes;
}

// The captured answer of fixture `name`: its header block and its body
// (NAME.json, or NAME.html when `html`).
inline std::string ProAnswer(const std::string& name, bool html = false) {
  return ProFixture(name + "-headers.txt") + ProFixture(name + (html ? ".html" : ".json"));
}

// Form fields of an application/x-www-form-urlencoded body (or query), in
// order, values left encoded.
inline std::vector<std::pair<std::string, std::string>> FormPairs(std::string_view body) {
  std::vector<std::pair<std::string, std::string>> pairs;
  while (!body.empty()) {
    const std::size_t amp = body.find('&');
    const std::string_view pair = body.substr(0, amp);
    const std::size_t eq = pair.find('=');
    pairs.emplace_back(std::string(pair.substr(0, eq)),
                       eq == std::string_view::npos ? "" : std::string(pair.substr(eq + 1)));
    body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
  }
  return pairs;
}

inline std::vector<std::string> FormNames(std::string_view body) {
  std::vector<std::string> names;
  for (const auto& pair : FormPairs(body)) names.push_back(pair.first);
  return names;
}

inline std::string FormValue(std::string_view body, std::string_view name) {
  for (const auto& pair : FormPairs(body)) {
    if (pair.first == name) return pair.second;
  }
  return {};
}

// The captured request of fixture `name`, parsed as the server records one.
inline ferrowick::testing::RecordedRequest CapturedRequest(const std::string& name) {
  const std::string raw = ProFixture(name + ".request.txt");
  ferrowick::testing::RecordedRequest request;
  request.raw = raw;
  const std::size_t head_end = raw.find("\r\n\r\n");
  const std::string head = raw.substr(0, head_end);
  request.body = head_end == std::string::npos ? "" : raw.substr(head_end + 4);
  std::size_t at = 0;
  bool first = true;
  while (at <= head.size()) {
    const std::size_t end = std::min(head.find("\r\n", at), head.size());
    (first ? request.request_line : request.header_lines.emplace_back()) = head.substr(at, end - at);
    first = false;
    at = end + 2;
  }
  return request;
}

// Serves the captured answers in order, one connection each, the last one
// again once they are used up.
using ProFixtureBlog = FixtureBlog;

}  // namespace ferrowick::publish::testing
