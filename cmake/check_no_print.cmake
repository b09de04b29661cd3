# Fails when one of LIBRARIES refers to the standard streams or printf:
# libraries hand their results to the caller and never print.
if(NOT NM)
  set(NM nm)
endif()
foreach(library IN LISTS LIBRARIES)
  execute_process(COMMAND ${NM} -C --undefined-only ${library}
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "nm failed on ${library}")
  endif()
  string(REGEX MATCHALL "[^\n]* (std::cout|std::cerr|std::clog|printf|fprintf|vprintf|vfprintf|puts|fputs|putchar|perror)(@[^\n]*)?\n" hits "${symbols}")
  if(hits)
    message(FATAL_ERROR "${library} prints:\n${hits}")
  endif()
endforeach()
