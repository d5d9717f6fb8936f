# cmake -P BuildManual.cmake: the manual from its HTML source, the measured plots, the preset
# table, the quality table (written by morvane-analyze into PLOTS), as a PDF by weasyprint. Variables: SOURCE_DIR,
# PLOTS, PANEL, PRESETS, STAGING, QUALITY, VERSION, WEASYPRINT, OUTPUT.
file (READ "${PLOTS}/presets.html" PRESET_TABLE)
file (READ "${PLOTS}/quality.html" QUALITY_TABLE)
set (MANUAL_CSS "${SOURCE_DIR}/manual.css")
set (PANEL_PICTURE "${PANEL}")
set (PRESETS_PICTURE "${PRESETS}")
set (STAGING_PICTURE "${STAGING}")
set (QUALITY_PICTURE "${QUALITY}")
set (MORVANE_VERSION "${VERSION}")
get_filename_component (folder "${OUTPUT}" DIRECTORY)
configure_file ("${SOURCE_DIR}/manual.html.in" "${folder}/manual.html" @ONLY)
execute_process (COMMAND "${WEASYPRINT}" --quiet "${folder}/manual.html" "${OUTPUT}.part" RESULT_VARIABLE failed)
if (failed)
    file (REMOVE "${OUTPUT}.part")
    message (FATAL_ERROR "weasyprint could not write the manual")
endif ()
file (RENAME "${OUTPUT}.part" "${OUTPUT}")
