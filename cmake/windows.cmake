# Windows builds link the static libraries that scripts/windows-deps builds
# (or that a native Windows build finds through vcpkg). Found here, before the
# project's own find_package calls, so that the imported targets carry what a
# static library on Windows asks of the code that uses it.

find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)


# Tests that cannot run on Windows or under wine are still listed, as skipped
# with the reason.
function(vendra_skipped_test name reason)
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "skipped: ${reason}")
  set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "skipped: ")
endfunction()
