# Every function and datum in a section of its own, and the linker drops the sections nothing
# reaches: each plug-in format and tool links the whole shared code, but uses only part of JUCE
# and of the framework (the VST3 plug-in has no use for the Standalone's audio devices).
if (APPLE OR MSVC)
    return () # ld64 has -dead_strip and link.exe /OPT:REF, which the toolchains set themselves
endif ()
add_compile_options (-ffunction-sections -fdata-sections)
add_link_options (-Wl,--gc-sections)
