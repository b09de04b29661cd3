# Renders the manual page as plain text with CR LF line ends, for readers
# without man.   cmake -DGROFF=... -DIN=vendra-shell.1 -DOUT=vendra-shell.txt -P manual_text.cmake
execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou ${IN}
                OUTPUT_VARIABLE text RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "groff failed on ${IN}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
