# The manual page of kelbo-sets, one for each way that kelbo ships (doc/manual.cmake lists
# them in KELBO_MANUALS): KELBO_SETS_MANUAL_<way>, and KELBO_SETS_MANUAL the installed one.
foreach(way IN LISTS KELBO_MANUALS)
  set(page ${CMAKE_BINARY_DIR}/doc/${way}/kelbo-sets.1)
  if(way STREQUAL "install")
    set(page ${CMAKE_BINARY_DIR}/doc/kelbo-sets.1)
  endif()
  # The zip's pages are texts beside the programs: no Unix manual to point to.
  # The end of the page's last line, and the lines after it.
  set(KELBO_SETS_SEE_ALSO "\n.Sh SEE ALSO\n.Xr kelbo 1 ,\n.Xr sha256sum 1")
  if(way STREQUAL "zip")
    set(KELBO_SETS_SEE_ALSO "")
  endif()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/kelbo-sets.1.in ${page} @ONLY)
  set(KELBO_SETS_MANUAL_${way} ${page})
endforeach()
set(KELBO_SETS_MANUAL ${KELBO_SETS_MANUAL_install})
