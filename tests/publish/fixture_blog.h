// A save page on loopback that answers with the pages a real emlog 6.0.0
// served (the captured header blocks and bodies of the emlog fixtures
// folder), byte for byte, one answer per request in the order given; the
// last answer repeats. Each answer ends its connection, as the real blog's
// "Connection: close" did.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "support/raw_server.h"
#include "support/read_file.h"

namespace ferrowick::publish::testing {

// A captured file of the emlog fixtures folder, byte for byte.
inline std::string EmlogFixture(const std::string& name) {
  const std::string bytes =
      ferrowick::testing::ReadFile(std::string(FERROWICK_EMLOG_FIXTURES) + "/" + name);
  EXPECT_FALSE(bytes.empty()) << "missing fixture " << name;
  return bytes;
}

// One captured answer: its header block (which ends with the blank line) and
// its body file, if any.
inline std::string CapturedAnswer(const std::string& headers_file,
                                  const std::string& body_file = "") {
  return EmlogFixture(headers_file) + (body_file.empty() ? "" : EmlogFixture(body_file));
}

// The captured answers of the save page.
inline std::string SavedAnswer() { return CapturedAnswer("save-post-response-headers.txt"); }
inline std::string DraftSavedAnswer() { return CapturedAnswer("save-draft-response-headers.txt"); }
inline std::string WrongTokenAnswer() {
  return CapturedAnswer("save-wrong-token-response-headers.txt", "save-wrong-token-response.html");
}
inline std::string FourByteUtf8Answer() {
  return CapturedAnswer("save-4byte-utf8-response-headers.txt", "save-4byte-utf8-response.html");
}
inline std::string WithoutSessionAnswer() {
  return CapturedAnswer("save-without-session-response-headers.txt",
                        "save-without-session-response.html");
}

class FixtureBlog {
 public:
  explicit FixtureBlog(std::vector<std::string> answers)
      : answers_(std::move(answers)),
        server_([this](const ferrowick::testing::RecordedRequest&,
                       ferrowick::testing::RawConnection& connection) {
          const std::size_t n = served_++;
          connection.Send(answers_.at(std::min(n, answers_.size() - 1)));
          connection.Close();
        }) {}

  // "http://127.0.0.1:<port>", the blog site address.
  std::string SiteAddress() const { return server_.Url(""); }
  std::vector<ferrowick::testing::RecordedRequest> Requests() const { return server_.Requests(); }

 private:
  const std::vector<std::string> answers_;
  std::atomic<std::size_t> served_{0};
  ferrowick::testing::RawServer server_;
};

}  // namespace ferrowick::publish::testing
