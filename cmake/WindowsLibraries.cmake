# Debian's JUCE decodes PNG and JPEG and inflates with the system's libpng, libjpeg and zlib (it
# ships no copies of its own), and links them itself only on Linux. On Windows they are the
# static MinGW builds scripts/build-windows.sh makes, linked into the shared code here.
find_package (ZLIB REQUIRED)
find_package (PNG REQUIRED)
find_package (JPEG REQUIRED)

add_library (morvane_windows_libraries INTERFACE)
target_link_libraries (morvane_windows_libraries INTERFACE PNG::PNG JPEG::JPEG ZLIB::ZLIB)
# expat is linked statically too: its header must not declare its functions imported from a DLL.
set_property (TARGET EXPAT::EXPAT APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS XML_STATIC)

# nlohmann-json is a header-only library of the build machine's, installed in /usr/include,
# which must not be searched for Windows: it is given an include folder holding it alone.
set (json_include "${CMAKE_BINARY_DIR}/nlohmann-json-include")
file (MAKE_DIRECTORY "${json_include}")
file (CREATE_LINK "${nlohmann_json_DIR}/../../../include/nlohmann" "${json_include}/nlohmann" SYMBOLIC)
set_property (TARGET nlohmann_json::nlohmann_json PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${json_include}")
