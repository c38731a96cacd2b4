#include "publish/posting.h"

#include "publish/posting_loop.h"

namespace ferrowick::publish {

void RunPosting(PublishContext& context) {
  RunClientPosting(context, ui::BlogKind::kEmlog6, context.session->Snapshot().site);
}

}  // namespace ferrowick::publish
