# The plug-in binaries: how each behaves in a host's process, and the formats JUCE 7 does not
# wrap the way Linux hosts want (CLAP, and LV2 with control ports), each a module of its own over
# a product's shared code, exporting only its entry points. Included by Kestrune.cmake.
set (KESTRUNE_FORMATS_DIR "${CMAKE_CURRENT_LIST_DIR}")

# How a binary behaves as a guest in a host's process, where JUCE alone would not: its message
# thread waits on its events rather than sleeping blind between them, and it starts no process
# on its own nor with fork (each file says why). Both replace JUCE functions at link time.
function (kestrune_guest_in_host target)
    if (WIN32 OR APPLE)
        return ()
    endif ()
    set (guards "${KESTRUNE_FORMATS_DIR}/MessageThreadWakeup.cpp" "${KESTRUNE_FORMATS_DIR}/ChildProcessPolicy.cpp")
    target_sources (${target} PRIVATE ${guards})
    set_source_files_properties (${guards} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    target_link_options (${target} PRIVATE
        "-Wl,--wrap=_ZN4juce32dispatchNextMessageOnSystemQueueEb"
        "-Wl,--wrap=_ZN4juce12ChildProcess5startERKNS_6StringEi"
        "-Wl,--wrap=_ZN4juce12ChildProcess5startERKNS_11StringArrayEi"
        "-Wl,--wrap=_ZNK4juce3URL22launchInDefaultBrowserEv")
endfunction ()

# A plug-in binary exports its format's entry points and nothing else: two plug-ins in one host
# process must not bind to each other's copies of a symbol. A DLL exports only what its code
# marks for export (the entry points' headers do); an ELF module is told by a version script.
function (kestrune_export_only target exports)
    if (NOT WIN32 AND NOT APPLE)
        set (version_script "${CMAKE_CURRENT_BINARY_DIR}/${target}.exports")
        list (JOIN exports "; " exported)
        file (WRITE "${version_script}" "{ global: ${exported}; local: *; };\n")
        target_link_options (${target} PRIVATE "-Wl,--version-script=${version_script}" "-Wl,--no-undefined")
    endif ()
endfunction ()

# A plug-in binary: the shared code, hidden symbols, and nothing exported but `exports`.
function (kestrune_add_format_module target shared_code output_dir output_name suffix exports)
    add_library (${target} MODULE ${ARGN})
    kestrune_use_shared_code (${target} ${shared_code})
    kestrune_export_only (${target} "${exports}")
    kestrune_guest_in_host (${target})
    set_target_properties (${target} PROPERTIES
        PREFIX ""
        SUFFIX "${suffix}"
        OUTPUT_NAME "${output_name}"
        LIBRARY_OUTPUT_DIRECTORY "${output_dir}"
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction ()

# The CLAP headers Debian ships with DPF, through an include folder that holds nothing else:
# kestrune_clap_headers.
set (KESTRUNE_CLAP_HEADERS "/usr/share/dpf/distrho/src/clap" CACHE PATH "Folder of the CLAP headers (clap/entry.h ...)")
if (NOT EXISTS "${KESTRUNE_CLAP_HEADERS}/entry.h")
    message (FATAL_ERROR "CLAP headers not found in ${KESTRUNE_CLAP_HEADERS}: install dpf-source")
endif ()
set (clap_include "${CMAKE_BINARY_DIR}/clap-include")
file (MAKE_DIRECTORY "${clap_include}")
file (CREATE_LINK "${KESTRUNE_CLAP_HEADERS}" "${clap_include}/clap" SYMBOLIC)
add_library (kestrune_clap_headers INTERFACE)
target_include_directories (kestrune_clap_headers SYSTEM INTERFACE "${clap_include}")

# <shared code>_CLAP: <OUTPUT_DIR>/<NAME>.clap.
function (kestrune_add_clap shared_code)
    cmake_parse_arguments (arg "" "OUTPUT_DIR;NAME" "" ${ARGN})
    set (target ${shared_code}_CLAP)
    kestrune_add_format_module (${target} ${shared_code} "${arg_OUTPUT_DIR}" ${arg_NAME} .clap "clap_entry"
        "${KESTRUNE_FORMATS_DIR}/clap/ClapEntry.cpp"
        "${KESTRUNE_FORMATS_DIR}/clap/ClapPlugin.cpp"
        "${KESTRUNE_FORMATS_DIR}/clap/ClapPresetDiscovery.cpp"
        "${KESTRUNE_FORMATS_DIR}/clap/ClapState.cpp")
    target_link_libraries (${target} PRIVATE kestrune_clap_headers)
endfunction ()

# <shared code>_LV2: the bundle <BUNDLE> holds the binary <NAME>.so (plug-in and its X11 UI) and
# the Turtle that <shared code>_LV2_Turtle writes from the plug-in's own tables, with the
# program lv2-turtle, whenever the plug-in or the writer changes.
function (kestrune_add_lv2 shared_code)
    cmake_parse_arguments (arg "" "BUNDLE;NAME" "" ${ARGN})
    find_package (PkgConfig REQUIRED)
    pkg_check_modules (LV2 REQUIRED IMPORTED_TARGET lv2>=1.18)
    set (target ${shared_code}_LV2)
    kestrune_add_format_module (${target} ${shared_code} "${arg_BUNDLE}" ${arg_NAME} .so "lv2_descriptor;lv2ui_descriptor"
        "${KESTRUNE_FORMATS_DIR}/lv2/Lv2Entry.cpp"
        "${KESTRUNE_FORMATS_DIR}/lv2/Lv2Plugin.cpp"
        "${KESTRUNE_FORMATS_DIR}/lv2/Lv2StateText.cpp"
        "${KESTRUNE_FORMATS_DIR}/lv2/Lv2Ui.cpp")
    target_link_libraries (${target} PRIVATE PkgConfig::LV2)

    set (writer ${shared_code}_lv2_turtle)
    add_executable (${writer} "${KESTRUNE_FORMATS_DIR}/lv2/Lv2TurtleMain.cpp")
    set_target_properties (${writer} PROPERTIES OUTPUT_NAME lv2-turtle)
    kestrune_use_shared_code (${writer} ${shared_code})
    target_link_libraries (${writer} PRIVATE PkgConfig::LV2)
    set (stamp "${CMAKE_CURRENT_BINARY_DIR}/${writer}.stamp")
    add_custom_command (OUTPUT "${stamp}"
        COMMAND ${writer} "${arg_BUNDLE}" "${arg_NAME}.so"
        COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
        DEPENDS ${writer} ${target}
        COMMENT "Writing the LV2 bundle's Turtle files")
    add_custom_target (${target}_Turtle ALL DEPENDS "${stamp}")
endfunction ()
