# Tavoli as an installed library: shared and static builds of the engine and the picture loaders,
# the public headers (include/tavoli/), a CMake package (Tavoli::engine, Tavoli::imageio, and the
# static Tavoli::engine_static, Tavoli::imageio_static on request) and tavoli.pc for pkg-config.
#
# The shared libraries are linked whole from the static libraries' objects, which are compiled
# once with position-independent code and hidden visibility: only what the public headers mark
# TAVOLI_EXPORT is exported, and the unit tests keep linking the static libraries with every
# internal symbol in reach.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# CMake wants a source of its own for a library made only of another library's objects.
set(TAVOLI_SHARED_STUB ${PROJECT_BINARY_DIR}/TavoliSharedLibrary.cpp)
file(CONFIGURE OUTPUT ${TAVOLI_SHARED_STUB}
  CONTENT "// The shared libraries' objects come whole from the static libraries.\n")

add_library(tavoli_engine_shared SHARED ${TAVOLI_SHARED_STUB})
add_library(Tavoli::engine ALIAS tavoli_engine_shared)
target_link_libraries(tavoli_engine_shared PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,tavoli_engine>")
target_include_directories(tavoli_engine_shared INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/engine/Api>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_compile_features(tavoli_engine_shared INTERFACE cxx_std_20)

add_library(tavoli_imageio_shared SHARED ${TAVOLI_SHARED_STUB})
add_library(Tavoli::imageio ALIAS tavoli_imageio_shared)
target_link_libraries(tavoli_imageio_shared
  PUBLIC tavoli_engine_shared
  PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,tavoli_imageio>")
target_include_directories(tavoli_imageio_shared INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/imageio/Api>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

# libtavoli.so.1 and libtavoli-imageio.so.1: the major version is the binary interface's.
set_target_properties(tavoli_engine_shared PROPERTIES OUTPUT_NAME tavoli EXPORT_NAME engine
  VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
set_target_properties(tavoli_imageio_shared PROPERTIES OUTPUT_NAME tavoli-imageio
  EXPORT_NAME imageio VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
set_target_properties(tavoli_engine PROPERTIES OUTPUT_NAME tavoli EXPORT_NAME engine_static)
set_target_properties(tavoli_imageio PROPERTIES OUTPUT_NAME tavoli-imageio
  EXPORT_NAME imageio_static)

set(TAVOLI_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tavoli)

install(TARGETS tavoli_engine_shared tavoli_imageio_shared EXPORT TavoliTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libtavoli
    NAMELINK_COMPONENT libtavoli-dev)
install(TARGETS tavoli_engine tavoli_imageio EXPORT TavoliStaticTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libtavoli-dev
  FILE_SET api DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT libtavoli-dev)
install(EXPORT TavoliTargets NAMESPACE Tavoli:: DESTINATION ${TAVOLI_CMAKE_DIR}
  COMPONENT libtavoli-dev)
install(EXPORT TavoliStaticTargets NAMESPACE Tavoli:: DESTINATION ${TAVOLI_CMAKE_DIR}
  COMPONENT libtavoli-dev)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/TavoliConfig.cmake.in
  ${PROJECT_BINARY_DIR}/TavoliConfig.cmake INSTALL_DESTINATION ${TAVOLI_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TavoliConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TavoliConfig.cmake
  ${PROJECT_BINARY_DIR}/TavoliConfigVersion.cmake
  DESTINATION ${TAVOLI_CMAKE_DIR} COMPONENT libtavoli-dev)

# pkg-config: relative to the prefix, so a staged or relocated install still finds itself.
file(RELATIVE_PATH TAVOLI_PC_PREFIX_FROM_PCDIR
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" TAVOLI_PC_PREFIX_FROM_PCDIR "${TAVOLI_PC_PREFIX_FROM_PCDIR}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/tavoli.pc.in ${PROJECT_BINARY_DIR}/tavoli.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tavoli.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT libtavoli-dev)
