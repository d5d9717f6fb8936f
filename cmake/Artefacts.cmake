# What scripts/demo.sh installs, runs and points to, as this build lays it out: `artefacts.txt` in the build
# folder, one NAME=PATH a line, so that no script types a path of the build tree. The target
# `morvane-demo` builds exactly these, and none of the tests.
set (manual "")
if (TARGET morvane-manual)
    set (manual "${MORVANE_MANUAL_PDF}")
endif ()
file (GENERATE OUTPUT "${CMAKE_BINARY_DIR}/artefacts.txt" CONTENT "vst3=$<TARGET_PROPERTY:Morvane_VST3,JUCE_PLUGIN_ARTEFACT_FILE>
lv2=$<TARGET_FILE_DIR:Morvane_LV2>
clap=$<TARGET_FILE:Morvane_CLAP>
render=$<TARGET_FILE:morvane-render>
analyze=$<TARGET_FILE:morvane-analyze>
standalone=$<TARGET_FILE:Morvane_Standalone>
manual=${manual}
")

add_custom_target (morvane-demo)
add_dependencies (morvane-demo Morvane_VST3 Morvane_LV2_Turtle Morvane_CLAP Morvane_Standalone morvane-render morvane-analyze)
if (TARGET morvane-manual)
    add_dependencies (morvane-demo morvane-manual)
endif ()
