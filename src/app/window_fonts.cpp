#include "app/window_fonts.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace ferrowick::app {

void UseWindowFonts() {
  QFont font = QApplication::font();
  const QString interface_family = QString::fromLatin1(kInterfaceFamily);
  const QString emoji_family = QString::fromLatin1(kEmojiFamily);
  if (font.families().contains(emoji_family)) return;
  QStringList families;
  // QFontInfo names the installed family the default font resolves to; the
  // default's own name ("Sans Serif") is an alias Qt would skip in a list.
  families.append(QFontDatabase::hasFamily(interface_family) ? interface_family
                                                             : QFontInfo(font).family());
  if (QFontDatabase::hasFamily(emoji_family)) families.append(emoji_family);
  font.setFamilies(families);
  QApplication::setFont(font);
}

}  // namespace ferrowick::app
