# What scripts/demo.sh installs and runs, as this build lays it out: `artefacts.txt` in the build
# folder, one NAME=PATH a line, so that no script types a path of the build tree. The target
# `morvane-demo` builds exactly these, and none of the tests.
set (manual "")
set (plots "")
if (TARGET morvane-manual)
    set (manual "${MORVANE_MANUAL_PDF}")
    set (plots "${MORVANE_MANUAL_PLOTS}")
endif ()
file (GENERATE OUTPUT "${CMAKE_BINARY_DIR}/artefacts.txt" CONTENT "vst3=$<GENEX_EVAL:$<TARGET_PROPERTY:Morvane_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>
lv2=$<TARGET_FILE_DIR:Morvane_LV2>
clap=$<TARGET_FILE:Morvane_CLAP>
render=$<TARGET_FILE:morvane-render>
manual=${manual}
plots=${plots}
")

add_custom_target (morvane-demo)
add_dependencies (morvane-demo Morvane_VST3 Morvane_LV2_Turtle Morvane_CLAP morvane-render morvane-analyze)
if (TARGET morvane-manual)
    add_dependencies (morvane-demo morvane-manual)
endif ()
