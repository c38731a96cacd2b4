/*
 * Both directions pass through UTF-8, which QString and the project's codecs both handle; empty
 * text skips the codecs.
 */
#include "app/qt_text.h"

#include "text/codecs.h"

namespace ferrowick::app {

QString FromText(const text::Text& text) {
  if (text.empty()) return {};
  return QString::fromStdString(text::TextToUtf8(text));
}

text::Text ToText(const QString& text) {
  if (text.isEmpty()) return {};
  return text::Utf8ToText(text.toStdString());
}

}  // namespace ferrowick::app
