# Names and places shared by the install rules (packaging/packaging.cmake) and the packaging
# tests (tests/packaging.cmake); both include this file, so the two cannot drift apart.
include(GNUInstallDirs)

# One reverse-DNS id names the desktop entry and the AppStream metainfo, so software centres
# can match the two.
set(VELORA_APP_ID de.velora.velora)
# The icon keeps the program's own name: it is what Icon= and the hicolor theme look up.
set(VELORA_ICON_NAME velora)
# The sizes the hicolor theme expects as PNG beside the scalable SVG.
set(VELORA_ICON_SIZES 16 22 24 32 48 64 128 256)
# The program reads ./flags, so the menu entry starts it in this folder (Path=).
set(VELORA_DATA_DIR ${CMAKE_INSTALL_DATADIR}/velora)
set(VELORA_FULL_DATA_DIR ${CMAKE_INSTALL_FULL_DATADIR}/velora)
set(VELORA_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
