# The shared code is one static library, Morvane: JUCE (compiled once, here), the framework's
# objects and the product. Every plug-in format, tool, test and the benchmark link it.

# The shared code's settings follow the framework's (framework/Kestrune.cmake).
set (MORVANE_WARNINGS ${KESTRUNE_WARNINGS})

# Everything that links the shared code compiles with its settings (NDEBUG, JUCE options).
function (morvane_use_shared_code target)
    kestrune_use_shared_code (${target} Morvane)
endfunction ()

function (morvane_compile_in_batches target)
    kestrune_compile_in_batches (${target})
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
