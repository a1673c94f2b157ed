# Run by CPack after it made the packages: the .deb's ar container written anew by binutils'
# deterministic mode (ar D: members in their order, owner 0:0, time 0, mode 644).
# CMake 3.25 gap: CPack's own ar writer gives each member the umask's mode; no CMake release
# up to 4.3 documents a fix, so this stays until one does.
set(ar ${CPACK_KELBO_AR})
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(work ${package}.members)
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work})
  execute_process(COMMAND ${ar} t ${package} OUTPUT_VARIABLE members RESULT_VARIABLE status)
  string(STRIP "${members}" members)
  string(REPLACE "\n" ";" members "${members}")
  if(status EQUAL 0)
    execute_process(COMMAND ${ar} x ${package} WORKING_DIRECTORY ${work} RESULT_VARIABLE status)
  endif()
  if(status EQUAL 0)
    file(REMOVE ${package})
    execute_process(COMMAND ${ar} rcD ${package} ${members} WORKING_DIRECTORY ${work}
      RESULT_VARIABLE status)
  endif()
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Could not write the ar container of ${package} anew")
  endif()
  file(REMOVE_RECURSE ${work})
endforeach()
