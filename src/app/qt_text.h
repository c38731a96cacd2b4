// Moving Text (GB18030 bytes) in and out of Qt strings for the window's
// controls, through the project's own codecs so that every character keeps
// its form both ways.
#pragma once

#include <QString>

#include "text/text.h"

namespace ferrowick::app {

QString FromText(const text::Text& text);
text::Text ToText(const QString& text);

}  // namespace ferrowick::app
