#include "publish/login.h"
#include "publish/posting.h"

namespace ferrowick::publish {

// Placeholders until blog publishing lands: the buttons do nothing.
bool RunLogin(PublishContext&) { return false; }
void RunPosting(PublishContext&) {}

}  // namespace ferrowick::publish
