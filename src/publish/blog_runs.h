// The login and the posting run for the blog kind selected in 博客类型: the one
// place that chooses between the emlog 6 admin pages (RunLogin, RunPosting)
// and the emlog pro REST API (pro::RunProLogin, pro::RunProPosting).
#pragma once

#include "publish/session.h"

namespace ferrowick::publish {

// The kind is read when the run starts; the run then speaks that kind alone.
bool RunBlogLogin(PublishContext& context);
void RunBlogPosting(PublishContext& context);

}  // namespace ferrowick::publish
