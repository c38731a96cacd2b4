// The demo blog in emlog pro mode, beyond the captured exchanges: its key and
// signature check for every call that needs one, its API switch, the
// article limit of an unregistered install, uploads stored and served back,
// text stored as sent, and the listing of what it holds.
#include <gtest/gtest.h>
#include <httplib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "demo-blog/demo_blog.h"
#include "tools/emlog_pro_fixtures.h"

namespace ferrowick::publish::testing {
namespace {

constexpr char kForm[] = "application/x-www-form-urlencoded";
// Signatures the captured blog accepted for its key: md5("1797936811" + key)
// and md5("1000" + key); and one made with another key, which it refused.
constexpr char kSignedAt1797936811[] =
    "req_time=1797936811&req_sign=3829a3bd0e5fd488faa2dd7158b2cc09";
// The case table of the first test repeats this signature in capitals and without its time, so a
// change of the fixture key means new values there as well as here.
constexpr char kSignedAt1000[] = "req_time=1000&req_sign=1af6ba19e7084d67b434917c48f993a9";
constexpr char kSignedWithOtherKey[] =
    "req_time=1797936811&req_sign=5a703110c799e262b16f144e52e3d7b0";

// The body of a refused call, with "data" as an empty string. The message goes in as it is, so it
// must not hold characters that JSON escapes.
std::string Refusal(const std::string& message) {
  return "{\"code\":1,\"msg\":\"" + message + "\",\"data\":\"\"}";
}
// Writes each slash as a backslash and a slash, the way PHP's json_encode does by default:
// image/png becomes image\/png. Expected bodies need it because they are compared as text, not as
// parsed JSON.
std::string ReplaceSlash(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '/' ? std::string("\\/") : std::string(1, c);
  return out;
}
// The whole body of an accepted post, so comparing with it checks the id and also that nothing
// else was added.
std::string PostedId(int id) {
  return "{\"code\":0,\"msg\":\"ok\",\"data\":{\"article_id\":" + std::to_string(id) + "}}";
}

// Runs a blog inside the test process and talks to it over HTTP. Nothing is started by the fixture
// itself, so that a test can change the options first; Start must come before any helper that
// sends a request, as they go through client_.
class ProBlog : public ::testing::Test {
 protected:
  // Sets just the mode and the key. The other options keep their defaults, and some tests depend
  // on those, such as the article limit of 50 and the demo article.
  static demo_blog::Options ProOptions() {
    demo_blog::Options options;
    options.pro = true;
    options.api_key = kFixtureApiKey;
    return options;
  }
  // May be called again within one test: the new blog replaces the old one with its articles and
  // uploads, and a new client follows it to the new port. Port 0 asks for a free port, so the real
  // one is read back from the blog.
  void Start(demo_blog::Options options) {
    blog_ = std::make_unique<demo_blog::DemoBlog>(std::move(options));
    ASSERT_GT(blog_->Start(0), 0);
    client_ = std::make_unique<httplib::Client>("127.0.0.1", blog_->port());
  }
  // Both arguments are pieces of a form body that is already encoded, such as
  // "title=One+too+many"; nothing is escaped here.
  httplib::Result PostArticle(const std::string& auth, const std::string& fields) {
    return client_->Post("/?rest-api=article_post", auth + "&" + fields, kForm);
  }
  std::string Key() const { return std::string("api_key=") + kFixtureApiKey; }

  // A multipart upload of `bytes` as `file_name` under the field `field`.
  httplib::Result UploadFile(const std::string& file_name, const std::string& bytes,
                             const std::string& field = "file", bool with_key = true) {
    const std::string boundary = "------------------------ferrowick0001";
    std::string body;
    // The key travels as a form part of its own ahead of the file. Leaving it out is how a test
    // sends an upload without a key.
    if (with_key) {
      body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"api_key\"\r\n\r\n" +
              kFixtureApiKey + "\r\n";
    }
    // The part is declared as application/octet-stream whatever the file is, so an image type in
    // the answer cannot have been copied from the request. The bytes are appended as a
    // std::string, which keeps zero bytes.
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field +
            "\"; filename=\"" + file_name + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" +
            bytes + "\r\n--" + boundary + "--\r\n";
    // The header names the boundary without the two extra dashes that open each part in the body;
    // the last one also has two dashes after it.
    return client_->Post("/?rest-api=upload", body, "multipart/form-data; boundary=" + boundary);
  }

