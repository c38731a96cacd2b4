#include "demo-blog/demo_blog.h"

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "demo-blog/attachments.h"
#include "demo-blog/form_data.h"
#include "demo-blog/pages.h"
#include "demo-blog/pro_api.h"
#include "demo-blog/save_sql.h"

namespace ferrowick::demo_blog {
namespace {

constexpr char kHtml[] = "text/html; charset=UTF-8";
// The header under which the save page keeps a multipart Content-Type; see
// the pre-routing handler.
constexpr char kHiddenContentType[] = "X-Demo-Blog-Multipart-Type";

// The headers the blog's runtime adds to every answer of a page that opened a
// session.
void AddNoCacheHeaders(httplib::Response& res) {
  res.set_header("Expires", "Thu, 19 Nov 1981 08:52:00 GMT");
  res.set_header("Cache-Control", "no-store, no-cache, must-revalidate");
  res.set_header("Pragma", "no-cache");
}

std::string CookieHeader(const httplib::Request& req) {
  std::string joined;
  size_t count = req.get_header_value_count("Cookie");
  for (size_t i = 0; i < count; ++i) {
    if (!joined.empty()) joined += "; ";
    joined += req.get_header_value("Cookie", i);
  }
  return joined;
}

// The form fields of a request body: urlencoded or multipart, as the blog's
// runtime reads $_POST; none for any other body.
Fields BodyFields(const httplib::Request& req) {
  std::string type = req.get_header_value(kHiddenContentType);
  if (type.empty()) type = req.get_header_value("Content-Type");
  if (type.rfind("application/x-www-form-urlencoded", 0) == 0) return ParseUrlencoded(req.body);
  if (type.rfind("multipart/form-data", 0) == 0) {
    if (auto fields = ParseMultipart(req.body, MultipartBoundary(type))) return *fields;
  }
  return {};
}

// Moves a multipart Content-Type (with `any`, every Content-Type) aside so
// that the server library leaves the body as it came and takes a form body
// of any size; see the pre-routing handlers.
void HideContentType(const httplib::Request& req, bool any = false) {
  auto& writable = const_cast<httplib::Request&>(req);
  std::string type = req.get_header_value("Content-Type");
  if (any || type.rfind("multipart/", 0) == 0) {
    writable.headers.erase("Content-Type");
    writable.headers.emplace(kHiddenContentType, type);
  }
}

// The "hide" value the save page writes: the posted "ishide" unless it is
// empty (as PHP sees "" and "0") or the post asks to publish ("pubdf").
std::string HideValue(const Post& post) {
  if (post.ishide.empty() || post.ishide == "0" || FindField(post.fields, "pubdf")) return "n";
  return post.ishide;
}

}  // namespace

struct DemoBlog::State {
  explicit State(Options o)
      : options(std::move(o)),
        random(std::random_device{}()),
        attachments([this] { return options.blog_url.empty() ? Site() : options.blog_url; },
                    [this] {
                      return options.clock ? options.clock()
                                           : static_cast<long long>(std::time(nullptr));
                    }) {
    if (options.pro) {
      pro = std::make_unique<ProApi>(
          options, [this] { return options.blog_url.empty() ? Site() : options.blog_url; });
    }
  }

  Options options;
  std::unique_ptr<ProApi> pro;  // the emlog pro API, in that mode
  demo_blog::Attachments attachments;  // emlog 6: the attachment pages
  httplib::Server server;
  std::thread thread;
  std::atomic<int> port{-1};

  mutable std::mutex mutex;  // guards everything below
  std::mt19937_64 random;
  std::string auth_cookie_name;
  std::string token_cookie_name;
  // The auth cookie values handed out (decoded) whose sessions are open, each
  // with the saves it has left (0: no limit).
  std::map<std::string, int> sessions;
  std::string last_token;
  std::vector<Post> posts;
  std::vector<Post> saves;
  std::vector<LoginAttempt> logins;

  std::string RandomText(size_t length, std::string_view alphabet) {
    std::lock_guard lock(mutex);
    return RandomTextLocked(length, alphabet);
  }
  std::string RandomTextLocked(size_t length, std::string_view alphabet) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    return text;
  }

