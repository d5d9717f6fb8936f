# The shared code is one static library, Morvane: JUCE (compiled once, here), the framework's
# objects and the product. Every plug-in format, tool, test and the benchmark link it.

# The JUCE modules the shared code is built from, for targets that compile against their
# headers without compiling them again.
set (MORVANE_JUCE_MODULES juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
     juce_audio_basics juce_audio_formats juce_audio_devices juce_audio_processors juce_audio_utils)

# JUCE's own headers trip GCC 12's dangling-pointer analysis; our code builds without warnings.
# The DSP kernels pass four-double vectors between inline functions only, so the note that their
# ABI differs with and without AVX (-Wpsabi) concerns no interface of ours.
set (MORVANE_WARNINGS -Wall -Wextra -Wno-psabi)
if (CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list (APPEND MORVANE_WARNINGS -Wno-dangling-pointer)
endif ()

# A target of objects that become part of the shared code: the same headers, definitions and
# flags as the shared code's own sources, without linking it (it links them).
function (morvane_compile_like_shared_code target)
    foreach (module ${MORVANE_JUCE_MODULES})
        target_include_directories (${target} PRIVATE $<TARGET_PROPERTY:juce::${module},INTERFACE_INCLUDE_DIRECTORIES>)
        target_compile_definitions (${target} PRIVATE $<TARGET_PROPERTY:juce::${module},INTERFACE_COMPILE_DEFINITIONS>)
    endforeach ()
    target_include_directories (${target} PRIVATE
        $<TARGET_PROPERTY:Morvane,INCLUDE_DIRECTORIES>
        $<TARGET_PROPERTY:PluginBinaryData,INTERFACE_INCLUDE_DIRECTORIES>
        $<TARGET_PROPERTY:CommonBinaryData,INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions (${target} PRIVATE $<TARGET_PROPERTY:Morvane,COMPILE_DEFINITIONS>)
    target_link_libraries (${target} PRIVATE juce::juce_recommended_config_flags)
    target_compile_options (${target} PRIVATE ${MORVANE_WARNINGS})
    set_target_properties (${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    add_dependencies (${target} morvane-layers PluginBinaryData CommonBinaryData)
    target_sources (Morvane PRIVATE $<TARGET_OBJECTS:${target}>)
endfunction ()

# Everything that links the shared code compiles with its settings (NDEBUG, JUCE options).
function (morvane_use_shared_code target)
    target_link_libraries (${target} PRIVATE Morvane)
    target_include_directories (${target} PRIVATE $<TARGET_PROPERTY:Morvane,INCLUDE_DIRECTORIES>)
    target_compile_definitions (${target} PRIVATE $<TARGET_PROPERTY:Morvane,COMPILE_DEFINITIONS>)
    target_compile_options (${target} PRIVATE ${MORVANE_WARNINGS})
endfunction ()

# A tool: its code as a library over the shared code (which the tests link too) and a program
# made of `main` and that library. The program never shows the processor, so it is linked
# headless: without the editor and the panel artwork (see tools/common/Headless.cpp).
function (morvane_add_tool program library main)
    add_library (${library} STATIC ${ARGN})
    morvane_use_shared_code (${library})
    morvane_compile_in_batches (${library})
    add_executable (${program} ${main} ${CMAKE_SOURCE_DIR}/tools/common/Headless.cpp)
    morvane_use_shared_code (${program})
    target_link_libraries (${program} PRIVATE ${library})
endfunction ()

# Our files spend most of their compile time parsing JUCE's module headers (about 5 s of a 5.5 s
# file): a target of many files compiles them in batches (CMake's unity build), each batch
# parsing the headers once. JUCE's own module files, which its CMake adds to every target that
# links a module, are compiled one by one as JUCE has them; a file of ours that must stay alone
# sets SKIP_UNITY_BUILD_INCLUSION.
option (MORVANE_UNITY_BUILD "Compile each target's files in batches" ON)
set (MORVANE_JUCE_MODULE_SOURCES)
foreach (module ${MORVANE_JUCE_MODULES} juce_audio_plugin_client_utils)
    get_target_property (sources juce::${module} INTERFACE_SOURCES)
    if (sources)
        list (APPEND MORVANE_JUCE_MODULE_SOURCES ${sources})
    endif ()
endforeach ()

function (morvane_compile_in_batches target)
    if (NOT MORVANE_UNITY_BUILD)
        return ()
    endif ()
    set_target_properties (${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # GCC takes a fixture in one file's anonymous namespace, seen from a batch that includes the
    # file, for a type shared between files; it is not.
    target_compile_options (${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    set_source_files_properties (${MORVANE_JUCE_MODULE_SOURCES} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction ()
