// The emlog pro blog client: the REST API's signed calls with the key, the
// category list at the login, one article_post a row, and the content's
// images uploaded first when the run's rules say 图片上传到博客.
#pragma once

#include <optional>
#include <vector>

#include "publish/blog_client.h"
#include "publish/pro/api_key.h"
#include "publish/pro/image_upload.h"
#include "text/text.h"
#include "ui/window.h"

namespace ferrowick::publish::pro {

class ProClient : public BlogClient {
 public:
  // The key is 编辑框_密码 (spaces cut off both ends; 编辑框_账号 is not used),
  // read now; `draft` and `upload_images` are the run's 存为草稿 and
  // 图片上传到博客; the publish time is the local time with its UTC offset
  // (ZonedPublishTime), which the blog converts to its own zone.
  ProClient(ui::Window& window, text::Text site, bool draft, bool upload_images);

  // First the category list (sort_list), then the draft list (draft_list),
  // each a signed GET; sort_list takes any key, the draft list does not, so a
  // wrong key or a blog whose API is switched off is told here, not at the
  // first post. A refusal's message is its reason ("auth error", "api is
  // closed", "711 发送请求失败!"). When both answered, each category's id (its
  // "sid", in the blog's order) is kept for Categories().
  LoginOutcome Login() override;
  std::vector<text::Text> Categories() const override { return categories_; }

  // A title of more than 512 characters is refused before anything is sent.
  // With 图片上传到博客 in the run's rules the content's images are uploaded first,
  // through the run's image step (Article::images) over ImageUploads. The category is 组合框1's id,
  // or -1 (the blog's own "uncategorised") when none is selected. A post counts as done only for
  // HTTP 200 JSON with code 0, and names the article's id when the answer
  // does. The unregistered-install limit ("未注册的版本") is kBlogRefusesMore.
  // The history keeps 302 for a post the blog took, as on the admin-page
  // path, so that 跳过已发布 knows it the same way; else the HTTP status.
  PostOutcome Post(const Article& article) override;
  // The API's upload call, when the run's rules say 图片上传到博客.
  ImageUploader* Images() override { return images_ ? &*images_ : nullptr; }

 private:
  ui::Window& window_;
  text::Text site_;
  ApiKey key_;
  text::Text publish_time_;
  bool draft_ = false;
  std::optional<ImageUploads> images_;
  std::vector<text::Text> categories_;
};

}  // namespace ferrowick::publish::pro
