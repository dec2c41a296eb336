// Readable test failure messages for Qt values (GoogleTest would print their bytes).
#pragma once

#include <ostream>

#include <QPoint>
#include <QSize>
#include <QString>
#include <QUrl>

inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QPoint& point, std::ostream* out) {
  *out << '(' << point.x() << ", " << point.y() << ')';
}

inline void PrintTo(const QSize& size, std::ostream* out) {
  *out << size.width() << " x " << size.height();
}

inline void PrintTo(const QUrl& url, std::ostream* out) {
  *out << url.toString().toStdString();
}
