# SPDX-License-Identifier: LGPL-2.1-or-later
# Installation: both libraries, the public header, a pkg-config file and a CMake package.
install(TARGETS tarquen tarquen-platform EXPORT TarquenTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/tarquen.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The way up from the pkg-config folder to the prefix, as deep as the library folder is
# (lib/x86_64-linux-gnu on Debian).
file(RELATIVE_PATH TQ_PKGCONFIG_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" TQ_PKGCONFIG_TO_PREFIX "${TQ_PKGCONFIG_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/tarquen.pc.in ${PROJECT_BINARY_DIR}/tarquen.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tarquen.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

include(CMakePackageConfigHelpers)
install(EXPORT TarquenTargets NAMESPACE Tarquen:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tarquen)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/TarquenConfig.cmake.in
  ${PROJECT_BINARY_DIR}/TarquenConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tarquen)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TarquenConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TarquenConfig.cmake ${PROJECT_BINARY_DIR}/TarquenConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tarquen)

if(TQ_TESTS AND NOT TQ_SANITIZE)
  add_test(NAME installed_package_host
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/run.sh ${PROJECT_BINARY_DIR} ${PROJECT_BINARY_DIR}/fixtures)
  set_tests_properties(installed_package_host PROPERTIES LABELS install FIXTURES_REQUIRED media TIMEOUT 120)
endif()
