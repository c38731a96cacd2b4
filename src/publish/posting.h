// The posting run: every Results row, from the last to the first, posted to
// the blog's save page as one multipart form, each outcome logged.
#pragma once

#include "publish/session.h"

namespace ferrowick::publish {

// Runs the whole posting run on the calling thread.
void RunPosting(PublishContext& context);

}  // namespace ferrowick::publish
