# The manual page of kelbo-sets, one for each way that kelbo ships (doc/manual.cmake lists
# them in KELBO_MANUALS and writes them): KELBO_SETS_MANUAL_<way>, and KELBO_SETS_MANUAL the
# installed one.
foreach(way IN LISTS KELBO_MANUALS)
  # kelbo's manual is a text beside the zip's programs, a manual page elsewhere.
  set(KELBO_SETS_KELBO ".Xr kelbo 1")
  if(way STREQUAL "zip")
    set(KELBO_SETS_KELBO ".Pa ${KELBO_ZIP_MANUAL}")
  endif()
  kelbo_manual_page(${way} ${CMAKE_CURRENT_LIST_DIR}/kelbo-sets.1.in kelbo-sets.1 page)
  set(KELBO_SETS_MANUAL_${way} ${page})
endforeach()
set(KELBO_SETS_MANUAL ${KELBO_SETS_MANUAL_install})
