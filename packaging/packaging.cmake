# Velora as an installed desktop program: `cmake --install` lays out the program, its flag
# pictures, the icon in every theme size, the menu entry and the AppStream metainfo; CPack
# turns the same layout into a Debian package (`make package`, see mk/packaging.mk).
include(${CMAKE_CURRENT_LIST_DIR}/settings.cmake)

# The date of the release PROJECT_VERSION names; the metainfo and the package changelog carry it.
set(VELORA_RELEASE_DATE 2026-12-16)
set(VELORA_MAINTAINER "Velora developers <velora@example.org>" CACHE STRING
    "Maintainer of the Debian package, as Name <address>")
set(VELORA_DEVELOPER "Velora developers" CACHE STRING "Developer name shown by software centres")
# No web host yet: the metainfo's links and screenshots point to the source repository's tree.
set(VELORA_REPOSITORY_URL "https://velora.example.org/velora" CACHE STRING
    "Public address of the source repository")
set(VELORA_SCREENSHOT_URL "${VELORA_REPOSITORY_URL}/raw/main/docs" CACHE STRING
    "Address of the folder that holds docs/*.png")
# No licence has been granted for the program yet; the metainfo and the copyright file say so
# alike. Choosing one means changing these two lines.
set(VELORA_LICENSE_SPDX "LicenseRef-proprietary")
set(VELORA_LICENSE_TEXT "All rights reserved. No licence to copy, change or pass on this program has been granted.")

find_program(VELORA_DATE date REQUIRED)
execute_process(COMMAND ${VELORA_DATE} -u -R -d "${VELORA_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE VELORA_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
string(SUBSTRING ${VELORA_RELEASE_DATE} 0 4 VELORA_RELEASE_YEAR)

# Everything that directories install() creates is world-readable whatever the umask of the
# person building; lintian and dpkg expect 0755.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# --- Icons -------------------------------------------------------------------------------

# iconrender is defined with the window icon (resources/icons.cmake), which the program needs too.

set(velora_icon_svg ${PROJECT_SOURCE_DIR}/resources/velora.svg)
set(velora_package_files)
foreach(size IN LISTS VELORA_ICON_SIZES)
  set(dir ${CMAKE_BINARY_DIR}/icons/${size}x${size})
  set(png ${dir}/${VELORA_ICON_NAME}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND $<TARGET_FILE:iconrender> ${velora_icon_svg} ${png} ${size}
    DEPENDS ${velora_icon_svg} iconrender
    COMMENT "Rendering the icon at ${size}x${size}"
    VERBATIM)
  list(APPEND velora_package_files ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  # The same size on a 200 % screen: the theme's @2 folder holds it at twice the pixels.
  math(EXPR double "${size} * 2")
  set(dir2 ${CMAKE_BINARY_DIR}/icons/${size}x${size}@2)
  set(png2 ${dir2}/${VELORA_ICON_NAME}.png)
  add_custom_command(
    OUTPUT ${png2}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir2}
    COMMAND $<TARGET_FILE:iconrender> ${velora_icon_svg} ${png2} ${double}
    DEPENDS ${velora_icon_svg} iconrender
    COMMENT "Rendering the icon at ${size}x${size}@2"
    VERBATIM)
  list(APPEND velora_package_files ${png2})
  install(FILES ${png2} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}@2/apps)
endforeach()
install(FILES ${velora_icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${VELORA_ICON_NAME}.svg)

# --- Desktop entry, metainfo, documentation ------------------------------------------------

configure_file(${CMAKE_CURRENT_LIST_DIR}/velora.desktop.in
               ${VELORA_PACKAGING_OUT}/${VELORA_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/velora.metainfo.xml.in
               ${VELORA_PACKAGING_OUT}/${VELORA_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${VELORA_PACKAGING_OUT}/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${VELORA_PACKAGING_OUT}/changelog @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/velora.6.in ${VELORA_PACKAGING_OUT}/velora.6 @ONLY)

# Debian wants changelog and manual page compressed, without a time stamp in the gzip header
# (-n), so that rebuilding gives the same bytes.
find_program(VELORA_GZIP gzip REQUIRED)
foreach(doc changelog velora.6)
  set(in ${VELORA_PACKAGING_OUT}/${doc})
  add_custom_command(
    OUTPUT ${in}.gz
    COMMAND ${VELORA_GZIP} -9 -n -f -k ${in}
    DEPENDS ${in}
    COMMENT "Compressing ${doc}"
    VERBATIM)
  list(APPEND velora_package_files ${in}.gz)
endforeach()

# Everything the install needs beyond the program; `make package` builds just this and velora.
add_custom_target(velora_package_files ALL DEPENDS ${velora_package_files} flag_pictures)

# --- Install rules -------------------------------------------------------------------------

install(TARGETS velora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the package's) drops the compilers' version strings in .comment as well, as
# Debian's own tools do: strip alone keeps them, and lintian names the section.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/velora\"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()")
foreach(n RANGE 1 16)
  install(FILES ${CMAKE_BINARY_DIR}/flags/${n}.jpg ${CMAKE_BINARY_DIR}/flags/${n}@2x.jpg
          DESTINATION ${VELORA_DATA_DIR}/flags)
endforeach()
install(FILES ${VELORA_PACKAGING_OUT}/${VELORA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VELORA_PACKAGING_OUT}/${VELORA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${VELORA_PACKAGING_OUT}/copyright ${VELORA_PACKAGING_OUT}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${VELORA_PACKAGING_OUT}/velora.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# --- Debian package ------------------------------------------------------------------------

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${VELORA_DEVELOPER}")
set(CPACK_PACKAGE_CONTACT "${VELORA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "quiz on the sixteen German federal states")
# The package holds what was configured: Path= in the menu entry names this prefix, so the
# package must install there too.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELORA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The long description below the summary; CPack indents its lines and turns the empty one
# into the "." that separates paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Velora asks each of the sixteen German federal states (Bundesländer) once,
in random order: its capital, picked from a list or typed, the size class of
its area or of its population, or its flag, picked from a grid of the sixteen
state flags. Every answer is judged at once; counters and a coloured success
rate follow the quiz.

All texts of the program are German.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not linked, so shlibdeps cannot see them: the xcb platform plugin, the SVG icon engine that
# draws the window icon, Qt's SQLite driver that keeps the learning record, and the fixed-pitch
# font of the answer list.
# The icon engine's package is named by release (scripts/release-names.sh).
execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/release-names.sh svg_plugins
                OUTPUT_VARIABLE vel_svg_plugins OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, ${vel_svg_plugins}, libqt6sql6-sqlite, fonts-dejavu-core")
# Qt's own texts (standard buttons, context menus) in German, loaded when present; and Qt's
# Wayland platform plugin, for a Wayland session: with XWayland the program also runs on the X11
# plugin it depends on, but without an X server it cannot start at all.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  message(STATUS "Debian package: install prefix is ${CMAKE_INSTALL_PREFIX}; a package for "
                 "the system wants -DCMAKE_INSTALL_PREFIX=/usr (make package does that)")
endif()
include(CPack)
