/*
 * Answers the demo blog's REST calls from articles, tags and uploads held in memory. Handle splits
 * a request into query, form fields and file parts, checks the call's name, the API switch and the
 * key in that order, and passes it to the method for that call. Posting and updating an article
 * both go through Fill, which reads the fields and builds the SQL text a refusal shows, and then
 * LinkTags, which ties the article to the shared tag list. Handle holds the mutex through all of
 * this, so the private methods take no lock themselves, while Posts, Requests and Uploads lock and
 * return copies.
 */
#include "demo-blog/pro_api.h"

#include <algorithm>
#include <ctime>

#include "demo-blog/form_data.h"
#include "demo-blog/pro_answers.h"
#include "demo-blog/pro_text.h"
#include "demo-blog/save_sql.h"

namespace ferrowick::demo_blog {
namespace {

// The blog's message page, as emlog pro 2.6 shows a failed statement.
constexpr char kMessagePageHead[] = R"html(<!doctype html>
<html lang="zh-cn">
<head>
    <meta charset="utf-8">
    <meta http-equiv="X-UA-Compatible" content="IE=edge, chrome=1">
    <meta name="renderer" content="webkit">
    <meta name="viewport" content="width=device-width, initial-scale=1, maximum-scale=1">
    <meta name="applicable-device" content="pc,mobile"><title>提示信息</title>
<style>
body {
    background-color:#f8f9fc;
    font-family: Arial;
    font-size: 12px;
    line-height:150%;
}
.main {
    background-color: #ffffff;
    font-size: 14px;
    color: #333333;
    width: 650px;
    margin: 80px auto 0;
    border-radius: 8px;
    padding: 20px;
    list-style: none;
    border: 1px solid #e8e8e8;
    box-shadow: 0 2px 8px rgba(0, 0, 0, 0.08);
    line-height: 1.5;
    transition: all 0.3s ease;
}

.main p {
    margin: 16px 0;
    color: #444444;
}

.main a {
    color: #1890ff;
    text-decoration: none;
    transition: color 0.3s;
}

.main a:hover {
    color: #40a9ff;
    text-decoration: underline;
}
.main p {
    line-height: 18px;
    margin: 10px 20px;
}
a {
    color: #333333;
}
@media (max-width: 768px) {
    .main{
        width: unset;   
    }
}
</style>
</head>
<body>
<div class="main">
<p>)html";
// Closes the paragraph and the box that kMessagePageHead leaves open, so the two must be used as a
// pair.
constexpr char kMessagePageTail[] =
    "</p><p><a href=\"javascript:history.back(-1);\">&larr; "
    "点击返回</a></p></div>\n</body>\n</html>";

// The order must match the values Fill appends: sixteen names, sixteen values, with the constant
// 'y' after the draft flag filling the checked column.
constexpr char kInsertColumns[] =
    "INSERT INTO emlog_blog (title,content,excerpt,author,sortid,cover,date,hide,checked,alias,"
    "top ,sortop ,allow_remark,password,link,template) VALUES (";

// Handle compares with <=, so a body of exactly 8388608 bytes is still parsed and one byte more
// gives no fields.
constexpr size_t kPostMaxSize = 8 * 1024 * 1024;

// A value from the body, or else from the query, as the blog reads its
// authentication parameters.
std::optional<std::string> Either(const Fields& body, const Fields& query, std::string_view name) {
  // A field present in the body wins even when its value is empty; the query is read only when the
  // body lacks the name.
  if (auto value = FindField(body, name)) return value;
  return FindField(query, name);
}

std::string Quoted(std::string_view text) { return "'" + AddSlashes(text) + "'"; }

// The message page of a refused statement: the statement, then the
// database's error, neither escaped, as the blog writes them.
std::string FailurePage(std::string_view sql, std::string_view error) {
  return kMessagePageHead + std::string(sql) + "<br /><br />" + std::string(error) +
         kMessagePageTail;
}

}  // namespace

