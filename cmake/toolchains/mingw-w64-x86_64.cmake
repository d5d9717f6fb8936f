# Cross-building for 64-bit Windows on Debian with MinGW-w64 (g++-mingw-w64-x86-64-posix).
# The posix flavour is the one with std::thread and std::mutex, which JUCE needs.
set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR x86_64)

set (MINGW_TRIPLE x86_64-w64-mingw32)
set (CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set (CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set (CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)

# Libraries and headers for Windows come from the MinGW root and from the folder the build script
# installs its Windows builds of third-party libraries into (given as a further
# CMAKE_FIND_ROOT_PATH); programs (juceaide, the layer check) are the build machine's own.
list (APPEND CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# The Windows x64 ABI keeps the stack 16-byte aligned and GCC does not realign it for the 32- and
# 64-byte vectors of the AVX2 and AVX-512 builds it spills there (GCC bug 54412): aligned moves
# would fault. The assembler writes every aligned vector move as its unaligned form, which is
# as fast on aligned data.
set (CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
set (CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")

# Programs built here run under Wine.
set (CMAKE_CROSSCOMPILING_EMULATOR wine)

# Every program and plug-in carries its C and C++ runtimes: nothing to install beside them.
set (CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set (CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set (CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
