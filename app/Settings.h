// The window's built-in settings: the maker's two web addresses, fixed when the program is built
// (CMake cache variables TAVOLI_UPDATE_PAGE_ADDRESS and TAVOLI_ABOUT_ADDRESS). Nothing is read
// from files or the environment at run time.
#pragma once

#include <QString>

namespace tavoli::app {

// The update page; its path and query end in "/?v=", so the product code and the version text
// are appended directly.
[[nodiscard]] QString updatePageAddress();

// The maker's address shown on the About page.
[[nodiscard]] QString aboutAddress();

}  // namespace tavoli::app
