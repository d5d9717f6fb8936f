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

add_compile_options (-fstack-protector-strong -fstack-clash-protection -fcf-protection -Wformat -Werror=format-security)
# The fortified functions need the optimiser to see the sizes.
add_compile_definitions ($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
add_link_options (-Wl,-z,relro -Wl,-z,now)
