// The emlog 6 blog's attachments, as a stock emlog 6.0.0 keeps and shows
// them: the upload action (files in "attach[]" parts), the batch upload
// action (one file in "attach"), the attachment list of an article (logid) and
// the stored files under /content/uploadfile/. The refusals are the blog's:
// a type not allowed, a file over PHP's 2 MB upload limit, a request over its
// 8 MB request limit (answered as a success, nothing stored), a non-image
// named as an image (a bare 500), a part without the brackets (500), no file
// part (the success redirect), no login (the login form), a negative logid
// (the SQL error page; the file stays served without a row).
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <httplib.h>

#include "demo-blog/demo_blog.h"

namespace ferrowick::demo_blog {

class Attachments {
 public:
  // `site` gives the blog's address ("http://127.0.0.1:PORT"); `clock` the
  // Unix time of an upload.
  Attachments(std::function<std::string()> site, std::function<long long()> clock);

  // action=upload (`multi` false) or action=upload_multi, for a logged-in
  // client; `body` and `content_type` as the request came.
  void Upload(bool multi, long long logid, const std::string& body, const std::string& content_type,
              httplib::Response& res);
  // action=attlib: the list page of `logid`'s files. With `token` (the token
  // cookie sent) every delete link carries it; without, each item gets a new
  // token from `new_token` and its own Set-Cookie of `token_cookie_name`.
  void List(long long logid, const std::string& token, const std::string& token_cookie_name,
            const std::function<std::string()>& new_token, httplib::Response& res) const;
  // GET of a stored file's address; false when there is none.
  bool Serve(const std::string& path, httplib::Response& res) const;

  std::vector<Attachment> Stored() const;
  // Every upload request, as it came (the body byte for byte).
  std::vector<std::string> UploadBodies() const;

 private:
  std::function<std::string()> site_;
  std::function<long long()> clock_;
  mutable std::mutex mutex_;
  std::vector<Attachment> stored_;
  std::vector<Attachment> orphans_;  // files on disk whose row the database refused
  std::vector<std::string> bodies_;
  int next_aid_ = 1;
};

}  // namespace ferrowick::demo_blog
