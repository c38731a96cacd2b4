#include "app/rule_test_dialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/qt_text.h"

namespace ferrowick::app {
namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

template <typename Control>
Control* Named(Control* control, const char* name) {
  control->setObjectName(Utf8(name));
  return control;
}

}  // namespace

// With both link settings off, a click on a link in the tested page neither navigates the view nor
// starts an external browser.
OfflineBrowser::OfflineBrowser(QWidget* parent) : QTextBrowser(parent) {
  setReadOnly(true);
  setOpenLinks(false);
  setOpenExternalLinks(false);
}

// An empty result for every request means that images and style sheets named by the page are not
// loaded.
QVariant OfflineBrowser::loadResource(int, const QUrl&) { return {}; }

RuleTestDialog::RuleTestDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(Utf8("对话框_测试规则"));
  setWindowTitle(Utf8("测试规则"));
  resize(640, 560);
  auto* layout = new QVBoxLayout(this);
  outcome_ = Named(new QLabel(this), "标签_测试结果");
  outcome_->setWordWrap(true);
  outcome_->setTextFormat(Qt::PlainText);
  outcome_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(outcome_);

  auto* form = new QFormLayout;
  link_count_ = Named(new QLabel(this), "标签_测试链接数");
  form->addRow(Utf8("链接数："), link_count_);
  links_ = Named(new QPlainTextEdit(this), "编辑框_测试链接");
  links_->setReadOnly(true);
  links_->setLineWrapMode(QPlainTextEdit::NoWrap);
  links_->setMaximumHeight(140);
  form->addRow(Utf8("前十个："), links_);
  title_ = Named(new QLineEdit(this), "编辑框_测试标题");
  title_->setReadOnly(true);
  form->addRow(Utf8("标题："), title_);
  // Each selector in use: how many elements it matched and the first one;
  // the row shows only when the rules use a selector.
  selectors_ = Named(new QPlainTextEdit(this), "编辑框_测试选择器");
  selectors_->setReadOnly(true);
  selectors_->setLineWrapMode(QPlainTextEdit::NoWrap);
  selectors_->setMaximumHeight(100);
  form->addRow(Utf8("选择器："), selectors_);
  form->setRowVisible(selectors_, false);
  form_ = form;
  replacements_ = Named(new QLabel(this), "标签_测试替换");
  form->addRow(Utf8("内容替换："), replacements_);
  layout->addLayout(form);

  auto* views = Named(new QTabWidget(this), "选择夹_测试内容");
  content_ = Named(new QPlainTextEdit(views), "编辑框_测试内容");
  content_->setReadOnly(true);
  rendered_ = Named(new OfflineBrowser(views), "浏览框_测试内容");
  views->addTab(content_, Utf8("内容（文本）"));
  views->addTab(rendered_, Utf8("内容（网页）"));
  layout->addWidget(views, 1);

  auto* proposal = new QFormLayout;
  proposed_title_ = Named(new QLineEdit(this), "编辑框_建议标题选择器");
  proposed_title_->setReadOnly(true);
  proposal->addRow(Utf8("建议标题选择器："), proposed_title_);
  proposed_content_ = Named(new QLineEdit(this), "编辑框_建议内容选择器");
  proposed_content_->setReadOnly(true);
  proposal->addRow(Utf8("建议内容选择器："), proposed_content_);
  generate_ = Named(new QPushButton(Utf8("生成规则"), this), "按钮_生成规则");
  generate_->setEnabled(false);
  proposal->addRow(QString(), generate_);
  layout->addLayout(proposal);
}

void RuleTestDialog::Show(const scrape::RuleTestReport& report) {
  QStringList failures;
  for (const text::Text& failure : report.failures) failures << FromText(failure);
  outcome_->setText(failures.isEmpty() ? Utf8("规则测试通过") : failures.join('\n'));
  link_count_->setText(QString::number(report.link_count));
  QStringList links;
  for (const text::Text& link : report.links) links << FromText(link);
  links_->setPlainText(links.join('\n'));
  title_->setText(FromText(report.title));
  title_->setCursorPosition(0);
  QStringList selectors;
  for (const scrape::SelectorTrial& trial : report.selectors) {
    selectors << FromText(trial.caption) + Utf8("：") + QString::number(trial.count) + Utf8(" 个") +
                     (trial.count > 0 ? Utf8("，第一个：") + FromText(trial.first).simplified()
                                      : QString());
  }
  selectors_->setPlainText(selectors.join('\n'));
  form_->setRowVisible(selectors_, !selectors.isEmpty());
  // The title and content below are shown with the pairs applied.
  replacements_->setText(report.replacement_pairs == 0
                             ? Utf8("无")
                             : QString::number(report.replacement_pairs) + Utf8(" 对，有替换的 ") +
                                   QString::number(report.replacements_applied) + Utf8(" 对"));
  const QString content = FromText(report.content);
  content_->setPlainText(content);
  rendered_->setHtml(content);
  proposed_title_->setText(FromText(report.proposed_title_selector));
  proposed_content_->setText(FromText(report.proposed_content_selector));
  generate_->setEnabled(!report.proposed_title_selector.empty() ||
                        !report.proposed_content_selector.empty());
  report_ = report;
  show();
  raise();
  activateWindow();
}

}  // namespace ferrowick::app
