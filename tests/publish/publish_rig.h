// What the publishing tests share: a demo blog on loopback with a memory
// window and a session pointed at it, the log as a list of messages, and the
// conversions between UTF-8 (the blog's side) and Text (the program's side).
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "demo-blog/demo_blog.h"
#include "publish/session.h"
#include "support/closed_port.h"
#include "support/memory_window.h"
#include "text/codecs.h"
#include "text/text.h"

namespace ferrowick::publish::testing {

using ferrowick::testing::MemoryWindow;

inline constexpr char kPassword[] = "Pa55 word";

inline text::Text T(std::string_view utf8) { return text::Utf8ToText(utf8); }
inline std::string U(std::string_view text) { return text::TextToUtf8(text); }

// The messages of the log, without the "[time] " in front, as UTF-8.
inline std::vector<std::string> LogMessages(MemoryWindow& window) {
  std::vector<std::string> messages;
  for (const text::Text& line : text::Split(window.LogText(), "\r\n")) {
    std::string utf8 = U(line);
    const std::size_t end = utf8.find("] ");
    messages.push_back(end == std::string::npos ? utf8 : utf8.substr(end + 2));
  }
  return messages;
}

using ferrowick::testing::ClosedPort;

struct BlogRig {
  explicit BlogRig(demo_blog::Options options = DefaultOptions()) : blog(std::move(options)) {
    EXPECT_GT(blog.Start(0), 0);
    session.SetSite(blog.SiteAddress());
    window.SetFieldText(ui::kFieldAccount, "admin");
    window.SetFieldText(ui::kFieldPassword, kPassword);
    context = {.window = &window, .session = &session};
  }

  static demo_blog::Options DefaultOptions() {
    demo_blog::Options options;
    options.password = kPassword;
    return options;
  }

  // Appends a Results row with the UTF-8 title and content.
  void AddResult(std::string_view title, std::string_view content) {
    const int row = window.AppendRow(ui::Table::kResults);
    window.SetCell(ui::Table::kResults, row, 0, std::to_string(row + 1));
    window.SetCell(ui::Table::kResults, row, 1, T(title));
    window.SetCell(ui::Table::kResults, row, 2, T(content));
  }

  demo_blog::DemoBlog blog;
  MemoryWindow window;
  Session session;
  PublishContext context;
};

}  // namespace ferrowick::publish::testing
