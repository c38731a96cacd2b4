// The one place that knows both clients: OpenBlogClient.
#include <memory>

#include "publish/blog_client.h"
#include "publish/emlog6_client.h"
#include "publish/pro/pro_client.h"

namespace ferrowick::publish {

std::unique_ptr<BlogClient> OpenBlogClient(ui::BlogKind kind, PublishContext& context,
                                           const text::Text& site) {
  if (kind == ui::BlogKind::kEmlogPro) {
    return std::make_unique<pro::ProClient>(*context.window, site, context.rules.drafts,
                                            context.rules.upload_images);
  }
  return std::make_unique<Emlog6Client>(*context.window, *context.session, site,
                                        context.rules.drafts);
}

}  // namespace ferrowick::publish
