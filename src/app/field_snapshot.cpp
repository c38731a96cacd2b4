#include "app/field_snapshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "app/qt_text.h"

namespace ferrowick::app {

FieldSnapshot::FieldSnapshot(MainWindow& window) : window_(window) {
  for (const auto& [name, edit] : window_.Fields()) {
    fields_.emplace(name, ToText(edit->text()));
    QObject::connect(edit, &QLineEdit::textChanged, &receiver_,
                     [this, name = name](const QString& text) {
                       text::Text value = ToText(text);
                       std::lock_guard lock(mutex_);
                       fields_[name] = std::move(value);
                     });
  }
  for (const auto& [name, edit] : window_.TextBoxes()) {
    fields_.emplace(name, ToText(edit->toPlainText()));
    QObject::connect(edit, &QPlainTextEdit::textChanged, &receiver_, [this, name = name, edit] {
      text::Text value = ToText(edit->toPlainText());
      std::lock_guard lock(mutex_);
      fields_[name] = std::move(value);
    });
  }
  for (const auto& [name, check] : window_.CheckBoxes()) {
    checked_.emplace(name, check->isChecked());
    QObject::connect(check, &QCheckBox::toggled, &receiver_, [this, name = name](bool on) {
      std::lock_guard lock(mutex_);
      checked_[name] = on;
    });
  }
  for (const auto& [name, choice] : window_.Choices()) {
    choices_.emplace(name, choice->currentIndex());
    QObject::connect(choice, &QComboBox::currentIndexChanged, &receiver_,
                     [this, name = name](int index) {
                       std::lock_guard lock(mutex_);
                       choices_[name] = index;
                     });
  }
  QComboBox* box = window_.Categories();
  QObject::connect(box, &QComboBox::currentIndexChanged, &receiver_, [this] { TakeCategory(); });
  QObject::connect(box, &QComboBox::currentTextChanged, &receiver_, [this] { TakeCategory(); });
  TakeCategory();
}

text::Text FieldSnapshot::FieldText(std::string_view form_name) const {
  std::lock_guard lock(mutex_);
  auto it = fields_.find(form_name);
  return it == fields_.end() ? text::Text() : it->second;
}

bool FieldSnapshot::IsChecked(std::string_view form_name) const {
  std::lock_guard lock(mutex_);
  auto it = checked_.find(form_name);
  return it != checked_.end() && it->second;
}

int FieldSnapshot::ChoiceIndex(std::string_view form_name) const {
  std::lock_guard lock(mutex_);
  auto it = choices_.find(form_name);
  return it == choices_.end() ? -1 : it->second;
}

std::optional<text::Text> FieldSnapshot::SelectedCategory() const {
  std::lock_guard lock(mutex_);
  return category_;
}

void FieldSnapshot::HoldCategory(bool hold) {
  // Set first, since TakeCategory returns at once while held_ is true. Holds are not counted: one
  // release ends two holds.
  held_ = hold;
  if (!hold) TakeCategory();
}

void FieldSnapshot::TakeCategory() {
  if (held_) return;
  QComboBox* box = window_.Categories();
  std::optional<text::Text> category;
  if (box->currentIndex() >= 0) category = ToText(box->currentText());
  std::lock_guard lock(mutex_);
  category_ = std::move(category);
}

}  // namespace ferrowick::app