  // Declared before the client, so at the end of a test the client is destroyed first and the blog
  // after it.
  std::unique_ptr<demo_blog::DemoBlog> blog_;
  std::unique_ptr<httplib::Client> client_;
};

// Sends each kind of credentials four ways: in the body of a post, in the query of a draft list,
// in the body of an update and in the query of a post. The article count after each round shows
// that a refused call stored nothing.
TEST_F(ProBlog, EveryKeyedCallChecksTheKeyOrTheSignature) {
  Start(ProOptions());
  struct Case {
    const char* what;
    std::string auth;
    int status;
    std::string body_start;
  };
  // For accepted credentials the text is just the start of the body, since a post and a draft list
  // carry different data. For refused ones it is the whole refusal. Credentials that are
  // incomplete or empty give "auth param error", complete ones that do not match give "auth
  // error".
  const std::vector<Case> cases = {
      {"the key", Key(), 200, "{\"code\":0,"},
      {"a signature", kSignedAt1797936811, 200, "{\"code\":0,"},
      {"an old signature (the time is not checked)", kSignedAt1000, 200, "{\"code\":0,"},
      {"a wrong key", "api_key=0123456789abcdef0123456789abcdef", 401, Refusal("auth error")},
      {"a signature made with another key", kSignedWithOtherKey, 401, Refusal("auth error")},
      {"a signature in capitals", "req_time=1000&req_sign=1AF6BA19E7084D67B434917C48F993A9", 401,
       Refusal("auth error")},
      {"a signature without its time", "req_sign=1af6ba19e7084d67b434917c48f993a9", 401,
       Refusal("auth param error")},
      {"a time without a signature", "req_time=1000", 401, Refusal("auth param error")},
      {"an empty key", "api_key=", 401, Refusal("auth param error")},
      {"nothing", "x=1", 401, Refusal("auth param error")},
  };
  int stored = 1;  // the demo article
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto post = PostArticle(c.auth, "title=T&content=C");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, c.status);
    EXPECT_EQ(post->body.substr(0, c.body_start.size()), c.body_start);
    auto drafts = client_->Get("/?rest-api=draft_list&" + c.auth);
    ASSERT_TRUE(drafts);
    EXPECT_EQ(drafts->status, c.status);
    EXPECT_EQ(drafts->body.substr(0, c.body_start.size()), c.body_start);
    auto update =
        client_->Post("/?rest-api=article_update", c.auth + "&id=1&title=" + c.what, kForm);
    ASSERT_TRUE(update);
    EXPECT_EQ(update->status, c.status);
    // The key may also stand in the query of a post.
    auto in_query = client_->Post("/?rest-api=article_post&" + c.auth, "title=Q&content=C", kForm);
    ASSERT_TRUE(in_query);
    EXPECT_EQ(in_query->status, c.status);
    // An accepted case adds two articles, one with the credentials in the body and one with them
    // in the query; the update changes article 1 and adds none. The three accepted cases bring the
    // count from 1 to 7, where it stays for the refused ones.
    if (c.status == 200) stored += 2;
    EXPECT_EQ(blog_->Posts().size(), static_cast<size_t>(stored));
  }
  // Reading calls need no key.
  auto sorts = client_->Get("/?rest-api=sort_list&api_key=wrong");
  ASSERT_TRUE(sorts);
  EXPECT_EQ(sorts->status, 200);
  auto list = client_->Get("/?rest-api=article_list");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->status, 200);
}

