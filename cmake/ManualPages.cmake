# Section 1 manual pages: the tools' pages made by help2man from their own --help and
# --version (so they cannot drift from the programs), the application's written by hand; all
# compressed as Debian wants them (gzip -9, no timestamp).
find_program (HELP2MAN_PROGRAM help2man)
if (NOT HELP2MAN_PROGRAM)
    message (WARNING "help2man not found: the tools' manual pages are not built (scripts/install-deps.sh installs it)")
endif ()

set (MORVANE_MAN_DIR "${CMAKE_BINARY_DIR}/man")
set (pages "${MORVANE_MAN_DIR}/morvane.1.gz")
add_custom_command (OUTPUT "${MORVANE_MAN_DIR}/morvane.1.gz"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${MORVANE_MAN_DIR}"
    COMMAND gzip -9 -n -c "${CMAKE_SOURCE_DIR}/packaging/man/morvane.1" > "${MORVANE_MAN_DIR}/morvane.1.gz"
    DEPENDS "${CMAKE_SOURCE_DIR}/packaging/man/morvane.1"
    COMMENT "Compressing the application's manual page")

if (HELP2MAN_PROGRAM)
    foreach (tool morvane-render morvane-analyze)
        set (include "${CMAKE_SOURCE_DIR}/packaging/man/${tool}.h2m")
        add_custom_command (OUTPUT "${MORVANE_MAN_DIR}/${tool}.1.gz"
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${MORVANE_MAN_DIR}"
            COMMAND "${HELP2MAN_PROGRAM}" --no-info --section=1 --include=${include} --output=${MORVANE_MAN_DIR}/${tool}.1 $<TARGET_FILE:${tool}>
            COMMAND gzip -9 -n -f "${MORVANE_MAN_DIR}/${tool}.1"
            DEPENDS ${tool} "${include}"
            COMMENT "Writing the manual page of ${tool}")
        list (APPEND pages "${MORVANE_MAN_DIR}/${tool}.1.gz")
    endforeach ()
endif ()

add_custom_target (morvane-man-pages ALL DEPENDS ${pages})
install (FILES ${pages} DESTINATION share/man/man1)
