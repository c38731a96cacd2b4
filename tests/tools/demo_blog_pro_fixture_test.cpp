// The demo blog in emlog pro mode replays the REST API exchanges captured
// from a stock emlog pro 2.6.27: every captured request, sent byte for byte
// in the captured order to a demo blog with the captured blog's key, address
// and clock, gets the captured status line, header values and body, byte for
// byte. The capture's two admin-page requests that switched the API off and
// on again are done with the demo blog's own switch.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <string>
#include <vector>

#include "demo-blog/demo_blog.h"
#include "tools/emlog_pro_fixtures.h"

namespace ferrowick::publish::testing {
namespace {

// The captured blog's clock: its demo article was made at 1797936803; the
// fixtures' "now" was 1797936811 up to fixture 24, one second later from 25
// and another from 35 on.
constexpr long long kInstallTime = 1797936803;

enum class Switch { kNone, kOff, kOn };

struct Exchange {
  const char* name;
  long long clock;
  Switch api_switch = Switch::kNone;  // done before the request
};

// The capture's order; 04 and 08 (the admin page's switch) are the demo
// blog's switch instead.
const std::vector<Exchange> kExchanges = {
    {"01-sort_list-ok", 1797936811},
    {"02-sort_list-wrong-key", 1797936811},
    {"03-sort_list-no-key", 1797936811},
    {"05-sort_list-api-off", 1797936811, Switch::kOff},
    {"06-article_post-api-off", 1797936811},
    {"07-article_list-api-off", 1797936811},
    {"08b-sort_list-api-on-again", 1797936811, Switch::kOn},
    {"09-article_post-form-published", 1797936811},
    {"10-article_post-form-draft", 1797936811},
    {"11-article_post-multipart-published", 1797936811},
    {"12-article_post-multipart-draft", 1797936811},
    {"13-article_post-missing-title", 1797936811},
    {"14-article_post-missing-content", 1797936811},
    {"15-article_post-wrong-key", 1797936811},
    {"16-article_post-no-key", 1797936811},
    {"17-article_post-req_sign", 1797936811},
    {"18-article_post-req_sign-wrong", 1797936811},
    {"18b-article_post-req_sign-old-time", 1797936811},
    {"19-article_post-api_key-in-query", 1797936811},
    {"20-article_post-json-body", 1797936811},
    {"21-article_post-emoji", 1797936811},
    {"22-article_post-300kb", 1797936811},
    {"23-article_post-token-markup-title", 1797936811},
    {"24-article_post-bad-post_date", 1797936811},
    {"25-article_post-title-513-chars", 1797936812},
    {"26-article_post-tag-61-chars", 1797936812},
    {"26b-article_post-future-date", 1797936812},
    {"27-upload-png", 1797936812},
    {"28-upload-jpeg", 1797936812},
    {"29-upload-txt", 1797936812},
    {"30-upload-zip", 1797936812},
    {"31-upload-field-image", 1797936812},
    {"32-upload-no-key", 1797936812},
    {"33-article_update", 1797936812},
    {"34-article_update-keep-draft", 1797936812},
    {"34a-article_post-draft-to-publish", 1797936812},
    {"34b-article_update-publish-draft", 1797936812},
    {"35-article_update-only-title", 1797936813},
    {"36-article_update-missing-id", 1797936813},
    {"37-article_update-wrong-key", 1797936813},
    {"38-article_detail-updated", 1797936813},
    {"39-article_detail-draft", 1797936813},
    {"40-article_detail-multipart", 1797936813},
    {"41-article_detail-emoji", 1797936813},
    {"42-article_detail-token-markup", 1797936813},
    {"43-article_detail-only-title", 1797936813},
    {"43b-article_detail-published-draft", 1797936813},
    {"44-article_detail-missing", 1797936813},
    {"44b-article_detail-future", 1797936813},
    {"45-article_list", 1797936813},
    {"46-article_list-keyword", 1797936813},
    {"46b-article_list-sort1-page2", 1797936813},
    {"47-draft_list", 1797936813},
    {"48-draft_detail", 1797936813},
    {"49-draft_list-no-key", 1797936813},
    {"50-unknown-method", 1797936813},
};

std::string TagJson(const std::string& name, const std::string& query) {
  return "{\"name\":\"" + name + "\",\"url\":\"http:\\/\\/127.0.0.1:18581\\/?tag=" + query + "\"}";
}

// The captured blog's database handed article 11's four tags out in name
// order for that one query (its optimizer's choice; the articles with two
// tags came in the order of the article's row); the demo blog lists every
// article's tags in the order of its row, which for article 11 is the order
// they were sent in: O'Reilly, [token], html, tech.
std::string TagsInRowOrder(std::string body) {
  const std::string by_name =
      "[" + TagJson("[token]", "%5Btoken%5D") + "," + TagJson("html", "html") + "," +
      TagJson("O\\\\&#039;Reilly", "O%5C%27Reilly") + "," + TagJson("tech", "tech") + "]";
  const std::string by_row = "[" + TagJson("O\\\\&#039;Reilly", "O%5C%27Reilly") + "," +
                             TagJson("[token]", "%5Btoken%5D") + "," + TagJson("html", "html") +
                             "," + TagJson("tech", "tech") + "]";
  const size_t at = body.find(by_name);
  if (at != std::string::npos) body.replace(at, by_name.size(), by_row);
  return body;
}

class DemoBlogProFixture : public ::testing::Test {
 protected:
  DemoBlogProFixture() : blog_(Options(clock_)) { port_ = blog_.Start(0); }

