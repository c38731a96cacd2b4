// The window's fonts: a Chinese interface font with the colour emoji font as
// the family every character it lacks is looked up in first.
#pragma once

namespace ferrowick::app {

// The families scripts/install-deps.sh installs: the Simplified Chinese face
// of Noto Sans CJK (fonts-noto-cjk) for the window's texts, and the colour
// emoji font (fonts-noto-color-emoji).
inline constexpr char kInterfaceFamily[] = "Noto Sans CJK SC";
inline constexpr char kEmojiFamily[] = "Noto Color Emoji";

// Sets the application font's families to kInterfaceFamily (or, without it,
// the family the system gives the default font) followed by kEmojiFamily,
// keeping its size. The interface family has every character of the window's
// own texts, Latin and digits included, and no emoji, so emoji in scraped
// titles, the tables, the log and the cell viewer draw from the emoji font:
// not as empty boxes, and not as the plain outlines some Latin fonts carry
// (which would win over any fallback). A family that is not installed is
// left out, as Qt would otherwise take the next one for every character.
// Does nothing the second time. A QApplication must exist.
void UseWindowFonts();

}  // namespace ferrowick::app
