# The window icon, rendered from velora.svg at build time into PNGs of the sizes the X11 platform
# hands the window manager for a scalable icon (16, 32, 64 and 128). Start-up then decodes four
# small PNGs, where an SVG icon would have Qt sniff the resource's type in the MIME database,
# load the SVG icon engine and parse and render the drawing once for every size. The PNGs are
# stored without compression (some 85 KiB in the program): inflating them at every start would
# cost more than it saves.
# Included from the top-level CMakeLists.txt, so that velcore can list velora_resources.

# Also used by the install rules (packaging/packaging.cmake) for the theme icons.
add_executable(iconrender ${PROJECT_SOURCE_DIR}/tools/iconrender.cpp)
target_link_libraries(iconrender PRIVATE Qt6::Gui Qt6::Svg)
set_target_properties(iconrender PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools
  AUTOMOC OFF)

set(window_icon_dir ${CMAKE_BINARY_DIR}/resources)
foreach(size 16 32 64 128)
  set(png ${window_icon_dir}/velora-${size}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${window_icon_dir}
    COMMAND $<TARGET_FILE:iconrender> ${CMAKE_CURRENT_LIST_DIR}/velora.svg ${png} ${size} stored
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/velora.svg iconrender
    COMMENT "Rendering the window icon at ${size}x${size}"
    VERBATIM)
endforeach()
# The resource file names the PNGs relative to itself, so it sits beside them.
configure_file(${CMAKE_CURRENT_LIST_DIR}/velora.qrc ${window_icon_dir}/velora.qrc COPYONLY)
# Stored as they are, for the same reason: no inflating at start.
qt_add_resources(velora_resources ${window_icon_dir}/velora.qrc OPTIONS --no-compress)
