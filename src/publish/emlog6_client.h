// The emlog 6 blog client: the admin login form, the write page's token,
// clock and categories, and one multipart post a row to the save page.
#pragma once

#include <vector>

#include "publish/blog_client.h"
#include "publish/emlog6_attachments.h"
#include "publish/session.h"
#include "text/text.h"
#include "ui/window.h"

namespace ferrowick::publish {

class Emlog6Client : public BlogClient {
 public:
  // Posts as drafts when `draft` (the run's 存为草稿) and takes the publish
  // time, "YYYY-MM-DD HH:MM:SS" in the blog's time when the session knows its
  // offset from UTC (BlogPublishTime).
  Emlog6Client(ui::Window& window, Session& session, text::Text site, bool draft);

  // Reads 编辑框_账号 and 编辑框_密码. The login post goes out with redirects
  // off and the Chrome user-agent line; then the admin start page is read; on
  // status 302 the write page's token replaces the session's form token, the
  // blog's offset from UTC that its postdate field shows (BlogUtcOffset,
  // empty when it shows none) replaces the session's, and its category ids
  // are kept for Categories(). Otherwise the message is the blog's
  // (LoginMessage), or, when it is empty because a request got no answer,
  // that request's numbered failure text ("711 发送请求失败!"). Every
  // response's cookies are merged into the session cookie text. The password
  // goes nowhere but into the login body.
  LoginOutcome Login() override;
  std::vector<text::Text> Categories() const override { return categories_; }

  // With the run's image step (图片上传到博客) the content's images go up
  // first (Emlog6Attachments) and their src are rewritten. The category id of
  // 组合框1 (CategoryId), the post form built field by field with a fresh
  // boundary (BuildPostForm; a draft when the run's rules said 存为草稿), and
  // one POST to the save page with redirects off, using the session's cookies
  // and token as they are at that moment; the answer's cookies are merged
  // back. The answer (ReadSaveAnswer) decides; the login form is kSessionOver
  // with the reason "登录已失效，请重新登录". The history keeps the answer's
  // status code.
  PostOutcome Post(const Article& article) override;
  // The admin attachment upload, with the login's cookies.
  ImageUploader* Images() override { return &attachments_; }

 private:
  ui::Window& window_;
  Session& session_;
  text::Text site_;
  bool draft_ = false;
  text::Text publish_time_;
  std::vector<text::Text> categories_;
  Emlog6Attachments attachments_;
};

}  // namespace ferrowick::publish
