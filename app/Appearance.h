// The window's look: the "Sky" theme and the Chinese fonts.
#pragma once

#include <QApplication>
#include <QFont>
#include <QString>

namespace tavoli::app {

// The family the window's texts ask for: 宋体 (SimSun).
inline constexpr char16_t kSongti[] = u"宋体";

// Unless 宋体 (or SimSun) is installed, makes both names stand for the first installed CJK
// family from a preference list, so that the Chinese texts never show as boxes (fontconfig
// would otherwise hand out a Latin font for them). Call before any widget exists. Returns the
// family 宋体 resolves to; empty when no CJK family is installed.
QString installSongtiSubstitutes();

// 宋体 at `pixelSize` pixels.
[[nodiscard]] QFont songtiFont(int pixelSize);

// The "Sky" look: the Fusion style with a light sky-blue palette.
void applySkyLook(QApplication& application);

}  // namespace tavoli::app
