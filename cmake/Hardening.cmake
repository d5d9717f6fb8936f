# Debian's hardening, as `DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags` gives it on
# bookworm amd64: stack protector, stack-clash and control-flow protection, _FORTIFY_SOURCE,
# format checks, position-independent executables, read-only relocations bound at load time.
# Its -O2 and -g are left out: the build type chooses the optimisation. The fuzz and sanitizer
# builds bring their own instrumentation and go without.
option (MORVANE_HARDENING "Build with Debian's hardening flags" ON)
if (NOT MORVANE_HARDENING OR MORVANE_FUZZ OR MORVANE_SANITIZERS)
    return ()
endif ()

include (CheckPIESupported)
check_pie_supported ()

# On Windows every large stack allocation is probed page by page already (___chkstk_ms), and
# MinGW's GCC 12 fails on -fstack-clash-protection ("internal compiler error: in
# seh_emit_stackalloc").
if (WIN32)
    add_compile_options (-fstack-protector-strong -fcf-protection -Wformat -Werror=format-security)
else ()
    add_compile_options (-fstack-protector-strong -fstack-clash-protection -fcf-protection -Wformat -Werror=format-security)
endif ()
# The fortified functions need the optimiser to see the sizes.
add_compile_definitions ($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
if (WIN32)
    # MinGW's stack protector lives in libssp, which the flag links; the PE counterparts of the
    # ELF flags below are address-space randomisation and a non-executable stack and heap.
    add_link_options (-fstack-protector-strong -Wl,--dynamicbase -Wl,--high-entropy-va -Wl,--nxcompat)
else ()
    add_link_options (-Wl,-z,relro -Wl,-z,now)
endif ()