// Only a reference to the options is kept, so they must outlive this object. The API switch is
// copied instead, because SetApiEnabled changes it later without touching the options.
ProApi::ProApi(const Options& options, std::function<std::string()> site)
    : options_(options), site_(std::move(site)), api_enabled_(options.api_enabled) {
  // The demo article takes id 1, so the first posted article then gets 2. It skips Fill and
  // LinkTags and keeps the defaults of Article: sort_id -1, author 1 and no tags.
  if (options_.demo_article) {
    Article demo;
    demo.id = next_article_id_++;
    demo.title = "演示文章";
    demo.content = "这是一篇演示文章";
    demo.date = Now();
    demo.allow_remark = "y";
    demo.comnum = 1;
    demo.request.title = demo.title;
    demo.request.content = demo.content;
    articles_.push_back(demo);
  }
}

long long ProApi::Now() const {
  return options_.clock ? options_.clock() : static_cast<long long>(std::time(nullptr));
}

std::string ProApi::Date(long long time) const {
  return FormatBlogTime(time, options_.utc_offset_minutes);
}

// An article dated in the future stays hidden until the clock reaches its date; one dated exactly
// now is already visible.
bool ProApi::Published(const Article& article) const {
  return !article.draft && article.date <= Now();
}

// The name comes back HTML-escaped, so callers only add the JSON quoting. An id without a
// category, such as the default -1, gives an empty name.
std::string ProApi::SortName(int sort_id) const {
  for (const Category& category : options_.categories) {
    if (category.id == sort_id) return HtmlEscape(category.name);
  }
  return "";
}

// A non-empty api_key decides alone: if it is wrong, the signature is not tried. Without a key,
// both req_time and req_sign are needed, and the signature must equal the MD5 hex of the time text
// directly followed by the configured key. With neither pair complete the answer is the parameter
// error.
std::optional<ProApi::Answer> ProApi::Authenticate(const Params& query, const Params& body) const {
  const std::string key = Either(body, query, "api_key").value_or("");
  const std::string time = Either(body, query, "req_time").value_or("");
  const std::string sign = Either(body, query, "req_sign").value_or("");
  bool good;
  if (!key.empty()) {
    good = key == options_.api_key;
  } else if (!time.empty() && !sign.empty()) {
    good = sign == Md5Hex(time + options_.api_key);
  } else {
    return Answer{401, Refusal("auth param error")};
  }
  // A blog configured with an empty key refuses everyone; without this test a signature made from
  // the time alone would pass.
  if (good && !options_.api_key.empty()) return std::nullopt;
  return Answer{401, Refusal("auth error")};
}

