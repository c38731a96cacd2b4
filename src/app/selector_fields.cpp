#include "app/selector_fields.h"

#include <QLineEdit>

#include <memory>
#include <string>

#include "app/main_window.h"
#include "app/qt_text.h"
#include "scrape/rule_table.h"
#include "scrape/selector_check.h"
#include "text/codecs.h"
#include "ui/log.h"

namespace ferrowick::app {
namespace {

constexpr char kRefusedSheet[] = "QLineEdit { background-color: #ffd6d6; color: #a00000; }";

// The caption of the rule shown in `form_name`, without its colon.
text::Text CaptionOf(std::string_view form_name) {
  for (const scrape::RuleField& rule : scrape::kRuleTable) {
    if (rule.form_name != form_name) continue;
    std::string caption(rule.caption);
    const std::string colon = "：";
    if (caption.size() >= colon.size() &&
        caption.compare(caption.size() - colon.size(), colon.size(), colon) == 0) {
      caption.resize(caption.size() - colon.size());
    }
    return text::Utf8ToText(caption);
  }
  return {};
}

}  // namespace

void WatchSelectorFields(MainWindow& main_window, ui::Window& window) {
  for (std::string_view form : scrape::kSelectorForms) {
    QLineEdit* field = main_window.Field(form);
    if (field == nullptr) continue;
    const text::Text caption = CaptionOf(form);
    // The text last logged, so that leaving the field again logs nothing new.
    auto logged = std::make_shared<QString>();
    QObject::connect(field, &QLineEdit::textChanged, field, [field](const QString& value) {
      const bool refused = !scrape::SelectorProblem(ToText(value)).empty();
      field->setProperty(kRefusedProperty, refused);
      field->setStyleSheet(refused ? QString::fromUtf8(kRefusedSheet) : QString());
    });
    QObject::connect(field, &QLineEdit::editingFinished, field, [field, &window, caption, logged] {
      const QString value = field->text();
      const text::Text problem = scrape::SelectorProblem(ToText(value));
      if (problem.empty() || value == *logged) return;
      *logged = value;
      ui::AppendLog(window, caption + text::Message("：") + problem);
    });
  }
}

}  // namespace ferrowick::app
