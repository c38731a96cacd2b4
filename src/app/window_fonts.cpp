#include "app/window_fonts.h"

#include <QApplication>
#include <QFont>
#include <QStringList>

namespace ferrowick::app {

void UseEmojiFallback() {
  QFont font = QApplication::font();
  QStringList families = font.families();
  if (families.isEmpty()) families.append(font.family());
  if (families.contains(QString::fromLatin1(kEmojiFamily))) return;
  families.append(QString::fromLatin1(kEmojiFamily));
  font.setFamilies(families);
  QApplication::setFont(font);
}

}  // namespace ferrowick::app