  std::string Site() const { return "http://127.0.0.1:" + std::to_string(port.load()); }

  bool LoggedIn(const Fields& cookies) {
    std::lock_guard lock(mutex);
    auto value = FindField(cookies, auth_cookie_name);
    return value && sessions.count(*value) > 0;
  }

  // One save of the client's session answered with a redirect; the session
  // ends when that was the last its budget allowed.
  void CountSave(const Fields& cookies) {
    std::lock_guard lock(mutex);
    auto value = FindField(cookies, auth_cookie_name);
    if (!value) return;
    auto session = sessions.find(*value);
    if (session == sessions.end() || session->second == 0) return;
    if (--session->second == 0) sessions.erase(session);
  }

  // The form token: the token cookie's value when the client sends one,
  // otherwise a new token that the answer sets as that cookie.
  std::string Token(const Fields& cookies, httplib::Response& res) {
    std::lock_guard lock(mutex);
    if (auto value = FindField(cookies, token_cookie_name)) return *value;
    last_token = RandomTextLocked(32, "0123456789abcdef");
    res.set_header("Set-Cookie", token_cookie_name + "=" + last_token + "; path=/");
    return last_token;
  }

  // The session the blog's runtime opens on the login page: a new session
  // cookie when the client sends none.
  void OpenSession(const Fields& cookies, httplib::Response& res) {
    if (!FindField(cookies, "PHPSESSID")) {
      res.set_header(
          "Set-Cookie",
          "PHPSESSID=" + RandomText(26, "0123456789abcdefghijklmnopqrstuv") + "; path=/");
    }
    AddNoCacheHeaders(res);
  }

  std::string PublishTimeNow() const {
    std::time_t now =
        std::time(nullptr) + static_cast<std::time_t>(options.utc_offset_minutes) * 60;
    std::tm parts{};
    gmtime_r(&now, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &parts);
    return buffer;
  }

  void Login(const httplib::Request& req, httplib::Response& res, const Fields& cookies);
  void AdminPage(const httplib::Request& req, httplib::Response& res);
  void WritePage(const httplib::Request& req, httplib::Response& res);
  void Save(const httplib::Request& req, httplib::Response& res);
  void AttachmentPage(const httplib::Request& req, httplib::Response& res);
  void SaveChecked(Post& post, const Fields& cookies, httplib::Response& res);
  std::vector<Post> StoredPosts() const {
    std::lock_guard lock(mutex);
    return posts;
  }
  std::vector<Post> AllPosts() const { return pro ? pro->Posts() : StoredPosts(); }
  void Routes();
  void ListingRoutes();
  void ProRoutes();
};

void DemoBlog::State::Login(const httplib::Request& req, httplib::Response& res,
                            const Fields& cookies) {
  Fields fields = req.method == "POST" ? BodyFields(req) : Fields{};
  LoginAttempt attempt{.user = FindField(fields, "user").value_or(""),
                       .pw = FindField(fields, "pw").value_or(""),
                       .user_agent = req.get_header_value("User-Agent"),
                       .content_type = req.get_header_value("Content-Type"),
                       .raw_body = req.body};
  std::string user = TrimPhp(attempt.user);
  std::string pw = TrimPhp(attempt.pw);
  OpenSession(cookies, res);
  std::string message;
  if (user.empty() || pw.empty()) {
    message = "";
  } else if (user != TrimPhp(options.account)) {
    message = "用户名错误，请重新输入";
  } else if (pw != TrimPhp(options.password)) {
    message = "密码错误，请重新输入";
  } else {
    attempt.accepted = true;
  }
  if (attempt.accepted) {
    std::string value = options.account + "||" + RandomText(32, "0123456789abcdef");
    {
      std::lock_guard lock(mutex);
      sessions[value] = options.session_posts > 0 ? options.session_posts : 0;
    }
    res.set_header("Set-Cookie", auth_cookie_name + "=" + EncodeCookieValue(value) + "; path=/");
    res.status = 302;
    res.set_header("Location", "./");
    res.set_content("", kHtml);
  } else {
    res.status = 200;
    res.set_content(LoginPage(Site(), message), kHtml);
  }
  std::lock_guard lock(mutex);
  logins.push_back(std::move(attempt));
}