TEST_F(ProBlog, AnUploadNeedsTheKey) {
  Start(ProOptions());
  auto upload = UploadFile("a.png", ProFixture("samples/red-4x3.png"), "file", false);
  ASSERT_TRUE(upload);
  EXPECT_EQ(upload->status, 401);
  EXPECT_EQ(upload->body, Refusal("auth param error"));
  // The key is checked before the file is kept.
  EXPECT_TRUE(blog_->Uploads().empty());
}

TEST_F(ProBlog, TheSwitchedOffApiAnswersApiIsClosedButForTheArticleList) {
  demo_blog::Options options = ProOptions();
  options.api_enabled = false;
  Start(options);
  struct Call {
    const char* what;
    // Held as a function so that the request is sent inside the loop, under the trace that names
    // it, and not while the table is built.
    std::function<httplib::Result()> send;
  };
  const std::vector<Call> calls = {
      {"sort_list", [&] { return client_->Get("/?rest-api=sort_list&" + Key()); }},
      {"article_post", [&] { return PostArticle(Key(), "title=T&content=C"); }},
      {"article_update",
       [&] { return client_->Post("/?rest-api=article_update", Key() + "&id=1&title=T", kForm); }},
      {"article_detail", [&] { return client_->Get("/?rest-api=article_detail&id=1"); }},
      {"draft_list", [&] { return client_->Get("/?rest-api=draft_list&" + Key()); }},
      {"upload", [&] { return UploadFile("a.png", ProFixture("samples/red-4x3.png")); }},
  };
  for (const Call& call : calls) {
    SCOPED_TRACE(call.what);
    auto answer = call.send();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);
    EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json; charset=UTF-8");
    EXPECT_EQ(answer->body, Refusal("api is closed"));
  }
  auto list = client_->Get("/?rest-api=article_list");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->status, 200);
  // Just the demo article is left, so the closed API did not store the post it was sent.
  EXPECT_EQ(blog_->Posts().size(), 1u);
  EXPECT_TRUE(blog_->Uploads().empty());

  // The switch works on the running blog. The next post gets id 2, which shows that the refused
  // one used up no id.
  blog_->SetApiEnabled(true);
  auto post = PostArticle(Key(), "title=T&content=C");
  ASSERT_TRUE(post);
  EXPECT_EQ(post->body, PostedId(2));
}

// Uses the default limit of 50. A post is refused when more articles than the limit are already
// published: the fiftieth post finds 50 and passes as article 51, the next one finds 51 and is
// refused.
TEST_F(ProBlog, AnUnregisteredInstallRefusesThe51stArticleOfAFreshBlog) {
  Start(ProOptions());
  // The demo article and fifty more make fifty-one published articles.
  for (int n = 1; n <= 50; ++n) {
    auto post = PostArticle(Key(), "title=Post+" + std::to_string(n) + "&content=C");
    ASSERT_TRUE(post);
    ASSERT_EQ(post->body, PostedId(n + 1));
  }
  // A draft would not add to the published count, yet it is refused too, because the count is
  // checked before the draft flag matters.
  for (const std::string draft : {"n", "y"}) {
    SCOPED_TRACE("draft=" + draft);
    auto refused = PostArticle(Key(), "title=One+too+many&content=C&draft=" + draft);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    EXPECT_EQ(refused->body, Refusal("未注册的版本"));
  }
  EXPECT_EQ(blog_->Posts().size(), 51u);
  // An update still goes through, and turning an article into a draft
  // brings the count down and lets one post through again.
  auto update = client_->Post("/?rest-api=article_update",
                              Key() + "&id=51&title=Post+50&content=C&draft=y", kForm);
  ASSERT_TRUE(update);
  EXPECT_EQ(update->body, "{\"code\":0,\"msg\":\"ok\",\"data\":\"\"}");
  // With article 51 now a draft, 50 published ones are left and one post fits. It gets id 52, as
  // the two refused posts took no id, and it fills the blog again, so the post after it is
  // refused.
  auto again = PostArticle(Key(), "title=Room+again&content=C");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->body, PostedId(52));
  auto full = PostArticle(Key(), "title=Full+again&content=C");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->body, Refusal("未注册的版本"));
}

