#include "app/task_page.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <string_view>

namespace ferrowick::app {
namespace {

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QPushButton* AddButton(QHBoxLayout* row, std::map<std::string, QPushButton*, std::less<>>& buttons,
                       std::string_view form_name, std::string_view caption) {
  auto* button = new QPushButton(Utf8(caption));
  button->setObjectName(Utf8(form_name));
  row->addWidget(button);
  buttons.emplace(std::string(form_name), button);
  return button;
}

}  // namespace

TaskPage BuildTaskPage(QTabWidget* tabs,
                       std::map<std::string, QPushButton*, std::less<>>& buttons) {
  TaskPage page;
  auto* widget = new QWidget;
  widget->setObjectName(Utf8(kTaskPageCaption));
  auto* column = new QVBoxLayout(widget);
  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

  page.tasks = new QComboBox;
  page.tasks->setObjectName(Utf8("组合框_任务"));
  form->addRow(Utf8("任务："), page.tasks);

  page.name = new QLineEdit;
  page.name->setObjectName(Utf8("编辑框_任务名称"));
  page.name->setPlaceholderText(Utf8("新建、复制、重命名时的任务名称"));
  form->addRow(Utf8("名称："), page.name);
  auto* task_buttons = new QHBoxLayout;
  AddButton(task_buttons, buttons, "按钮_新建任务", "新建");
  AddButton(task_buttons, buttons, "按钮_复制任务", "复制");
  AddButton(task_buttons, buttons, "按钮_重命名任务", "重命名");
  AddButton(task_buttons, buttons, "按钮_删除任务", "删除");
  task_buttons->addStretch(1);
  form->addRow(QString(), task_buttons);

  page.rule_file = new QLineEdit;
  page.rule_file->setObjectName(Utf8("编辑框_规则文件"));
  page.rule_file->setPlaceholderText(Utf8("规则文件的路径；留空时选择文件"));
  form->addRow(Utf8("规则文件："), page.rule_file);
  auto* file_buttons = new QHBoxLayout;
  AddButton(file_buttons, buttons, "按钮_导出规则", "导出规则");
  AddButton(file_buttons, buttons, "按钮_导入规则", "导入规则");
  file_buttons->addStretch(1);
  form->addRow(QString(), file_buttons);

  column->addLayout(form);
  column->addStretch(1);
  tabs->addTab(widget, Utf8(kTaskPageCaption));
  return page;
}

}  // namespace ferrowick::app
