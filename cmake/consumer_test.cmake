# Installs the development files of a build into a scratch prefix, checks that
# the installed headers include no third-party header, then configures, builds
# and runs cmake/consumer/ against that prefix alone.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DCONSUMER_SOURCE_DIR=... -DGENERATOR=...
#         [-DMAKE_PROGRAM=...] [-DCXX_COMPILER=...] [-DCONFIG=...]
#         [-DCXX_FLAGS=...] [-DEXE_LINKER_FLAGS=...] -P consumer_test.cmake
cmake_minimum_required(VERSION 3.25)

foreach(required BUILD_DIR WORK_DIR CONSUMER_SOURCE_DIR GENERATOR)
  if(NOT ${required})
    message(FATAL_ERROR "${required} is not set")
  endif()
endforeach()

set(expected "Bus 5A: North Square 10:15 -> Harbour 10:31, 12 seat(s) in class 2\n")
set(prefix "${WORK_DIR}/prefix")
set(consumer_build "${WORK_DIR}/build")
file(REMOVE_RECURSE "${WORK_DIR}")

# Runs a command; on failure stops with its output. Leaves stdout in `output`.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "${command}\nfailed (${status}):\n${out}${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

set(config_args)
if(CONFIG)
  set(config_args --config "${CONFIG}")
endif()
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}" --component development
    ${config_args})

file(GLOB_RECURSE headers "${prefix}/include/*")
if(NOT headers)
  message(FATAL_ERROR "no header installed under ${prefix}/include")
endif()
foreach(header IN LISTS headers)
  file(STRINGS "${header}" includes REGEX "^#include")
  foreach(line IN LISTS includes)
    if(line MATCHES "(curl|expat|simdjson|unicode|openssl|httplib)[/.]")
      message(FATAL_ERROR "${header} exposes a third-party header: ${line}")
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE pc_files "${prefix}/*/vendra.pc")
list(LENGTH pc_files pc_count)
if(NOT pc_count EQUAL 1)
  message(FATAL_ERROR "expected one installed vendra.pc, found: ${pc_files}")
endif()
get_filename_component(pc_dir "${pc_files}" DIRECTORY)
# Only the scratch prefix's pkg-config files, beside the system's.
set(ENV{PKG_CONFIG_PATH} "${pc_dir}")

set(configure_args -G "${GENERATOR}" "-DCMAKE_PREFIX_PATH=${prefix}")
if(MAKE_PROGRAM)
  list(APPEND configure_args "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}")
endif()
if(CXX_COMPILER)
  list(APPEND configure_args "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}")
endif()
if(CONFIG)
  list(APPEND configure_args "-DCMAKE_BUILD_TYPE=${CONFIG}")
endif()
# Sanitizer builds need the same flags in the program that links the libraries.
list(APPEND configure_args "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
     "-DCMAKE_EXE_LINKER_FLAGS=${EXE_LINKER_FLAGS}")
run("${CMAKE_COMMAND}" -S "${CONSUMER_SOURCE_DIR}" -B "${consumer_build}" ${configure_args})
run("${CMAKE_COMMAND}" --build "${consumer_build}" ${config_args})

foreach(program consumer consumer_pkg_config)
  set(path "${consumer_build}/${program}")
  if(CONFIG AND EXISTS "${consumer_build}/${CONFIG}/${program}")
    set(path "${consumer_build}/${CONFIG}/${program}")
  endif()
  run("${path}")
  if(NOT output STREQUAL expected)
    message(FATAL_ERROR "${program} printed\n${output}\ninstead of\n${expected}")
  endif()
endforeach()
message(STATUS "the installed package builds and runs: ${expected}")