void DemoBlog::State::AdminPage(const httplib::Request& req, httplib::Response& res) {
  Fields cookies = ParseCookies(CookieHeader(req));
  std::string action = req.get_param_value("action");
  if (action == "login") return Login(req, res, cookies);
  if (action == "logout") {
    res.set_header("Set-Cookie",
                   auth_cookie_name + "=+; expires=Thu, 01-Jan-1970 00:00:01 GMT; path=/");
    res.status = 302;
    res.set_header("Location", "../");
    res.set_content("", kHtml);
    return;
  }
  if (!LoggedIn(cookies)) return res.set_content(LoginPage(Site(), ""), kHtml);
  int count;
  {
    std::lock_guard lock(mutex);
    count = static_cast<int>(posts.size());
  }
  res.set_content(AdminStartPage(options.blog_name, count), kHtml);
}

void DemoBlog::State::WritePage(const httplib::Request& req, httplib::Response& res) {
  Fields cookies = ParseCookies(CookieHeader(req));
  if (!LoggedIn(cookies)) return res.set_content(LoginPage(Site(), ""), kHtml);
  std::string token = Token(cookies, res);
  res.set_content(
      demo_blog::WritePage(options.blog_name, options.categories, PublishTimeNow(), token), kHtml);
}

void DemoBlog::State::Save(const httplib::Request& req, httplib::Response& res) {
  Fields cookies = ParseCookies(CookieHeader(req));
  Post post;
  post.arrived = std::chrono::steady_clock::now();
  post.fields = BodyFields(req);
  auto field = [&](std::string_view name) { return FindField(post.fields, name).value_or(""); };
  post.title = TrimPhp(field("title"));
  post.content = TrimPhp(field("content"));
  post.excerpt = TrimPhp(field("excerpt"));
  post.sort_text = field("sort");
  post.sort = IntVal(post.sort_text);
  post.tag = TrimPhp(field("tag"));
  post.postdate = TrimPhp(field("postdate"));
  post.alias = TrimPhp(field("alias"));
  post.password = TrimPhp(field("password"));
  post.allow_remark = field("allow_remark");
  post.ishide = field("ishide");
  post.gid = field("gid");
  post.author = field("author");
  post.token = FindField(post.fields, "token").value_or(req.get_param_value("token"));
  post.content_type = req.has_header(kHiddenContentType) ? req.get_header_value(kHiddenContentType)
                                                         : req.get_header_value("Content-Type");
  post.cookie_header = CookieHeader(req);
  post.user_agent = req.get_header_value("User-Agent");
  post.referer = req.get_header_value("Referer");
  post.raw_body = req.body;

  if (options.save_status != 0) {
    res.status = options.save_status;
    res.set_content(
        MessagePage("demo blog: the save page answers " + std::to_string(options.save_status)),
        kHtml);
  } else if (!LoggedIn(cookies)) {
    res.set_content(LoginPage(Site(), ""), kHtml);
  } else {
    SaveChecked(post, cookies, res);
    if (res.status == 302) CountSave(cookies);
  }
  post.answer_status = res.status == -1 ? 200 : res.status;
  {
    std::lock_guard lock(mutex);
    saves.push_back(post);
  }
  if (options.on_save) options.on_save(post);
}