TEST_F(ProBlog, TheLimitCountsPublishedArticlesOnlyAndCanBeChangedOrLifted) {
  struct Case {
    const char* what;
    bool registered;
    int limit;
    int accepted;  // published posts accepted on a blog with its demo article
  };
  // The demo article counts as one. With a limit of 2 the posts find 1, 2 and then 3 articles, so
  // two pass. With a limit of 0 the demo article alone is already over it and none pass. A
  // registered blog takes all six.
  for (const Case& c : {Case{"a limit of 2", false, 2, 2}, Case{"a limit of 0", false, 0, 0},
                        Case{"registered", true, 2, 6}}) {
    SCOPED_TRACE(c.what);
    demo_blog::Options options = ProOptions();
    options.registered = c.registered;
    options.article_limit = c.limit;
    // Each case gets a new blog, so its count starts from the demo article again.
    Start(options);
    // Drafts and future articles are not counted while there is room.
    if (c.limit > 0) {
      // These have to come before the loop, since a full blog refuses drafts as well. If the two
      // were counted, the blog with a limit of 2 would hold 3 from the start and accept none of
      // the posts below. With a limit of 0 they would be refused, hence the condition.
      ASSERT_EQ(PostArticle(Key(), "title=D&content=C&draft=y")->status, 200);
      ASSERT_EQ(PostArticle(Key(), "title=F&content=C&post_date=2099-01-01")->status, 200);
    }
    int accepted = 0;
    for (int n = 0; n < 6; ++n) {
      if (PostArticle(Key(), "title=P&content=C")->status == 200) ++accepted;
    }
    EXPECT_EQ(accepted, c.accepted);
  }
}

TEST_F(ProBlog, UploadsAreStoredAndServedAtTheAbsoluteAddressItAnswers) {
  Start(ProOptions());
  // The length is given because the data holds zero bytes; without it the string would end at the
  // first of them.
  const std::string gif(
      "GIF89a\x03\x00\x02\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04"
      "\x00\x00\x00\x00\x00,\x00\x00\x00\x00\x03\x00\x02\x00\x00\x02\x02D\x01\x00;",
      43);
  struct Case {
    std::string file_name;
    std::string bytes;
    std::string mime_type;
    int width, height;
  };
  // The upper-case JPG shows that the extension is matched without regard to case. The two JPEG
  // cases send the same bytes under different names and still get a record each.
  const std::vector<Case> cases = {
      {"red-4x3.png", ProFixture("samples/red-4x3.png"), "image/png", 4, 3},
      {"blue-5x2.JPG", ProFixture("samples/blue-5x2.jpg"), "image/jpeg", 5, 2},
      {"photo.jpeg", ProFixture("samples/blue-5x2.jpg"), "image/jpeg", 5, 2},
      {"dot.gif", gif, "image/gif", 3, 2},
  };
  int media_id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file_name);
    auto upload = UploadFile(c.file_name, c.bytes);
    ASSERT_TRUE(upload);
    ASSERT_EQ(upload->status, 200) << upload->body;
    const demo_blog::Upload stored = blog_->Uploads().back();
    // Media ids start at 1 and go up by one with each stored file, apart from the article ids.
    EXPECT_EQ(stored.media_id, ++media_id);
    // The stored path has no leading slash, so one is put between it and the site address.
    EXPECT_EQ(stored.url, blog_->SiteAddress() + "/" + stored.path);
    EXPECT_EQ(stored.path.rfind("content/uploadfile/", 0), 0u);
    EXPECT_TRUE(stored.bytes == c.bytes);
    const std::string escaped = ReplaceSlash(stored.url);
    // The body is compared whole, so the order of the fields counts as well. The file name comes
    // back as sent, capitals included, and file_path is the stored path with "../" before it, its
    // slashes escaped like those in the address and the type.
    EXPECT_EQ(upload->body,
              "{\"code\":0,\"msg\":\"ok\",\"data\":{\"media_id\":" + std::to_string(media_id) +
                  ",\"url\":\"" + escaped + "\",\"file_info\":{\"file_name\":\"" + c.file_name +
                  "\",\"mime_type\":\"" + ReplaceSlash(c.mime_type) + "\",\"size\":" +
                  std::to_string(c.bytes.size()) + ",\"width\":" + std::to_string(c.width) +
                  ",\"height\":" + std::to_string(c.height) + ",\"file_path\":\"..\\/" +
                  ReplaceSlash(stored.path) + "\"}}}");
    // The client already holds host and port, so the site address is cut off and just the path,
    // with its leading slash, is requested.
    auto served = client_->Get(stored.url.substr(blog_->SiteAddress().size()));
    ASSERT_TRUE(served);
    EXPECT_EQ(served->status, 200);
    EXPECT_EQ(served->get_header_value("Content-Type"), c.mime_type);
    EXPECT_TRUE(served->body == c.bytes);
  }
  // Only images by their extension; the file must be in the field "file".
  struct Refused {
    std::string file_name, field, message;
  };
  // zip is refused here because ProOptions leaves the upload extensions at their default; a blog
  // that should take it needs them set in its options.
  for (const Refused& r : {Refused{"notes.txt", "file", "不能上传该类型文件"},
                           Refused{"archive.zip", "file", "不能上传该类型文件"},
                           Refused{"no-extension", "file", "不能上传该类型文件"},
                           Refused{"red.png", "image", "Upload error"}}) {
    SCOPED_TRACE(r.file_name + " as " + r.field);
    // The bytes are those of a real PNG in each case, so the refusal comes from the name or the
    // field and not from the content.
    auto upload = UploadFile(r.file_name, ProFixture("samples/red-4x3.png"), r.field);
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->status, 400);
    EXPECT_EQ(upload->body, Refusal(r.message));
  }
  EXPECT_EQ(blog_->Uploads().size(), cases.size());
  auto missing = client_->Get("/content/uploadfile/209901/none.png");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
}

