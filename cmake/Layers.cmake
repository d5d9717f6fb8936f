# The layers of the code, each using only those below it: the tools use the product, the product
# uses the framework, the framework uses the resources. Tests and the benchmark stand above all.
# A build step checks every include (and that the framework names no product, JucePlugin_*
# macros included); a file that reaches upwards stops the build with its name and line.
set (MORVANE_LAYERS tools product framework resources)

file (GLOB_RECURSE morvane_layered_sources CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/tools/*.cpp" "${CMAKE_SOURCE_DIR}/tools/*.h"
    "${CMAKE_SOURCE_DIR}/product/*.cpp" "${CMAKE_SOURCE_DIR}/product/*.h"
    "${CMAKE_SOURCE_DIR}/framework/*.cpp" "${CMAKE_SOURCE_DIR}/framework/*.h"
    "${CMAKE_SOURCE_DIR}/resources/*.cpp" "${CMAKE_SOURCE_DIR}/resources/*.h")

set (layer_stamp "${CMAKE_BINARY_DIR}/layers.stamp")
string (REPLACE ";" "," layer_list "${MORVANE_LAYERS}")
add_custom_command (OUTPUT "${layer_stamp}"
    COMMAND ${CMAKE_COMMAND} "-DROOT=${CMAKE_SOURCE_DIR}" "-DLAYERS=${layer_list}" -P "${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake"
    COMMAND ${CMAKE_COMMAND} -E touch "${layer_stamp}"
    DEPENDS ${morvane_layered_sources} "${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake"
    COMMENT "Checking that each layer includes only the layers below it"
    VERBATIM)
add_custom_target (morvane-layers DEPENDS "${layer_stamp}")
