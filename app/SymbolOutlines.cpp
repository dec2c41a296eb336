/*
 * Draws symbol positions onto a copy of the picture, leaving the caller's image unchanged. The pen
 * width is worked out once from the shown size, then each barcode that passes drawable becomes one
 * closed polygon.
 */
#include "app/SymbolOutlines.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QPolygonF>

namespace tavoli::app {
namespace {

constexpr double kLineWidthOnScreen = 2.5;

bool drawable(const Barcode& barcode) {
  if (barcode.structuredAppend && !barcode.structuredAppend->joinedParts.empty()) {
    return false;
  }
  return std::all_of(barcode.position.begin(), barcode.position.end(), [](const Point& corner) {
    return std::isfinite(corner.x) && std::isfinite(corner.y);
  });
}

}  // namespace

QImage withOutlines(const QImage& picture, std::span<const Barcode> barcodes, QSize shownSize) {
  if (picture.isNull()) {
    return picture;
  }
  QImage drawn = picture.convertToFormat(QImage::Format_RGB32);
  // Picture pixels per screen pixel along the side that is shrunk the most.
  double scale = 1.0;
  // For a 1124 x 530 picture shown at 281 x 265 the ratios are 4 and 2, so scale is 4 and the pen
  // 10 pixels wide. An empty shown size keeps 1, avoiding a division by zero.
  if (shownSize.width() > 0 && shownSize.height() > 0) {
    scale = std::max(static_cast<double>(picture.width()) / shownSize.width(),
                     static_cast<double>(picture.height()) / shownSize.height());
  }
  QPainter painter(&drawn);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(kOutlineColour);
  pen.setWidthF(kLineWidthOnScreen * scale);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  for (const Barcode& barcode : barcodes) {
    if (!drawable(barcode)) {
      continue;
    }
    QPolygonF outline;
    for (const Point& corner : barcode.position) {
      outline << QPointF(static_cast<double>(corner.x), static_cast<double>(corner.y));
    }
    painter.drawPolygon(outline);
  }
  // Must come before the return, since the painter would otherwise still be active on the image
  // being handed out.
  painter.end();
  return drawn;
}

}  // namespace tavoli::app