TEST_F(ProBlog, TextIsStoredAsSentAndListedWithTheDraftFlag) {
  demo_blog::Options options = ProOptions();
  // Without the demo article the first post gets id 1, and the listing below holds nothing but the
  // two posts made here.
  options.demo_article = false;
  Start(options);
  // The emoji, the rare Chinese character and the musical sign take four bytes each in UTF-8, so
  // they would be lost or changed by storage that holds three at most.
  const std::string title = "Emoji 😀 𠀀 title";
  const std::string content = "<p>Smile 😀, thumbs 👍🏽, 𝄞, 中文 &amp; \"q\"</p>";
  // Given as Params, the fields are percent-encoded by httplib, so the text can be written here as
  // it should be stored.
  httplib::Params fields = {{"api_key", kFixtureApiKey},
                            {"title", title},
                            {"content", content},
                            {"sort_id", "2"},
                            {"post_date", "2026-12-01 10:00:00"}};
  auto published = client_->Post("/?rest-api=article_post", fields);
  ASSERT_TRUE(published);
  EXPECT_EQ(published->body, PostedId(1));
  // Adds the flag to the same fields, so the two articles differ in nothing but id and draft.
  fields.emplace("draft", "y");
  auto draft = client_->Post("/?rest-api=article_post", fields);
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->body, PostedId(2));

  const std::vector<demo_blog::Post> posts = blog_->Posts();
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0].title, title);
  EXPECT_EQ(posts[0].content, content);
  EXPECT_EQ(posts[0].sort, 2);
  EXPECT_EQ(posts[0].postdate, "2026-12-01 10:00:00");
  EXPECT_FALSE(posts[0].draft);
  EXPECT_TRUE(posts[1].draft);

  auto json = client_->Get("/posts.json");
  ASSERT_TRUE(json);
  // Compared whole, line breaks included. The double quotes are escaped, while the emoji, the
  // &amp; and the slashes stay as they were sent; the API's own answers escape slashes.
  EXPECT_EQ(
      json->body,
      "[\n  {\"id\": 1, \"title\": \"Emoji 😀 𠀀 title\", \"category\": 2, \"postdate\": "
      "\"2026-12-01 10:00:00\", \"content\": \"<p>Smile 😀, thumbs 👍🏽, 𝄞, 中文 &amp; "
      "\\\"q\\\"</p>\", \"draft\": false},\n  {\"id\": 2, \"title\": \"Emoji 😀 𠀀 title\", "
      "\"category\": 2, \"postdate\": \"2026-12-01 10:00:00\", \"content\": \"<p>Smile 😀, "
      "thumbs 👍🏽, 𝄞, 中文 &amp; \\\"q\\\"</p>\", \"draft\": true}\n]\n");

  // The draft list reads the draft, its title escaped.
  auto drafts = client_->Get("/?rest-api=draft_list&" + Key());
  ASSERT_TRUE(drafts);
  EXPECT_NE(drafts->body.find("\"drafts\":[{\"id\":2,\"title\":\"Emoji 😀 𠀀 title\""),
            std::string::npos)
      << drafts->body;
  // Every call was recorded with its answer.
  const std::vector<demo_blog::ApiRequest> calls = blog_->ApiRequests();
  // The two posts and the draft list. The request for /posts.json is not an API call and is not
  // recorded.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].api, "article_post");
  EXPECT_EQ(calls[0].answer_status, 200);
  EXPECT_EQ(calls[2].api, "draft_list");
}

