# What `cmake --install` puts where, in two components:
#   program      vendra-shell, vendra-demo and their manual page
#   development  the client libraries (base, vendra, kolvo), their public
#                headers, CMake package files (find_package(vendra)) and
#                pkg-config files (vendra, kolvo, vendra-base)
# The Debian packages are cut along the same line (cmake/debian_package.cmake).

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The headers live under a directory of their own, so that a generic folder
# name such as base/ never lands in the system's include directory.
set(VENDRA_INSTALL_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}/vendra-shell")
set(VENDRA_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/vendra")
set(VENDRA_INSTALL_PKGCONFIGDIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")

# --- program ---------------------------------------------------------------

install(TARGETS vendra-shell vendra-demo
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)

if(NOT WIN32)
  # Manual pages are installed compressed, as Debian expects; vendra-demo's page
  # is a link to the shared one.
  set(vendra_man_page "${CMAKE_CURRENT_BINARY_DIR}/man/vendra-shell.1.gz")
  add_custom_command(
    OUTPUT "${vendra_man_page}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/man"
    COMMAND gzip -9 -n -c "${PROJECT_SOURCE_DIR}/doc/vendra-shell.1" > "${vendra_man_page}"
    DEPENDS "${PROJECT_SOURCE_DIR}/doc/vendra-shell.1"
    COMMENT "Compressing the manual page"
    VERBATIM)
  add_custom_target(vendra_man_page ALL DEPENDS "${vendra_man_page}")
  file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/man")
  file(CREATE_LINK vendra-shell.1.gz "${CMAKE_CURRENT_BINARY_DIR}/man/vendra-demo.1.gz" SYMBOLIC)
  install(FILES "${vendra_man_page}" "${CMAKE_CURRENT_BINARY_DIR}/man/vendra-demo.1.gz"
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
endif()

# --- development -----------------------------------------------------------

install(TARGETS base vendra kolvo
        EXPORT vendraTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
        INCLUDES DESTINATION ${VENDRA_INSTALL_INCLUDEDIR})
# Stripping (cpack, `cmake --install --strip`) leaves static libraries alone,
# though their debug information is most of their size.
foreach(library base vendra kolvo)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:${library}>\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()" COMPONENT development)
  install(DIRECTORY "${PROJECT_SOURCE_DIR}/${library}/include/"
          DESTINATION ${VENDRA_INSTALL_INCLUDEDIR} COMPONENT development
          FILES_MATCHING PATTERN "*.h")
endforeach()

install(EXPORT vendraTargets
        NAMESPACE vendra::
        DESTINATION ${VENDRA_INSTALL_CMAKEDIR}
        COMPONENT development)
configure_package_config_file(
  "${CMAKE_CURRENT_LIST_DIR}/vendraConfig.cmake.in"
  "${CMAKE_CURRENT_BINARY_DIR}/vendraConfig.cmake"
  INSTALL_DESTINATION ${VENDRA_INSTALL_CMAKEDIR})
# Before 1.0 a minor version may break the interface.
write_basic_package_version_file(
  "${CMAKE_CURRENT_BINARY_DIR}/vendraConfigVersion.cmake"
  COMPATIBILITY SameMinorVersion)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/vendraConfig.cmake"
              "${CMAKE_CURRENT_BINARY_DIR}/vendraConfigVersion.cmake"
        DESTINATION ${VENDRA_INSTALL_CMAKEDIR} COMPONENT development)

# pkg-config files. The libraries are static only, so what they link is in
# Requires and Libs rather than the .private fields: a plain
# `pkg-config --libs` has to give a complete link line. The prefix is found
# from the file's own place, so an installed tree can be moved.
file(RELATIVE_PATH vendra_pc_to_prefix "/prefix/${VENDRA_INSTALL_PKGCONFIGDIR}" "/prefix")
string(REGEX REPLACE "/$" "" vendra_pc_to_prefix "${vendra_pc_to_prefix}")
function(vendra_pkg_config name description requires libs)
  set(PC_NAME "${name}")
  set(PC_DESCRIPTION "${description}")
  set(PC_REQUIRES "${requires}")
  set(PC_LIBS "${libs}")
  set(PC_PREFIX "\${pcfiledir}/${vendra_pc_to_prefix}")
  configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/library.pc.in"
                 "${CMAKE_CURRENT_BINARY_DIR}/pkgconfig/${name}.pc" @ONLY)
  install(FILES "${CMAKE_CURRENT_BINARY_DIR}/pkgconfig/${name}.pc"
          DESTINATION ${VENDRA_INSTALL_PKGCONFIGDIR} COMPONENT development)
endfunction()
vendra_pkg_config(vendra-base "What the vendra and kolvo clients share: HTTP layer, answer text"
                  "libcurl openssl simdjson" "-lvendra_base -pthread")
vendra_pkg_config(vendra "Journey-planner client and its XML records" "vendra-base" -lvendra)
vendra_pkg_config(kolvo "Seat-service client and its JSON records" "vendra-base simdjson" -lkolvo)

# --- checks ----------------------------------------------------------------

if(VENDRA_BUILD_TESTS AND WIN32)
  vendra_skipped_test(installed_package_consumer
                      "builds a consumer with the host's tools; the Windows package is a zip")
elseif(VENDRA_BUILD_TESTS)
  # Installs into a scratch prefix and builds a small program against the
  # installed package, once with find_package and once with pkg-config.
  add_test(NAME installed_package_consumer
           COMMAND ${CMAKE_COMMAND}
                   -DBUILD_DIR=${CMAKE_BINARY_DIR}
                   -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/installed-package-test
                   -DCONSUMER_SOURCE_DIR=${CMAKE_CURRENT_LIST_DIR}/consumer
                   -DCONFIG=$<CONFIG>
                   "-DGENERATOR=${CMAKE_GENERATOR}"
                   "-DMAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}"
                   "-DCXX_COMPILER=${CMAKE_CXX_COMPILER}"
                   "-DCXX_FLAGS=${CMAKE_CXX_FLAGS}"
                   "-DEXE_LINKER_FLAGS=${CMAKE_EXE_LINKER_FLAGS}"
                   -P ${CMAKE_CURRENT_LIST_DIR}/consumer_test.cmake)
  set_tests_properties(installed_package_consumer PROPERTIES LABELS packaging TIMEOUT 300)
endif()

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows_package.cmake)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/debian_package.cmake)
endif()
