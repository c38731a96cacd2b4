// main() of the tests that run the real window on Qt's offscreen platform,
// with one QApplication for the whole test program. The window reaches the
// Secret Service (start-up reads the Account file, login clicks save the
// password): outside the private keyring session of scripts/with-keyring.sh
// the tests get no session bus, so they can never overwrite the password a
// user has saved on this desktop.
#include <QApplication>

#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (std::getenv("FERROWICK_IN_KEYRING_SESSION") == nullptr) {
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ferrowick-tests", 1);
  }
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