// A rest-api parameter in second place is ignored and the home page is served as HTML. The path
// makes no difference: /index.php answers API calls as / does.
TEST_F(ProBlog, RestApiMustBeTheFirstQueryParameter) {
  Start(ProOptions());
  auto home = client_->Get("/?foo=1&rest-api=sort_list");
  ASSERT_TRUE(home);
  EXPECT_EQ(home->status, 200);
  EXPECT_EQ(home->get_header_value("Content-Type"), "text/html; charset=UTF-8");
  auto index = client_->Get("/index.php?rest-api=sort_list");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->get_header_value("Content-Type"), "application/json; charset=UTF-8");
  // rfind with position 0 can match at the start only, so this checks how the body begins.
  EXPECT_EQ(index->body.rfind("{\"code\":0,\"msg\":\"ok\",\"data\":{\"sorts\":[", 0), 0u);
}

TEST_F(ProBlog, TheDatabaseRefusesWhatItCannotHoldWithTheHtmlPage) {
  Start(ProOptions());
  // The character takes three bytes in UTF-8, so this title is 1536 bytes long. That it is stored
  // shows that the column's limit of 512 counts characters, not bytes.
  std::string chinese_512;
  for (int i = 0; i < 512; ++i) chinese_512 += "题";
  struct Case {
    const char* what;
    std::string title;
    std::string post_date;
    std::string error;  // empty: stored
  };
  // A date that cannot be read reaches the integer column as an empty text, hence the '' in both
  // date errors. A bare epoch counts as unreadable; it needs an @ before it. An empty post_date is
  // accepted, as the first case shows.
  const std::vector<Case> cases = {
      {"512 characters", chinese_512, "", ""},
      {"513 characters", chinese_512 + "T", "",
       "error: 1406 , Data too long for column 'title' at row 1"},
      {"a Latin-1 byte", "caf\xE9", "",
       "error: 1366 , Incorrect string value: '\\xE9' for column `emlogpro`.`emlog_blog`.`title` "
       "at row 1"},
      {"a date it cannot read", "Bad date", "06/05/2024 at noon",
       "error: 1366 , Incorrect integer value: '' for column `emlogpro`.`emlog_blog`.`date` at "
       "row 1"},
      {"a bare epoch", "Bad date", "1714950489",
       "error: 1366 , Incorrect integer value: '' for column `emlogpro`.`emlog_blog`.`date` at "
       "row 1"},
  };
  size_t stored = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    httplib::Params fields = {{"api_key", kFixtureApiKey},
                              {"title", c.title},
                              {"content", "<p>x</p>"},
                              {"post_date", c.post_date}};
    auto answer = client_->Post("/?rest-api=article_post", fields);
    ASSERT_TRUE(answer);
    // A database error also answers 200, so the status cannot tell it from success; the content
    // type and the body do.
    EXPECT_EQ(answer->status, 200);
    if (c.error.empty()) {
      EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json; charset=UTF-8");
      ++stored;
    } else {
      EXPECT_EQ(answer->get_header_value("Content-Type"), "text/html; charset=UTF-8");
      EXPECT_NE(answer->body.find("<title>提示信息</title>"), std::string::npos);
      // The text before and after the error pins down both its ends, so a message with anything
      // added to it would not match.
      EXPECT_NE(answer->body.find("<br /><br />" + c.error +
                                  "</p><p><a href=\"javascript:history.back(-1);\">"),
                std::string::npos)
          << answer->body.substr(answer->body.find("<div class=\"main\">"));
    }
    // Goes to 2 with the first case and stays there, as the rows that were refused are not stored.
    EXPECT_EQ(blog_->Posts().size(), stored);
  }
}