bool ProApi::Handle(const httplib::Request& req, const std::string& body_type,
                    httplib::Response& res) {
  // Both early returns leave the response untouched, so the caller can go on to answer the request
  // itself. The parameter has to come first: "/?a=1&rest-api=upload" is not taken as an API call.
  const size_t question = req.target.find('?');
  if (question == std::string::npos) return false;
  const std::string query_text = req.target.substr(question + 1);
  if (query_text.rfind("rest-api=", 0) != 0) return false;
  ApiRequest record;
  record.http_method = req.method;
  record.target = req.target;
  record.query = ParseUrlencoded(query_text);
  record.api = Value(record.query, "rest-api");
  record.content_type = body_type;
  record.user_agent = req.get_header_value("User-Agent");
  record.raw_body = req.body;

  // The form body as the runtime reads $_POST and $_FILES; other bodies
  // (JSON among them) give no fields.
  // Like the blog's PHP (post_max_size 8M), a larger body gives no fields.
  std::vector<FormPart> parts;
  // Anything other than a POST keeps parts empty, so a writing call sent as a GET finds no fields
  // and ends in a refusal.
  if (req.method == "POST" && req.body.size() <= kPostMaxSize) {
    if (body_type.rfind("application/x-www-form-urlencoded", 0) == 0) {
      for (auto& [name, value] : ParseUrlencoded(req.body)) {
        FormPart part;
        part.name = name;
        part.value = value;
        parts.push_back(std::move(part));
      }
    } else if (body_type.rfind("multipart/form-data", 0) == 0) {
      // A multipart body that cannot be parsed leaves parts empty and is then treated like a form
      // without fields.
      if (auto read = ParseMultipartParts(req.body, MultipartBoundary(body_type))) parts = *read;
    }
  }
  // File parts stay out of the recorded fields; UploadFile reads them from parts directly.
  for (const FormPart& part : parts) {
    if (!part.has_filename) record.fields.emplace_back(part.name, part.value);
  }

  Answer answer;
  {
    // std::mutex is not recursive, so nothing called inside this block may use Posts, Requests,
    // Uploads, ServeUpload or SetApiEnabled, which lock it again.
    std::lock_guard lock(mutex_);
    const std::string& api = record.api;
    static const std::vector<std::string> kMethods = {
        "sort_list",    "article_post", "article_update", "article_detail",
        "article_list", "draft_list",   "draft_detail",   "upload"};
    // Writing, uploading and both draft calls need the key; the category list and the reading of
    // articles are open.
    const bool keyed = api == "article_post" || api == "article_update" || api == "upload" ||
                       api == "draft_list" || api == "draft_detail";
    // The order of the tests decides which refusal is seen: an unknown name is reported even while
    // the API is closed, and a closed API is reported before a wrong key.
    if (std::find(kMethods.begin(), kMethods.end(), api) == kMethods.end()) {
      answer = {400, Refusal("api method is not exist")};
    } else if (!api_enabled_ && api != "article_list") {
      // The article list is the one call that still answers while the API is switched off.
      answer = {400, Refusal("api is closed")};
    } else if (auto refusal = keyed ? Authenticate(record.query, record.fields) : std::nullopt) {
      answer = *refusal;
    } else if (api == "sort_list") {
      answer = SortList();
    } else if (api == "article_post") {
      Post request;
      request.fields = record.fields;
      request.content_type = body_type;
      request.user_agent = record.user_agent;
      request.raw_body = req.body;
      answer = ArticlePost(record.fields, request);
    } else if (api == "article_update") {
      answer = ArticleUpdate(record.fields);
    } else if (api == "article_detail") {
      answer = ArticleDetail(record.query);
    } else if (api == "article_list") {
      answer = ArticleList(record.query);
    } else if (api == "draft_list") {
      answer = DraftList(record.query);
    } else if (api == "draft_detail") {
      answer = DraftDetail(record.query);
    } else {
      // Only "upload" is left here. A name added to kMethods without a branch of its own would
      // also end up in this call.
      answer = UploadFile(parts);
    }
    // The record is stored under the same lock as the answer, so the requests are listed in the
    // order in which they were handled.
    record.answer_status = answer.status;
    record.answer_body = answer.body;
    requests_.push_back(record);
  }
  res.status = answer.status;
  res.set_content(answer.body,
                  answer.html ? "text/html; charset=UTF-8" : "application/json; charset=UTF-8");
  // Called after the lock is released, so the callback may itself call Posts or Requests without a
  // deadlock.
  if (options_.on_api) options_.on_api(record);
  return true;
}

