# The Windows package, `cpack -G ZIP`: vendra-shell-<version>-win64.zip with
# the program, the demo, the manual as text and a README for Windows users.

find_program(VENDRA_GROFF groff)
if(VENDRA_GROFF)
  set(vendra_manual_text "${CMAKE_CURRENT_BINARY_DIR}/vendra-shell.txt")
  add_custom_command(
    OUTPUT "${vendra_manual_text}"
    COMMAND ${CMAKE_COMMAND} -DGROFF=${VENDRA_GROFF} -DIN=${PROJECT_SOURCE_DIR}/doc/vendra-shell.1
            -DOUT=${vendra_manual_text} -P ${CMAKE_CURRENT_LIST_DIR}/manual_text.cmake
    DEPENDS "${PROJECT_SOURCE_DIR}/doc/vendra-shell.1" "${CMAKE_CURRENT_LIST_DIR}/manual_text.cmake"
    COMMENT "Rendering the manual as text"
    VERBATIM)
  add_custom_target(vendra_manual_text ALL DEPENDS "${vendra_manual_text}")
  install(FILES "${vendra_manual_text}" DESTINATION . COMPONENT program)
else()
  message(STATUS "groff not found: the package goes without the manual")
endif()
install(FILES "${PROJECT_SOURCE_DIR}/packaging/windows/README.txt" DESTINATION . COMPONENT program)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME vendra-shell)
set(CPACK_PACKAGE_VENDOR "vendra-shell developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME "vendra-shell-${PROJECT_VERSION}-win64")
set(CPACK_STRIP_FILES ON)
# The programs only: the libraries and headers are for builds on Linux.
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL program)
include(CPack)