TEST_F(ProBlog, PublishTimesAreReadAsTheBlogReadsThem) {
  Start(ProOptions());
  struct Case {
    const char* post_date;
    const char* stored;  // in the blog's time zone, UTC+8
  };
  // Parts left out become zero: no seconds gives :00, a date alone gives midnight. Times without a
  // zone are taken as UTC+8. Those with one are converted: 23:08:09Z plus eight hours is 07:08:09
  // the next day, and 01:08:09+02:00 is that same 23:08:09 in UTC. The epoch after the @ stands
  // for the same moment.
  const std::vector<Case> cases = {
      {"2024-05-06 07:08:09", "2024-05-06 07:08:09"},
      {"2024/05/06 07:08", "2024-05-06 07:08:00"},
      {"06 May 2024 07:08:09", "2024-05-06 07:08:09"},
      {"2024-05-06", "2024-05-06 00:00:00"},
      {"@1714950489", "2024-05-06 07:08:09"},
      {"2024-05-05T23:08:09Z", "2024-05-06 07:08:09"},
      {"2024-05-06T01:08:09+02:00", "2024-05-06 07:08:09"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.post_date);
    httplib::Params fields = {
        {"api_key", kFixtureApiKey}, {"title", "T"}, {"content", "C"}, {"post_date", c.post_date}};
    auto answer = client_->Post("/?rest-api=article_post", fields);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200);
    // The cases share one blog, and a new article is added at the end of the list, so the last one
    // is the post just made.
    EXPECT_EQ(blog_->Posts().back().postdate, c.stored);
  }
}

// An oversized body loses all its fields, as in PHP when post_max_size is exceeded, but the query
// is still read. With the key in the body the call fails for lack of a key, 401. With the key in
// the query it gets past that check and fails for lack of a title and content, 400.
TEST_F(ProBlog, ABodyOverThePostLimitArrivesWithoutFields) {
  Start(ProOptions());
  // The content alone is 9 * 1024 * 1024 = 9437184 bytes, which puts the body over the limit.
  const std::string big = Key() + "&title=T&content=" + std::string(9 * 1024 * 1024, 'x');
  auto key_in_body = client_->Post("/?rest-api=article_post", big, kForm);
  ASSERT_TRUE(key_in_body);
  EXPECT_EQ(key_in_body->status, 401);
  EXPECT_EQ(key_in_body->body, Refusal("auth param error"));
  auto key_in_query = client_->Post("/?rest-api=article_post&" + Key(), big, kForm);
  ASSERT_TRUE(key_in_query);
  EXPECT_EQ(key_in_query->status, 400);
  EXPECT_EQ(key_in_query->body, Refusal("parameter error"));
  EXPECT_EQ(blog_->Posts().size(), 1u);
}

}  // namespace
}  // namespace ferrowick::publish::testing
