#include "publish/pro/pro_login.h"

#include "publish/login_run.h"

namespace ferrowick::publish::pro {

bool RunProLogin(PublishContext& context) {
  return RunClientLogin(context, ui::BlogKind::kEmlogPro);
}

}  // namespace ferrowick::publish::pro
