# Debian packages through CPack (./dev package): tavoli-scan (the command), tavoli (the window,
# when it is built), libtavoli1 (the shared libraries) and libtavoli-dev (headers, static
# libraries, CMake and pkg-config files). Run-time dependencies come from dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavoli)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tavoli developers <tavoli@localhost>")
# Each package's description starts with its own summary line. CPack puts a package-wide summary
# above it unless that summary is CPack's default text, so the default is spelt out here (the
# project's DESCRIPTION would otherwise take its place).
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# dpkg-shlibdeps needs to know where the package's own libraries are.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})

set(CPACK_COMPONENTS_ALL libtavoli libtavoli-dev tavoli-scan)
if(TARGET tavoli)
  list(APPEND CPACK_COMPONENTS_ALL tavoli)
endif()

set(CPACK_DEBIAN_LIBTAVOLI_PACKAGE_NAME libtavoli${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_LIBTAVOLI_PACKAGE_SECTION libs)
# A shlibs file, so that packages built against libtavoli get the right dependency.
set(CPACK_DEBIAN_LIBTAVOLI_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_LIBTAVOLI_DESCRIPTION "Tavoli barcode reader (shared libraries)
readBarcodes (libtavoli) and picture loading (libtavoli-imageio: JPEG, PNG, GIF, BMP,
PNM/PAM, TIFF, WebP, PDF).")

set(CPACK_DEBIAN_LIBTAVOLI-DEV_PACKAGE_NAME libtavoli-dev)
set(CPACK_DEBIAN_LIBTAVOLI-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBTAVOLI-DEV_PACKAGE_DEPENDS
  "libtavoli${PROJECT_VERSION_MAJOR} (= ${PROJECT_VERSION})")
# Only the static libraries need the codecs' own development files.
set(CPACK_DEBIAN_LIBTAVOLI-DEV_PACKAGE_SUGGESTS
  "libjpeg-dev, libpng-dev, libgif-dev, libtiff-dev, libwebp-dev")
set(CPACK_DEBIAN_LIBTAVOLI-DEV_DESCRIPTION "Tavoli barcode reader (development files)
Headers (include/tavoli/), static libraries, the CMake package (find_package(Tavoli)) and
tavoli.pc for pkg-config.")

set(CPACK_DEBIAN_TAVOLI-SCAN_PACKAGE_NAME tavoli-scan)
# The PDF renderer module comes with the shared libraries; the programs open it on demand, which
# the dependency scan of their binaries cannot see.
set(CPACK_DEBIAN_TAVOLI-SCAN_PACKAGE_DEPENDS "libtavoli${PROJECT_VERSION_MAJOR} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_TAVOLI-SCAN_DESCRIPTION "Tavoli barcode reader (command line)
tavoli-scan reads every barcode in picture files and directories of them, as plain text or
JSON lines.")

set(CPACK_DEBIAN_TAVOLI_PACKAGE_NAME tavoli)
set(CPACK_DEBIAN_TAVOLI_PACKAGE_DEPENDS "libtavoli${PROJECT_VERSION_MAJOR} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_TAVOLI_DESCRIPTION "Tavoli barcode reader (desktop window)
A Qt window that opens pictures and shows the barcodes found in them.")

include(CPack)
