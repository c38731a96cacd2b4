// The window's 任务 page, after every other tab page: the task box
// (组合框_任务) that chooses the task the window shows, the name field
// (编辑框_任务名称) and 新建 / 复制 / 重命名 / 删除 beside it, the rule file
// field (编辑框_规则文件) with 导出规则 / 导入规则. Laid out with Qt layouts,
// so it grows with the window and overlaps nothing.
#pragma once

#include <map>
#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace ferrowick::app {

inline constexpr char kTaskPageCaption[] = "任务";

struct TaskPage {
  QComboBox* tasks = nullptr;
  QLineEdit* name = nullptr;
  QLineEdit* rule_file = nullptr;
};

// Adds the page to `tabs` (after its pages); its buttons go into `buttons`
// by form name.
TaskPage BuildTaskPage(QTabWidget* tabs, std::map<std::string, QPushButton*, std::less<>>& buttons);

}  // namespace ferrowick::app
