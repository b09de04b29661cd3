# `cpack -G DEB` in a build directory (after building it) makes two Debian
# packages from the install components of cmake/install.cmake:
#   vendra-shell   the program, the demo and the manual page; its dependencies
#                  come from the shared libraries the binaries need
#   libvendra-dev  the static client libraries, headers, CMake and pkg-config
#                  files; it depends on the development packages they link
# Build with the default preset (RelWithDebInfo); the binaries are stripped.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vendra-shell)
set(CPACK_PACKAGE_VENDOR "vendra-shell developers")
set(CPACK_PACKAGE_CONTACT "vendra-shell developers <vendra-shell@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_COMPONENTS_ALL program development)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies of whatever the packages hold that links shared libraries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME vendra-shell)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION utils)
# Opened on first use rather than linked, so the library scan cannot see it.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "libedit2")
# Each description is its package's summary line, then the long text (CPack
# indents it as the control file wants).
set(CPACK_COMPONENT_PROGRAM_DESCRIPTION
    "console journey planner for public transport
vendra-shell composes a journey search one command at a time, asks a
journey planner's web service for trips and the stops of each leg, stacks
searches to plan a journey in parts, and asks a railway operator's booking
service how many seats are free in each ticket class.

vendra-demo runs the same shell against stand-in services on loopback.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libvendra-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# Static libraries only: what they link has to be present where they are used.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "libcurl4-openssl-dev | libcurl-dev, libssl-dev, libsimdjson-dev")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "journey-planner and seat-service client libraries (development files)
The clients that vendra-shell uses: one for a journey planner's XML web
service, one for a railway operator's JSON booking service. Static C++20
libraries with their headers, CMake package files (find_package(vendra):
vendra::vendra, vendra::kolvo) and pkg-config files (vendra, kolvo).")

include(CPack)
