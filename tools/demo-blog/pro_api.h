// The demo blog's emlog pro 2.6 REST API: the calls a stock install answers
// at "/?rest-api=NAME" (sort_list, article_post, article_update,
// article_detail, article_list, draft_list, draft_detail, upload), its key
// and signature check, its API switch, its 50-article limit of an
// unregistered install, and the database's refusals, which the blog answers
// with its HTML message page. It keeps the articles, tags and uploads in
// memory and serves the stored uploads back.
#pragma once

#include <httplib.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "demo-blog/demo_blog.h"
#include "demo-blog/form_data.h"

namespace ferrowick::demo_blog {

class ProApi {
 public:
  // `site` gives the blog's root address ("http://127.0.0.1:PORT").
  ProApi(const Options& options, std::function<std::string()> site);

  // Answers a request to "/" or "/index.php" whose query starts with
  // "rest-api="; false (nothing answered) for any other request. `body_type`
  // is the request's Content-Type.
  bool Handle(const httplib::Request& req, const std::string& body_type, httplib::Response& res);
  // Answers a GET of a stored upload's path; false when there is none.
  bool ServeUpload(const std::string& path, httplib::Response& res) const;

  std::vector<Post> Posts() const;
  std::vector<ApiRequest> Requests() const;
  std::vector<Upload> Uploads() const;
  void SetApiEnabled(bool enabled);

 private:
  struct Article {
    int id = 0;
    std::string title, content, excerpt, cover, tags_field;
    int sort_id = -1;
    int author = 1;
    long long date = 0;
    bool draft = false;
    std::string top = "n", sortop = "n", allow_remark = "n";
    int views = 0, comnum = 0;
    std::vector<int> tag_ids;
    Post request;  // the post request that made it
  };
  struct Tag {
    int id = 0;
    std::string name;  // as stored (quotes backslashed)
    std::vector<int> articles;
  };
  struct Answer {
    int status = 200;
    std::string body;
    bool html = false;
  };
  using Params = Fields;

  long long Now() const;
  std::string Site() const { return site_(); }
  std::string Date(long long time) const;
  bool Published(const Article& article) const;
  std::string SortName(int sort_id) const;
  std::string TagsJson(const Article& article) const;
  std::string AuthorJson() const;
  // Empty when the request carries a valid key or signature; otherwise the
  // refusal.
  std::optional<Answer> Authenticate(const Params& query, const Params& body) const;

  Answer SortList() const;
  Answer ArticlePost(const Params& body, const Post& request);
  Answer ArticleUpdate(const Params& body);
  Answer ArticleDetail(const Params& query);
  Answer ArticleList(const Params& query) const;
  Answer DraftList(const Params& query) const;
  Answer DraftDetail(const Params& query) const;
  Answer UploadFile(const std::vector<FormPart>& parts);

  // The fields of an article_post or article_update read into `article`;
  // a refusal when the database would refuse the row (`sql_for` gives the
  // statement the page shows).
  std::optional<Answer> Fill(Article& article, const Params& body, bool insert) const;
  // Links the tags of the `tags` field to the article; the refusal page when
  // a name is too long for the tag table.
  std::optional<Answer> LinkTags(Article& article, const std::string& tags_field);

  const Options& options_;
  std::function<std::string()> site_;

  mutable std::mutex mutex_;  // guards everything below
  bool api_enabled_;
  std::vector<Article> articles_;
  int next_article_id_ = 1;
  std::vector<Tag> tags_;
  std::vector<Upload> uploads_;
  std::vector<ApiRequest> requests_;
};

}  // namespace ferrowick::demo_blog
