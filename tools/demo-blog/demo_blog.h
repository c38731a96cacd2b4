// The demo blog: an HTTP server on 127.0.0.1 that answers the admin pages of
// an emlog 6.0.0 blog the way a stock install does (login, admin start page,
// write page with its form token and categories, save page), so the program
// can log in and post without a real blog; in emlog pro mode (Options::pro)
// it answers the REST API of an emlog pro 2.6 blog instead. It keeps every
// post it accepts in memory and lists them at "/" (HTML) and "/posts.json"
// (JSON). Tests use it in-process; the ferrowick-demo-blog program serves it
// from the command line.
// All texts here are UTF-8, as the real blog speaks them.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ferrowick::demo_blog {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct Category {
  int id = 0;
  std::string name;  // plain text; the pages HTML-escape it
};

// One request to the save page, with the fields as the blog parsed them.
struct Post {
  int id = 0;         // 1, 2, … in the order of acceptance; 0 when not stored
  std::string title;  // the fields as posted, trimmed where the blog trims
  std::string content;
  std::string excerpt;
  int sort = -1;          // the "sort" field read as an integer, as the blog does
  std::string sort_text;  // the "sort" field as posted
  std::string tag;
  std::string postdate;
  std::string alias;
  std::string password;
  std::string allow_remark;
  std::string ishide;  // the "ishide" field as posted
  // Stored hidden, as a draft: the blog hides a post whose "ishide" field is
  // "y" (a post with a "pubdf" field is published whatever "ishide" says).
  bool draft = false;
  std::string gid;
  std::string author;
  std::string token;
  // Every form field in the order it arrived (name, value).
  std::vector<std::pair<std::string, std::string>> fields;
  // The request as it arrived: its Content-Type, Cookie and User-Agent header
  // values, its Referer, and its body byte for byte.
  std::string content_type;
  std::string cookie_header;
  std::string user_agent;
  std::string referer;
  std::string raw_body;
  int answer_status = 0;  // what the blog answered
  // When the request arrived, on the monotonic clock (the gap between posts).
  std::chrono::steady_clock::time_point arrived{};
};

// One call of the emlog pro REST API, as it arrived and as it was answered.
struct ApiRequest {
  std::string http_method;  // "GET" or "POST"
  std::string api;          // the value of the leading "rest-api" query parameter
  std::string target;       // the path and query as sent
  Fields query;             // the query parameters, decoded, in order
  Fields fields;            // the form fields of the body (files left out)
  std::string content_type;
  std::string user_agent;
  std::string raw_body;
  int answer_status = 0;
  std::string answer_body;
};

// One file the emlog pro API's upload call stored.
struct Upload {
  int media_id = 0;
  std::string file_name;  // the name the client gave
  std::string path;       // "content/uploadfile/YYYYMM/NAME" under the site root
  std::string url;        // the absolute address the blog answered with
  std::string mime_type;  // sniffed from the bytes
  std::string bytes;
  int width = 0;
  int height = 0;
};

// emlog 6: one stored attachment, as the blog's attachment table keeps it.
struct Attachment {
  int aid = 0;
  long long blogid = 0;   // the logid it was uploaded with
  std::string filename;   // as the client named it
  std::string path;       // "content/uploadfile/YYYYMM/NAME"
  std::string mime_type;  // by the extension
  std::string bytes;
  int width = 0;
  int height = 0;
  // The thumbnail the blog made for an image over 420×460 (its own row,
  // never listed): the same name with "thum-" before it, and its size.
  bool thumbnail = false;
  int thumb_width = 0;
  int thumb_height = 0;
};

// One request to the login page.
struct LoginAttempt {
  std::string user;  // the "user" field as posted, before trimming
  std::string pw;    // the "pw" field as posted; kept in memory only
  std::string user_agent;
  std::string content_type;
  std::string raw_body;
  bool accepted = false;
};