// attachment.php: the two upload actions and the list, behind the login
// check (neither upload checks a token); any other action gets the list.
void DemoBlog::State::AttachmentPage(const httplib::Request& req, httplib::Response& res) {
  Fields cookies = ParseCookies(CookieHeader(req));
  if (!LoggedIn(cookies)) return res.set_content(LoginPage(Site(), ""), kHtml);
  const std::string action = req.get_param_value("action");
  const long long logid = std::atoll(req.get_param_value("logid").c_str());
  if (req.method == "POST" && (action == "upload" || action == "upload_multi")) {
    const std::string type = req.has_header(kHiddenContentType)
                                 ? req.get_header_value(kHiddenContentType)
                                 : req.get_header_value("Content-Type");
    return attachments.Upload(action == "upload_multi", logid, req.body, type, res);
  }
  std::string token;
  {
    std::lock_guard lock(mutex);
    token = FindField(cookies, token_cookie_name).value_or("");
  }
  attachments.List(
      logid, token, token_cookie_name, [this] { return RandomText(32, "0123456789abcdef"); }, res);
}

// The save page behind the login check: the token, then the statements the
// blog sends its database (the repeat check, then the insert unless the post
// repeats one), each of which the database may refuse.
void DemoBlog::State::SaveChecked(Post& post, const Fields& cookies, httplib::Response& res) {
  if (post.token != Token(cookies, res)) {
    res.set_content(MessagePage("权限不足，token error"), kHtml);
    return;
  }
  const std::string hide = HideValue(post);
  const std::optional<long long> time = PostTime(post.postdate, options.utc_offset_minutes);
  PostRow row{.title = post.title,
              .alias = post.alias,
              .content = post.content,
              .excerpt = post.excerpt,
              .author = post.author.empty() ? "1" : std::to_string(IntVal(post.author)),
              .sortid = std::to_string(post.sort),
              .date = time ? std::to_string(*time) : "",
              .allow_remark = post.allow_remark.empty() ? "n" : post.allow_remark,
              .hide = hide,
              .password = post.password};
  // The title is compared with the stored ones in the repeat check, which a
  // 3-byte connection refuses for a title it cannot hold.
  if (options.utf8mb3 && Utf8mb3ErrorAt(row.title) != std::string_view::npos) {
    res.set_content(MessagePage(SqlFailureMessage(RepeatCheckSql(row), TitleCollationError())),
                    kHtml);
    return;
  }
  {
    std::lock_guard lock(mutex);
    bool repeat = false;
    for (const Post& stored : posts) {
      if (time && stored.title == post.title &&
          PostTime(stored.postdate, options.utc_offset_minutes) == time) {
        repeat = true;
      }
    }
    if (!repeat) {
      if (auto error = InsertError(row, options.utf8mb3)) {
        res.set_content(MessagePage(SqlFailureMessage(InsertSql(row), *error)), kHtml);
        return;
      }
      post.id = static_cast<int>(posts.size()) + 1;
      post.draft = hide == "y";
      post.answer_status = 302;
      posts.push_back(post);
    }
  }
  res.status = 302;
  res.set_header("Location", hide == "y" ? "./admin_log.php?pid=draft&active_savedraft=1"
                                         : "./admin_log.php?active_post=1");
  res.set_content("", kHtml);
}

void DemoBlog::State::Routes() {
  if (pro) return ProRoutes();
  // The server library parses multipart bodies itself and keeps no raw bytes;
  // the blog parses them as its runtime does and records them byte for byte,
  // so for the save page the Content-Type is moved aside before the library
  // reads the body. The request object is the server's own, not a constant.
  server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
    if (req.path == "/admin/save_log.php" && req.has_header("Content-Type")) {
      HideContentType(req);
    }
    if (req.path == "/admin/attachment.php" && req.has_header("Content-Type")) {
      HideContentType(req, true);
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  auto admin = [this](const httplib::Request& req, httplib::Response& res) { AdminPage(req, res); };
  server.Get("/admin/", admin);
  server.Post("/admin/", admin);
  server.Get("/admin/index.php", admin);
  server.Post("/admin/index.php", admin);
  server.Get("/admin/write_log.php",
             [this](const httplib::Request& req, httplib::Response& res) { WritePage(req, res); });
  server.Post("/admin/save_log.php",
              [this](const httplib::Request& req, httplib::Response& res) { Save(req, res); });
  auto attachment = [this](const httplib::Request& req, httplib::Response& res) {
    AttachmentPage(req, res);
  };
  server.Get("/admin/attachment.php", attachment);
  server.Post("/admin/attachment.php", attachment);
  server.Get("/content/uploadfile/.*", [this](const httplib::Request& req, httplib::Response& res) {
    if (!attachments.Serve(req.path, res)) res.status = 404;
  });
  ListingRoutes();
}

void DemoBlog::State::ListingRoutes() {
  server.Get("/", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(PostsPage(options.blog_name, AllPosts()), kHtml);
  });
  server.Get("/posts.json", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(PostsJson(AllPosts()), "application/json; charset=utf-8");
  });
}