// Reads the body into the article, then tests the row as the database would. The article is
// changed even when a refusal is returned, so callers pass a local one and store it only on
// success.
std::optional<ProApi::Answer> ProApi::Fill(Article& article, const Params& body,
                                           bool insert) const {
  article.title = TrimPhp(Value(body, "title"));
  article.content = TrimPhp(Value(body, "content"));
  article.excerpt = TrimPhp(Value(body, "excerpt"));
  article.cover = TrimPhp(Value(body, "cover"));
  // A cover given in the body wins; the first image of the content is used only when the cover is
  // empty and auto_cover is exactly "y".
  if (article.cover.empty() && Value(body, "auto_cover") == "y") {
    article.cover = FirstImage(article.content);
  }
  // The defaults of -1 here and 1 for the author apply only when the field is absent; a field sent
  // empty still goes through IntVal.
  auto sort = FindField(body, "sort_id");
  article.sort_id = sort ? IntVal(*sort) : -1;
  auto author = FindField(body, "author_uid");
  article.author = author ? IntVal(*author) : 1;
  article.draft = Value(body, "draft") == "y";
  article.top = Value(body, "top") == "y" ? "y" : "n";
  article.sortop = Value(body, "sortop") == "y" ? "y" : "n";
  article.allow_remark = Value(body, "allow_remark") == "y" ? "y" : "n";
  article.tags_field = Value(body, "tags");
  // An empty date means now, while a date that ProPostTime cannot read leaves the optional empty.
  // That case becomes an empty text in the statement and is refused at the end.
  const std::string post_date = TrimPhp(Value(body, "post_date"));
  std::optional<long long> date = post_date.empty()
                                      ? std::optional<long long>(Now())
                                      : ProPostTime(post_date, options_.utc_offset_minutes);
  article.date = date.value_or(0);

  // The row as the statement carries it; a strict utf8mb4 database refuses
  // the first column it cannot take.
  const std::string date_text = date ? std::to_string(*date) : "";
  const std::string alias = TrimPhp(Value(body, "alias"));
  const std::string password = TrimPhp(Value(body, "password"));
  const std::string link = TrimPhp(Value(body, "link"));
  const std::string templ = TrimPhp(Value(body, "template"));
  // The statement is never run; it exists to be shown on the failure page, and must be complete
  // before refuse is called.
  std::string sql;
  if (insert) {
    sql = kInsertColumns + Quoted(article.title) + "," + Quoted(article.content) + "," +
          Quoted(article.excerpt) + ",'" + std::to_string(article.author) + "','" +
          std::to_string(article.sort_id) + "'," + Quoted(article.cover) + ",'" + date_text +
          "','" + (article.draft ? "y" : "n") + "','y'," + Quoted(alias) + ",'" + article.top +
          "','" + article.sortop + "','" + article.allow_remark + "'," + Quoted(password) + "," +
          Quoted(link) + "," + Quoted(templ) + ")";
  } else {
    sql = "UPDATE emlog_blog SET title=" + Quoted(article.title) +
          ",content=" + Quoted(article.content) + ",excerpt=" + Quoted(article.excerpt) +
          ",sortid='" + std::to_string(article.sort_id) + "',cover=" + Quoted(article.cover) +
          ",date='" + date_text + "',hide='" + (article.draft ? "y" : "n") + "' WHERE gid='" +
          std::to_string(article.id) + "' AND author='" + std::to_string(article.author) + "'";
  }
  // A refused statement is still answered with HTTP status 200, and the html flag makes Handle
  // send it as text/html instead of JSON.
  auto refuse = [&](const std::string& error) {
    return Answer{200, FailurePage(sql, error), true};
  };
  // The first failing entry ends the check, so a bad title hides a bad content.
  const std::pair<const char*, const std::string*> texts[] = {{"title", &article.title},
                                                              {"content", &article.content},
                                                              {"excerpt", &article.excerpt},
                                                              {"cover", &article.cover},
                                                              {"alias", &alias},
                                                              {"password", &password}};
  for (const auto& [column, text] : texts) {
    // The quoted value starts at the first invalid byte and leaves out the valid text before it.
    const size_t bad = Utf8ErrorAt(*text);
    if (bad != std::string::npos) {
      return refuse("error: 1366 , Incorrect string value: '" + PrintableValue(text->substr(bad)) +
                    "' for column `emlogpro`.`emlog_blog`.`" + column + "` at row 1");
    }
    // The column is a char pointer, so it is wrapped in a string_view to compare the text and not
    // the address. A title of 512 characters passes and one of 513 is refused.
    if (std::string_view(column) == "title" && Utf8Length(*text) > 512) {
      return refuse("error: 1406 , Data too long for column 'title' at row 1");
    }
  }
  if (!date) {
    return refuse(
        "error: 1366 , Incorrect integer value: '' for column `emlogpro`.`emlog_blog`.`date` at "
        "row 1");
  }
  return std::nullopt;
}

