/*
 * Sets up how the program looks: which installed fonts stand in for the Chinese face, and the
 * style and palette. The functions share no variables; they work through Qt's application-wide
 * state, so substitutions registered here also reach the fonts songtiFont builds. Qt's font
 * database needs a QGuiApplication, so the application object must exist first.
 */
#include "app/Appearance.h"

#include <QColor>
#include <QFontDatabase>
#include <QPalette>
#include <QStringList>
#include <QStyleFactory>

namespace tavoli::app {

namespace {

// Songti is a Ming (serif) face: the serif CJK families come first, then the common sans ones
// Debian installs.
const QStringList& cjkPreferences() {
  // Order is rank: installSongtiSubstitutes walks this list, so an earlier family wins over a
  // later one.
  static const QStringList families{
      QStringLiteral("Noto Serif CJK SC"),   QStringLiteral("AR PL UMing CN"),
      QStringLiteral("Noto Sans CJK SC"),    QStringLiteral("WenQuanYi Micro Hei"),
      QStringLiteral("WenQuanYi Zen Hei"),   QStringLiteral("Source Han Sans SC"),
      QStringLiteral("Droid Sans Fallback"),
  };
  return families;
}

}  // namespace

QString installSongtiSubstitutes() {
  const QString songti = QString::fromUtf16(kSongti);
  const QStringList installed = QFontDatabase::families();
  // Tried in this order, so 宋体 is returned when both are installed; nothing is registered on this
  // path.
  for (const QString& own : {songti, QStringLiteral("SimSun")}) {
    if (installed.contains(own, Qt::CaseInsensitive)) {
      return own;
    }
  }
  QStringList substitutes;
  // Walks the preferences rather than the installed list, so the result keeps their rank: with
  // WenQuanYi Zen Hei and Noto Sans CJK SC installed, Noto Sans CJK SC comes first and is the one
  // returned.
  for (const QString& family : cjkPreferences()) {
    if (installed.contains(family, Qt::CaseInsensitive)) {
      substitutes.append(family);
    }
  }
  if (substitutes.isEmpty()) {
    return {};
  }
  QFont::insertSubstitutions(songti, substitutes);
  QFont::insertSubstitutions(QStringLiteral("SimSun"), substitutes);
  return substitutes.front();
}

QFont songtiFont(int pixelSize) {
  QFont font(QString::fromUtf16(kSongti));
  font.setPixelSize(pixelSize);
  return font;
}

void applySkyLook(QApplication& application) {
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
    // The application takes ownership of the style.
    QApplication::setStyle(fusion);
  }
  QPalette sky;
  const QColor face(0xDD, 0xEC, 0xF8);
  const QColor text(0x10, 0x2A, 0x43);
  sky.setColor(QPalette::Window, face);
  sky.setColor(QPalette::WindowText, text);
  sky.setColor(QPalette::Base, QColor(0xFB, 0xFD, 0xFF));
  sky.setColor(QPalette::AlternateBase, QColor(0xEE, 0xF5, 0xFC));
  sky.setColor(QPalette::Text, text);
  sky.setColor(QPalette::Button, QColor(0xC9, 0xE1, 0xF6));
  sky.setColor(QPalette::ButtonText, text);
  sky.setColor(QPalette::Light, QColor(0xF4, 0xFA, 0xFF));
  sky.setColor(QPalette::Midlight, QColor(0xE4, 0xF0, 0xFB));
  sky.setColor(QPalette::Mid, QColor(0x9D, 0xC0, 0xE0));
  sky.setColor(QPalette::Dark, QColor(0x6F, 0x9C, 0xC8));
  sky.setColor(QPalette::Shadow, QColor(0x3F, 0x6A, 0x94));
  sky.setColor(QPalette::Highlight, QColor(0x3C, 0x8D, 0xDB));
  sky.setColor(QPalette::HighlightedText, Qt::white);
  sky.setColor(QPalette::ToolTipBase, QColor(0xF4, 0xFA, 0xFF));
  sky.setColor(QPalette::ToolTipText, text);
  sky.setColor(QPalette::PlaceholderText, QColor(0x7A, 0x93, 0xAB));
  // Setting a role without a group fills all groups, so these disabled greys must come after the
  // plain calls or be overwritten.
  sky.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x86, 0x9C, 0xB1));
  sky.setColor(QPalette::Disabled, QPalette::Text, QColor(0x86, 0x9C, 0xB1));
  sky.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x86, 0x9C, 0xB1));
  application.setPalette(sky);
}

}  // namespace tavoli::app