// The emlog pro blog: its API on "/" and "/index.php" (any other query
// there gets the home page, the listing), the uploaded files under
// "/content/uploadfile/", and the listing of the stored articles.
void DemoBlog::State::ProRoutes() {
  server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
    if ((req.path == "/" || req.path == "/index.php") && req.has_header("Content-Type")) {
      HideContentType(req, true);
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  auto api = [this](const httplib::Request& req, httplib::Response& res) {
    const std::string type = req.has_header(kHiddenContentType)
                                 ? req.get_header_value(kHiddenContentType)
                                 : req.get_header_value("Content-Type");
    if (pro->Handle(req, type, res)) return;
    res.set_content(PostsPage(options.blog_name, AllPosts()), kHtml);
  };
  server.Get("/", api);
  server.Post("/", api);
  server.Get("/index.php", api);
  server.Post("/index.php", api);
  server.Get("/content/uploadfile/.*", [this](const httplib::Request& req, httplib::Response& res) {
    if (!pro->ServeUpload(req.path, res)) res.status = 404;
  });
  server.Get("/posts.json", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(PostsJson(AllPosts()), "application/json; charset=utf-8");
  });
}

DemoBlog::DemoBlog(Options options) : state_(std::make_unique<State>(std::move(options))) {
  state_->auth_cookie_name =
      "EM_AUTHCOOKIE_" +
      state_->RandomText(32, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
  state_->token_cookie_name = "EM_TOKENCOOKIE_" + state_->RandomText(32, "0123456789abcdef");
  state_->Routes();
}

DemoBlog::~DemoBlog() { Stop(); }

int DemoBlog::Start(int port) {
  if (state_->thread.joinable()) return state_->port;
  int bound = port == 0 ? state_->server.bind_to_any_port("127.0.0.1")
                        : (state_->server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound < 0) return -1;
  state_->port = bound;
  state_->thread = std::thread([this] { state_->server.listen_after_bind(); });
  // Stop only takes effect once the server runs.
  while (!state_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return bound;
}

void DemoBlog::Stop() {
  StopListening();
  if (state_->thread.joinable()) state_->thread.join();
}

void DemoBlog::StopListening() { state_->server.stop(); }

int DemoBlog::port() const { return state_->port; }

std::string DemoBlog::SiteAddress() const { return state_->Site(); }

std::vector<Post> DemoBlog::Posts() const { return state_->AllPosts(); }

std::vector<ApiRequest> DemoBlog::ApiRequests() const {
  return state_->pro ? state_->pro->Requests() : std::vector<ApiRequest>{};
}

std::vector<Upload> DemoBlog::Uploads() const {
  return state_->pro ? state_->pro->Uploads() : std::vector<Upload>{};
}

void DemoBlog::SetApiEnabled(bool enabled) {
  if (state_->pro) state_->pro->SetApiEnabled(enabled);
}

std::vector<Attachment> DemoBlog::Attachments() const { return state_->attachments.Stored(); }

std::vector<std::string> DemoBlog::AttachmentUploadBodies() const {
  return state_->attachments.UploadBodies();
}

std::vector<Post> DemoBlog::SaveRequests() const {
  std::lock_guard lock(state_->mutex);
  return state_->saves;
}

std::vector<LoginAttempt> DemoBlog::Logins() const {
  std::lock_guard lock(state_->mutex);
  return state_->logins;
}

std::string DemoBlog::LastToken() const {
  std::lock_guard lock(state_->mutex);
  return state_->last_token;
}

}  // namespace ferrowick::demo_blog