// Replaces the article's tags instead of adding to them: its id is first taken out of each tag,
// then the names in the field are linked anew. A tag left without articles stays in the list and
// can be found again by name.
std::optional<ProApi::Answer> ProApi::LinkTags(Article& article, const std::string& tags_field) {
  for (Tag& tag : tags_) {
    tag.articles.erase(std::remove(tag.articles.begin(), tag.articles.end(), article.id),
                       tag.articles.end());
  }
  std::vector<int> ids;
  for (const std::string& plain : SplitTags(tags_field)) {
    // Names are compared and measured in their stored form, with backslashes. A name of 60
    // characters that includes one quote becomes 61 and is refused as too long.
    const std::string name = AddSlashes(plain);
    auto tag =
        std::find_if(tags_.begin(), tags_.end(), [&](const Tag& t) { return t.name == name; });
    if (tag == tags_.end()) {
      if (Utf8Length(name) > 60) {
        const std::string sql =
            "INSERT INTO `emlog_tag` (`tagname`,`gid`, `description`) VALUES('" + name + "', '" +
            std::to_string(article.id) + "', '')";
        return Answer{200,
                      FailurePage(sql, "error: 1406 , Data too long for column 'tagname' at row 1"),
                      true};
      }
      // Tags are only ever appended, so the last one has the highest id and the next number is
      // free.
      const int id = tags_.empty() ? 1 : tags_.back().id + 1;
      tags_.push_back({id, name, {article.id}});
      ids.push_back(id);
    } else {
      tag->articles.push_back(article.id);
      ids.push_back(tag->id);
    }
  }
  article.tag_ids = ids;
  return std::nullopt;
}

// The checks run in the order parameters, article limit, row. A title or content of "0" counts as
// missing, as PHP's empty() treats it.
ProApi::Answer ProApi::ArticlePost(const Params& body, const Post& request) {
  const std::string title = TrimPhp(Value(body, "title"));
  const std::string content = TrimPhp(Value(body, "content"));
  if (title.empty() || title == "0" || content.empty() || content == "0") {
    return {400, Refusal("parameter error")};
  }
  // Drafts and articles dated in the future do not count. The test is "greater than": with a limit
  // of 2, a post is refused once 3 articles are published.
  if (!options_.registered) {
    int published = 0;
    for (const Article& article : articles_) {
      if (Published(article)) ++published;
    }
    if (published > options_.article_limit) return {400, Refusal("未注册的版本")};
  }
  Article article;
  // Fill runs before an id is taken, so a refused row uses up no number.
  if (auto refusal = Fill(article, body, true)) return *refusal;
  article.id = next_article_id_++;
  article.request = request;
  articles_.push_back(article);
  // LinkTags writes the tag ids into the article it is given, so it needs the stored copy and not
  // the local one. The article is already stored at this point and stays so if a tag is refused.
  Article& stored = articles_.back();
  if (auto refusal = LinkTags(stored, stored.tags_field)) return *refusal;
  return {200, Success("{\"article_id\":" + std::to_string(stored.id) + "}")};
}

// Unlike a new post, an update may have empty content; only the title and a positive id are
// required.
ProApi::Answer ProApi::ArticleUpdate(const Params& body) {
  const std::string title = TrimPhp(Value(body, "title"));
  const int id = IntVal(Value(body, "id"));
  if (title.empty() || title == "0" || id <= 0) return {400, Refusal("parameter error")};
  auto found = std::find_if(articles_.begin(), articles_.end(),
                            [&](const Article& a) { return a.id == id; });
  // Starts from a blank article, so a field left out of the body gets Fill's default and not the
  // old value: without sort_id the article ends up at -1.
  Article update;
  update.id = id;
  if (auto refusal = Fill(update, body, false)) return *refusal;
  // An unknown id or another author's article still answers success with empty data, just as an
  // UPDATE that matches no row is no error. Fill has run by then, so an invalid row is refused
  // even for an unknown id.
  if (found == articles_.end() || found->author != update.author) {
    return {200, Success("\"\"")};
  }
  // Views, comments and the original request are not part of the update and would be reset by the
  // assignment below.
  update.views = found->views;
  update.comnum = found->comnum;
  update.request = found->request;
  *found = update;
  if (auto refusal = LinkTags(*found, found->tags_field)) return *refusal;
  return {200, Success("\"\"")};
}

