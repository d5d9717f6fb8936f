# What the framework offers a product's build. A product's shared code is the static library
# juce_add_plugin makes (JUCE compiled once, there); the framework's code joins it, compiled with
# its JUCE headers and settings. A product calls these from its own CMakeLists.txt:
#
#   kestrune_add_framework (<shared code> [USES <targets>...])  the framework's objects
#   kestrune_use_shared_code (<target> <shared code>)           a program or library over it
#   kestrune_add_clap (<shared code> OUTPUT_DIR <dir> NAME <n>) <shared code>_CLAP
#   kestrune_add_lv2 (<shared code> BUNDLE <dir> NAME <n>)      <shared code>_LV2 (and _LV2_Turtle)
#   kestrune_export_only (<target> <entry points>)              for JUCE's own wrappers too
#   kestrune_guest_in_host (<target>)                           likewise
#
# The product tells the framework who it is, how to make an instance and its limits through
# productInfo() (framework/ProductInfo.h); the framework names no product.
set (KESTRUNE_DIR "${CMAKE_CURRENT_LIST_DIR}")

# The JUCE modules the framework is built against.
set (KESTRUNE_JUCE_MODULES juce_core juce_cryptography juce_events juce_data_structures juce_graphics juce_gui_basics
     juce_gui_extra juce_audio_basics juce_audio_formats juce_audio_devices juce_audio_processors juce_audio_utils)

# The JUCE options the framework is written for, which a product's shared code sets: no web
# browser, curl, FLAC or Ogg Vorbis, no splash screen or usage reports, no modal loops.
set (KESTRUNE_JUCE_OPTIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=0)

# JUCE's own headers trip GCC 12's dangling-pointer analysis; our code builds without warnings.
# The DSP kernels pass four-double vectors between inline functions only, so the note that their
# ABI differs with and without AVX (-Wpsabi) concerns no interface of ours.
set (KESTRUNE_WARNINGS -Wall -Wextra -Wno-psabi)
if (CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list (APPEND KESTRUNE_WARNINGS -Wno-dangling-pointer)
endif ()

# Our files spend most of their compile time parsing JUCE's module headers (about 5 s of a 5.5 s
# file): a target of many files compiles them in batches (CMake's unity build), each batch
# parsing the headers once. JUCE's own module files, which its CMake adds to every target that
# links a module, are compiled one by one as JUCE has them; a file of ours that must stay alone
# sets SKIP_UNITY_BUILD_INCLUSION.
option (KESTRUNE_UNITY_BUILD "Compile each target's files in batches" ON)
set (KESTRUNE_JUCE_MODULE_SOURCES)
foreach (module ${KESTRUNE_JUCE_MODULES} juce_audio_plugin_client_utils)
    get_target_property (sources juce::${module} INTERFACE_SOURCES)
    if (sources)
        list (APPEND KESTRUNE_JUCE_MODULE_SOURCES ${sources})
    endif ()
endforeach ()

function (kestrune_compile_in_batches target)
    if (NOT KESTRUNE_UNITY_BUILD)
        return ()
    endif ()
    set_target_properties (${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # GCC takes a fixture in one file's anonymous namespace, seen from a batch that includes the
    # file, for a type shared between files; it is not.
    target_compile_options (${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    set_source_files_properties (${KESTRUNE_JUCE_MODULE_SOURCES} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction ()

# The JUCE modules' headers and definitions, without their sources (`scope`: PRIVATE, or PUBLIC
# for a shared code that hands them on).
function (kestrune_use_juce_headers target scope)
    foreach (module ${KESTRUNE_JUCE_MODULES})
        target_include_directories (${target} ${scope} $<TARGET_PROPERTY:juce::${module},INTERFACE_INCLUDE_DIRECTORIES>)
        target_compile_definitions (${target} ${scope} $<TARGET_PROPERTY:juce::${module},INTERFACE_COMPILE_DEFINITIONS>)
    endforeach ()
endfunction ()

# Objects that become part of the shared code: the same headers, definitions and flags as its
# own sources (and the interface headers of `uses`), without linking it (it links them).
function (kestrune_compile_like_shared_code target shared_code)
    cmake_parse_arguments (arg "" "" "USES" ${ARGN})
    kestrune_use_juce_headers (${target} PRIVATE)
    target_include_directories (${target} PRIVATE $<TARGET_PROPERTY:${shared_code},INCLUDE_DIRECTORIES>)
    foreach (used ${arg_USES})
        target_include_directories (${target} PRIVATE $<TARGET_PROPERTY:${used},INTERFACE_INCLUDE_DIRECTORIES>)
        add_dependencies (${target} ${used})
    endforeach ()
    target_compile_definitions (${target} PRIVATE $<TARGET_PROPERTY:${shared_code},COMPILE_DEFINITIONS>)
    target_link_libraries (${target} PRIVATE juce::juce_recommended_config_flags)
    target_compile_options (${target} PRIVATE ${KESTRUNE_WARNINGS})
    set_target_properties (${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    target_sources (${shared_code} PRIVATE $<TARGET_OBJECTS:${target}>)
endfunction ()

# A program, library or plug-in binary over the shared code, compiled with its settings.
function (kestrune_use_shared_code target shared_code)
    target_link_libraries (${target} PRIVATE ${shared_code})
    target_include_directories (${target} PRIVATE $<TARGET_PROPERTY:${shared_code},INCLUDE_DIRECTORIES>)
    target_compile_definitions (${target} PRIVATE $<TARGET_PROPERTY:${shared_code},COMPILE_DEFINITIONS>)
    target_compile_options (${target} PRIVATE ${KESTRUNE_WARNINGS})
endfunction ()

# The framework's objects, <shared code>_Kestrune, joined to the shared code. It needs Eigen,
# expat and nlohmann-json (find_package'd by the caller).
function (kestrune_add_framework shared_code)
    set (KESTRUNE_TARGET ${shared_code}_Kestrune)
    add_library (${KESTRUNE_TARGET} OBJECT)
    kestrune_compile_like_shared_code (${KESTRUNE_TARGET} ${shared_code} ${ARGN})
    target_link_libraries (${KESTRUNE_TARGET} PRIVATE Eigen3::Eigen EXPAT::EXPAT nlohmann_json::nlohmann_json)
    add_subdirectory ("${KESTRUNE_DIR}" "${CMAKE_BINARY_DIR}/kestrune/${shared_code}")
    kestrune_compile_in_batches (${KESTRUNE_TARGET})
endfunction ()

include ("${KESTRUNE_DIR}/formats/Formats.cmake")
