# The cases that a test script names when run with --list, a name a line, into the variable
# OUT: the e2e table and kelbo-sets' tests each register one CTest test a case. The script is
# a configure dependency, so that a new case is registered at the next build.
function(kelbo_listed_cases out runner script)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
  execute_process(COMMAND ${runner} ${script} --list
    OUTPUT_VARIABLE cases RESULT_VARIABLE status ERROR_VARIABLE error)
  if(NOT status EQUAL 0 OR cases STREQUAL "")
    message(FATAL_ERROR "${script} --list failed: ${cases}${error}")
  endif()
  string(STRIP "${cases}" cases)
  string(REPLACE "\n" ";" cases "${cases}")
  set(${out} ${cases} PARENT_SCOPE)
endfunction()