  static demo_blog::Options Options(std::atomic<long long>& clock) {
    clock = kInstallTime;
    demo_blog::Options options;
    options.pro = true;
    options.api_key = kFixtureApiKey;
    options.blog_url = kProFixtureSite;
    options.clock = [&clock] { return clock.load(); };
    // A fresh install's attachment types, which fixture 30 (a zip) relies on.
    options.upload_extensions = {"jpg", "jpeg", "png", "gif", "zip", "rar"};
    return options;
  }

  // Replays one captured exchange and compares the answer with it.
  void Replay(const std::string& name) {
    SCOPED_TRACE(name);
    const RawAnswer answer = SendRaw(port_, ProFixture(name + ".request.txt"));
    ASSERT_TRUE(answer.ok);
    ExpectProHeadersLike(name + "-headers.txt", answer);
    const bool html = answer.Header("Content-Type").rfind("text/html", 0) == 0;
    std::string want = ProFixture(name + (html ? ".html" : ".json"));
    EXPECT_EQ(answer.body, TagsInRowOrder(want));
  }

  std::atomic<long long> clock_;
  demo_blog::DemoBlog blog_;
  int port_ = 0;
};

TEST_F(DemoBlogProFixture, EveryCapturedExchangeGetsTheCapturedAnswer) {
  ASSERT_GT(port_, 0);
  for (const Exchange& exchange : kExchanges) {
    clock_ = exchange.clock;
    if (exchange.api_switch != Switch::kNone)
      blog_.SetApiEnabled(exchange.api_switch == Switch::kOn);
    Replay(exchange.name);
  }

  // The 300 KB content was stored byte for byte, and the uploaded PNG is
  // served back at the address the blog answered with.
  const std::string content = ProFixture("samples/content-300kb.html");
  bool found = false;
  for (const demo_blog::Post& post : blog_.Posts()) {
    if (post.id == 10) {
      found = true;
      EXPECT_TRUE(post.content == content) << "content of article 10 differs";
    }
  }
  EXPECT_TRUE(found);
  httplib::Client client("127.0.0.1", port_);
  auto png = client.Get("/content/uploadfile/202612/f7941797936812.png");
  ASSERT_TRUE(png);
  EXPECT_EQ(png->status, 200);
  EXPECT_EQ(png->get_header_value("Content-Type"), "image/png");
  EXPECT_TRUE(png->body == ProFixture("samples/red-4x3.png"));
}

TEST_F(DemoBlogProFixture, TheUnregisteredLimitAnswersAsCaptured) {
  ASSERT_GT(port_, 0);
  for (const Exchange& exchange : kExchanges) {
    clock_ = exchange.clock;
    if (exchange.api_switch != Switch::kNone)
      blog_.SetApiEnabled(exchange.api_switch == Switch::kOn);
    SendRaw(port_, ProFixture(std::string(exchange.name) + ".request.txt"));
  }
  // As in the capture: eleven published articles, then forty fillers (ids
  // 15 to 54) make fifty-one, and the next post is refused, draft or not,
  // while an update still goes through.
  httplib::Client client("127.0.0.1", port_);
  for (int n = 1; n <= 40; ++n) {
    auto filler = client.Post("/?rest-api=article_post",
                              std::string("api_key=") + kFixtureApiKey + "&title=limit+filler+" +
                                  std::to_string(n) + "&content=%3Cp%3Efiller%3C%2Fp%3E",
                              "application/x-www-form-urlencoded");
    ASSERT_TRUE(filler);
    ASSERT_EQ(filler->body, "{\"code\":0,\"msg\":\"ok\",\"data\":{\"article_id\":" +
                                std::to_string(14 + n) + "}}");
  }
  Replay("51-article_post-unregistered-limit");
  Replay("52-article_post-unregistered-limit-draft");
  Replay("53-article_update-at-limit");
}

}  // namespace
}  // namespace ferrowick::publish::testing
