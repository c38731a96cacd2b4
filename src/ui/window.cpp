/*
 * Reads typed credentials through FieldText, which each window implements itself.
 */
#include "ui/window.h"

namespace ferrowick::ui {

TypedCredentials Window::Credentials() {
  return {.account = FieldText(kFieldAccount), .secret = FieldText(kFieldPassword)};
}

}  // namespace ferrowick::ui
