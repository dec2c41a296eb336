/*
 * Turns the two addresses compiled in as macros into QString values.
 */
#include "app/Settings.h"

namespace tavoli::app {

QString updatePageAddress() {
  return QStringLiteral(TAVOLI_UPDATE_PAGE_ADDRESS);
}

QString aboutAddress() {
  return QStringLiteral(TAVOLI_ABOUT_ADDRESS);
}

}  // namespace tavoli::app