ProApi::Answer ProApi::UploadFile(const std::vector<FormPart>& parts) {
  auto file = std::find_if(parts.begin(), parts.end(), [](const FormPart& part) {
    return part.name == "file" && part.has_filename && !part.filename.empty();
  });
  if (file == parts.end()) return {400, Refusal("Upload error")};
  // Takes the text after the last dot, so "Photo.JPG" gives "jpg". The allowed list must therefore
  // be in lowercase. A name without a dot or ending in one gives an empty extension and is
  // refused.
  const size_t dot = file->filename.rfind('.');
  const std::string extension =
      dot == std::string::npos ? "" : AsciiLower(file->filename.substr(dot + 1));
  const auto& allowed = options_.upload_extensions;
  if (extension.empty() || std::find(allowed.begin(), allowed.end(), extension) == allowed.end()) {
    return {400, Refusal("不能上传该类型文件")};
  }
  // The clock is read once so that the file name and the month folder come from the same moment.
  const long long now = Now();
  // Four hex digits of the original name's MD5, then the time in seconds: the same name sent twice
  // within one second gives the same path.
  const std::string name =
      Md5Hex(file->filename).substr(0, 4) + std::to_string(now) + "." + extension;
  const std::string path =
      "content/uploadfile/" + BlogMonth(now, options_.utc_offset_minutes) + "/" + name;
  const FileFacts facts = SniffFile(file->value);
  // Uploads are never removed, so the count plus one is a new id. Type and size in pixels come
  // from the bytes, not from the file name.
  Upload upload{.media_id = static_cast<int>(uploads_.size()) + 1,
                .file_name = file->filename,
                .path = path,
                .url = Site() + "/" + path,
                .mime_type = facts.mime_type,
                .bytes = file->value,
                .width = facts.width,
                .height = facts.height};
  // A file of the same stored name replaces the earlier one, as on disk.
  for (Upload& earlier : uploads_) {
    if (earlier.path == path) earlier.bytes = upload.bytes;
  }
  uploads_.push_back(upload);
  std::string json = "{\"media_id\":" + std::to_string(upload.media_id) +
                     ",\"url\":" + Json(upload.url) +
                     ",\"file_info\":{\"file_name\":" + Json(upload.file_name) +
                     ",\"mime_type\":" + Json(upload.mime_type) +
                     ",\"size\":" + std::to_string(upload.bytes.size()) +
                     ",\"width\":" + std::to_string(upload.width) +
                     ",\"height\":" + std::to_string(upload.height) +
                     ",\"file_path\":" + Json("../" + path) + "}}";
  return {200, Success(json)};
}

bool ProApi::ServeUpload(const std::string& path, httplib::Response& res) const {
  std::lock_guard lock(mutex_);
  // Searches from the newest upload backwards. Stored paths have no leading slash, so one is added
  // for the comparison.
  for (auto upload = uploads_.rbegin(); upload != uploads_.rend(); ++upload) {
    if ("/" + upload->path != path) continue;
    // A path that matched was built by UploadFile with a dot and an extension, so rfind finds one
    // here.
    const std::string extension = path.substr(path.rfind('.') + 1);
    res.set_content(upload->bytes, ContentTypeForExtension(extension));
    return true;
  }
  return false;
}

std::vector<Post> ProApi::Posts() const {
  std::lock_guard lock(mutex_);
  std::vector<Post> posts;
  for (const Article& a : articles_) {
    // Starts from the request that created the article and overwrites what an update can change.
    // After an update, sort therefore holds the current category, while sort_text and the form
    // fields still show the first post.
    Post post = a.request;
    post.id = a.id;
    post.title = a.title;
    post.content = a.content;
    post.excerpt = a.excerpt;
    post.sort = a.sort_id;
    post.sort_text = FindField(post.fields, "sort_id").value_or("");
    post.tag = a.tags_field;
    post.postdate = Date(a.date);
    post.draft = a.draft;
    post.answer_status = 200;
    posts.push_back(post);
  }
  return posts;
}

std::vector<ApiRequest> ProApi::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<Upload> ProApi::Uploads() const {
  std::lock_guard lock(mutex_);
  return uploads_;
}

// Takes the lock because Handle reads the switch under it; a request already being answered
// finishes with the old value.
void ProApi::SetApiEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  api_enabled_ = enabled;
}

}  // namespace ferrowick::demo_blog
