# Runs the program with its input from a file and compares its whole output,
# byte for byte: plain lines in, exactly the replies out, with line feeds
# alone on every platform. The hosts are the build's defaults, which reach
# nothing.
#   cmake -DPROGRAM=... [-DEMULATOR=...] -DWORK_DIR=... -P piped_session_test.cmake
set(input "status\nloc Nørre\nexit\n")
set(expected "unspecified error\n> From: --\n  To: --\nTime: --\nDate: --\n\n")
string(APPEND expected "Currently loaded trip:\nnone\n\n> request failed. try again.\n> ")

file(MAKE_DIRECTORY "${WORK_DIR}")
file(WRITE "${WORK_DIR}/input.txt" "${input}")
execute_process(COMMAND ${EMULATOR} "${PROGRAM}"
                INPUT_FILE "${WORK_DIR}/input.txt"
                OUTPUT_VARIABLE output
                ERROR_VARIABLE errors
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}")
endif()
if(NOT output STREQUAL expected)
  string(REPLACE "\r" "\\r" shown "${output}")
  message(FATAL_ERROR "output differs; got:\n${shown}")
endif()
if(NOT errors STREQUAL "")
  message(FATAL_ERROR "standard error is not empty:\n${errors}")
endif()
