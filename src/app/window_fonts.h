// The window's fonts: the application font, with the colour emoji font as
// the family every character the first family lacks is looked up in next.
#pragma once

#include <QString>

namespace ferrowick::app {

// The emoji font scripts/install-deps.sh installs (fonts-noto-color-emoji).
inline constexpr char kEmojiFamily[] = "Noto Color Emoji";

// Appends kEmojiFamily to the application font's families, once, so that
// emoji in scraped titles, the log and the cell viewer draw from it rather
// than as empty boxes or from whatever font the system's fallback finds
// first. Harmless when the font is not installed: Qt skips a family it does
// not have. A QApplication must exist.
void UseEmojiFallback();

}  // namespace ferrowick::app