struct Options {
  // The administrator's account and password, trimmed like the posted ones.
  // There is no built-in password: with an empty one every login fails, as
  // the blog refuses empty passwords.
  std::string account = "admin";
  std::string password;
  std::vector<Category> categories = {{1, "科技新闻"}, {2, "Tech"}, {3, "Life & Travel"}};
  std::string blog_name = "点滴记忆";
  // The blog's time zone, as minutes east of UTC (the write page's default
  // publish time is written in it).
  int utc_offset_minutes = 8 * 60;
  // 0: the save page behaves like the blog's. Another value: every save
  // request is recorded and answered with that status and nothing is stored.
  int save_status = 0;
  // 0: a login session never expires. N > 0: a login session ends after N
  // saves answered with a redirect (stored, repeated or drafts); from then on
  // the admin pages and the save page answer as they do without a login,
  // until the client logs in again, which starts a new session of N saves.
  int session_posts = 0;
  // false: the blog's database connection is utf8mb4 and takes any UTF-8.
  // true: it is MySQL's 3-byte `utf8`, so a save whose title, alias, content,
  // excerpt or password holds a 4-byte character (or any text that is not
  // 3-byte UTF-8) is refused with the blog's SQL error page, nothing stored.
  bool utf8mb3 = false;
  // Called on the server's thread for every save request, after it is
  // recorded and before it is answered.
  std::function<void(const Post&)> on_save;

  // false: the blog is an emlog 6.0.0 and answers its admin pages (all of the
  // above). true: it is an emlog pro 2.6 and answers its REST API at
  // "/?rest-api=NAME" (and "/index.php?rest-api=NAME") instead; the emlog 6
  // admin pages are not served. The options below apply to this mode.
  bool pro = false;
  // The API key (32 hex digits on a real blog). Requests authenticate with
  // `api_key=KEY` or with `req_time=T&req_sign=md5(T + KEY)`. An empty key
  // accepts no request that needs one.
  std::string api_key;
  // The admin switch of the API; while it is off every call but article_list
  // answers 400 "api is closed". DemoBlog::SetApiEnabled turns it at run time.
  bool api_enabled = true;
  // An unregistered install refuses every new article (400 "未注册的版本")
  // once more than `article_limit` articles are published; a registered one
  // has no limit.
  bool registered = false;
  int article_limit = 50;
  // The installer's demo post ("演示文章", article 1, published, counted by
  // the limit) that a fresh install holds.
  bool demo_article = true;
  // The file extensions (lowercase, without the dot) the upload call takes;
  // anything else is refused with 400 "不能上传该类型文件".
  std::vector<std::string> upload_extensions = {"jpg", "jpeg", "png", "gif"};
  // The blog's address as it writes it into its answers (the article, tag
  // and upload addresses); empty: the address it serves on.
  std::string blog_url;
  // The blog's clock as a Unix time; empty: the system's. Dates that are
  // "now", the future-date check and the stored names of uploads read it.
  std::function<long long()> clock;
  // Called on the server's thread for every API call once its answer is made
  // and recorded; the answer goes out when it returns, so a test may hold a
  // call here (to count calls in flight) or take the blog away.
  std::function<void(const ApiRequest&)> on_api;
};

class DemoBlog {
 public:
  explicit DemoBlog(Options options = {});
  ~DemoBlog();  // stops the server
  DemoBlog(const DemoBlog&) = delete;
  DemoBlog& operator=(const DemoBlog&) = delete;

  // Binds 127.0.0.1 on `port` (0: a free one) and serves on a thread of its
  // own. Returns the bound port, or -1 when the port cannot be bound.
  int Start(int port = 0);
  // Stops serving; safe to call from any thread, more than once.
  void Stop();
  // Closes the listening socket and ends each open connection after the
  // request it is serving, without waiting for the server thread: a request
  // handler (`on_save`) may call it to take the blog away at an exact point.
  void StopListening();

  int port() const;
  // "http://127.0.0.1:<port>", the blog site address to log in to.
  std::string SiteAddress() const;

  // The posts the blog stored, oldest first. In emlog pro mode: the articles
  // it holds (the demo article first when there is one), with `postdate` the
  // stored publish time as "YYYY-MM-DD HH:MM:SS" in the blog's time zone,
  // `tag` the `tags` field as sent and `draft` for a draft.
  std::vector<Post> Posts() const;
  // Every request the save page received, stored or not, oldest first.
  std::vector<Post> SaveRequests() const;
  std::vector<LoginAttempt> Logins() const;
  // emlog pro mode: every API call received, oldest first; the files the
  // upload call stored; the API switch.
  std::vector<ApiRequest> ApiRequests() const;
  std::vector<Upload> Uploads() const;
  void SetApiEnabled(bool enabled);
  // emlog 6: the attachments stored (thumbnails not listed), and the body of
  // every request to the two upload actions, byte for byte, oldest first.
  std::vector<Attachment> Attachments() const;
  std::vector<std::string> AttachmentUploadBodies() const;

  // The value of the token the write page hands out to a client that has no
  // token cookie yet is new each time; this is the last one handed out.
  std::string LastToken() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace ferrowick::demo_blog
