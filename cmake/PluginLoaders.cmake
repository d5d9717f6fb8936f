# The built plug-in binaries loaded as hosts load them (tests/support/PluginLoaders): for the tests
# and the benchmark that measure what a host's process sees. A consumer gets the loaders, the paths
# of this build's binaries (MORVANE_VST3_BINARY, MORVANE_CLAP_BINARY, MORVANE_LV2_BUNDLE,
# MORVANE_LV2_URI) and is built after them.
find_package (PkgConfig REQUIRED)
pkg_check_modules (LILV REQUIRED IMPORTED_TARGET lilv-0)
add_library (morvane-plugin-loaders STATIC EXCLUDE_FROM_ALL "${CMAKE_SOURCE_DIR}/tests/support/PluginLoaders.cpp")
target_include_directories (morvane-plugin-loaders PUBLIC "${CMAKE_SOURCE_DIR}")
target_include_directories (morvane-plugin-loaders SYSTEM PRIVATE "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")
target_link_libraries (morvane-plugin-loaders PRIVATE kestrune_clap_headers PkgConfig::LILV PUBLIC ${CMAKE_DL_LIBS})
target_compile_definitions (morvane-plugin-loaders PUBLIC
    "MORVANE_VST3_BINARY=\"$<TARGET_FILE:Morvane_VST3>\""
    "MORVANE_CLAP_BINARY=\"$<TARGET_FILE:Morvane_CLAP>\""
    "MORVANE_LV2_BUNDLE=\"${CMAKE_BINARY_DIR}/Morvane_artefacts/$<CONFIG>/LV2/Morvane.lv2\""
    "MORVANE_LV2_URI=\"${MORVANE_LV2_URI}\"")
add_dependencies (morvane-plugin-loaders Morvane_VST3 Morvane_CLAP Morvane_LV2_Turtle)
