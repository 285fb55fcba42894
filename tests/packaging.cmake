# The installed program: menu entry and metainfo as the freedesktop validators see them, the
# tree `cmake --install` lays out, and, in a package build (make test-package), the Debian
# package and lintian's verdict on it. All carry the label "packaging".
include(${PROJECT_SOURCE_DIR}/packaging/settings.cmake)
set(vel_pkg_checks ${PROJECT_SOURCE_DIR}/packaging/tests)

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
find_program(APPSTREAMCLI appstreamcli REQUIRED)
find_program(BASH bash REQUIRED)

add_test(NAME packaging_desktop_entry
         COMMAND ${DESKTOP_FILE_VALIDATE} ${VELORA_PACKAGING_OUT}/${VELORA_APP_ID}.desktop)
# Fails on errors and warnings; the notes of --pedantic are shown but pass.
add_test(NAME packaging_metainfo
         COMMAND ${APPSTREAMCLI} validate --no-net --pedantic --explain
                 ${VELORA_PACKAGING_OUT}/${VELORA_APP_ID}.metainfo.xml)
add_test(NAME packaging_install
         COMMAND ${BASH} ${vel_pkg_checks}/check-install.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR}
                 ${CMAKE_BINARY_DIR}/packaging-test/install ${CMAKE_INSTALL_PREFIX}
                 ${VELORA_APP_ID} ${VELORA_ICON_NAME} ${PROJECT_VERSION} ${VELORA_ICON_SIZES})
set_tests_properties(packaging_desktop_entry packaging_metainfo packaging_install PROPERTIES
                     LABELS packaging TIMEOUT 120)

# The package itself exists only after cpack, which `make package` runs in its own build
# folder with this option on.
option(VELORA_PACKAGE_TESTS "Check the Debian package that cpack built in this folder" OFF)
if(VELORA_PACKAGE_TESTS)
  find_program(DPKG dpkg REQUIRED)
  find_program(LINTIAN lintian REQUIRED)
  execute_process(COMMAND ${DPKG} --print-architecture OUTPUT_VARIABLE vel_deb_arch
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(vel_deb ${CMAKE_BINARY_DIR}/velora_${PROJECT_VERSION}_${vel_deb_arch}.deb)
  add_test(NAME packaging_deb
           COMMAND ${BASH} ${vel_pkg_checks}/check-deb.sh ${vel_deb}
                   ${CMAKE_BINARY_DIR}/packaging-test/deb ${PROJECT_VERSION}
                   ${VELORA_APP_ID} ${VELORA_ICON_NAME} ${VELORA_ICON_SIZES})
  # Errors fail the test; warnings and notes are printed for whoever reads the log.
  add_test(NAME packaging_lintian
           COMMAND ${LINTIAN} --fail-on error --display-info --tag-display-limit 0 ${vel_deb})
  set_tests_properties(packaging_deb packaging_lintian PROPERTIES LABELS packaging TIMEOUT 300)
endif()
