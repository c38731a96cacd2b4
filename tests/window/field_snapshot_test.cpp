// The field snapshot of the real window: the choice boxes are heard through
// the connections made when the window was built, however often the category
// changes, and the snapshot keeps following each box.
#include <QComboBox>
#include <QObject>

#include <map>
#include <string>

#include "ui/blog_kind.h"
#include "window_fixture.h"

namespace ferrowick::app::testing {
namespace {

using FieldSnapshotWindow = ProgramTest;

// How many connections the signal `signal` of `sender` has. QObject::receivers
// is protected: a pointer to it, taken through a class derived from QObject,
// may call it on any object.
struct SignalReceivers : QObject {
  static int Count(const QObject& sender, const char* signal) {
    return (sender.*(&SignalReceivers::receivers))(signal);
  }
};

std::map<std::string, int> ChoiceConnections(const MainWindow& window) {
  std::map<std::string, int> counts;
  for (const auto& [name, box] : window.Choices()) {
    counts[name] = SignalReceivers::Count(*box, SIGNAL(currentIndexChanged(int)));
  }
  return counts;
}

TEST_F(FieldSnapshotWindow, CategoryChangesAddNoConnectionsToTheChoiceBoxes) {
  const std::map<std::string, int> before = ChoiceConnections(window());
  ASSERT_FALSE(before.empty());
  for (const auto& [name, count] : before) EXPECT_GE(count, 1) << name;

  ui::Window& w = program().core_window();
  QComboBox* categories = window().Categories();
  for (int i = 0; i < 30; ++i) {
    w.AddCategory(std::to_string(i));  // held and released around the insertion
    categories->setCurrentIndex(i);
    categories->setCurrentIndex(-1);
  }
  ASSERT_EQ(categories->count(), 30);
  categories->setCurrentIndex(7);
  EXPECT_EQ(w.SelectedCategory(), "7");

  EXPECT_EQ(ChoiceConnections(window()), before);
}

TEST_F(FieldSnapshotWindow, TheChoiceBoxesStillReachTheSnapshotAfterCategoryChanges) {
  ui::Window& w = program().core_window();
  QComboBox* categories = window().Categories();
  for (int i = 0; i < 10; ++i) {
    w.AddCategory(std::to_string(i));
    categories->setCurrentIndex(i);
  }
  QComboBox* kind = window().Choice(ui::kChoiceBlogKind);
  ASSERT_NE(kind, nullptr);
  kind->setCurrentIndex(1);
  EXPECT_EQ(w.ChoiceIndex(ui::kChoiceBlogKind), 1);
  RunOnWorkers(1, [&w](int) { EXPECT_EQ(w.ChoiceIndex(ui::kChoiceBlogKind), 1); });
  kind->setCurrentIndex(0);
  EXPECT_EQ(w.ChoiceIndex(ui::kChoiceBlogKind), 0);
  EXPECT_EQ(w.SelectedCategory(), "9");
}

}  // namespace
}  // namespace ferrowick::app::testing
