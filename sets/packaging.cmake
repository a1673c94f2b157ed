# kelbo-sets in every release package, beside kelbo, as release/packaging.cmake packs kelbo:
# the zip's kelbo-sets.exe (static, as kelbo.exe) and its manual as text; the tarball's
# bin/kelbo-sets, linked statically; the Debian package's /usr/bin/kelbo-sets, linked
# against the system's C++ library, and its compressed manual.
if(WIN32)
  set(sets_text ${texts}/${KELBO_ZIP_SETS_MANUAL})
  add_custom_command(OUTPUT ${sets_text}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${KELBO_SETS_MANUAL_zip} -DOUTPUT=${sets_text}
      -DMANDOC=${KELBO_MANDOC} -P ${windows_text}
    DEPENDS ${KELBO_SETS_MANUAL_zip} ${windows_text}
    COMMENT "Writing the manual of kelbo-sets as text for the Windows package")
  add_custom_target(kelbo_sets_windows_text ALL DEPENDS ${sets_text})
  install(TARGETS kelbo_sets RUNTIME DESTINATION . COMPONENT zip EXCLUDE_FROM_ALL)
  install(FILES ${sets_text} DESTINATION . COMPONENT zip EXCLUDE_FROM_ALL)
  return()
endif()

add_executable(kelbo_sets_static ${CMAKE_SOURCE_DIR}/sets/kelbo_sets.cpp)
target_link_libraries(kelbo_sets_static PRIVATE kelbo_sets_core)
target_link_options(kelbo_sets_static PRIVATE -static)
set_target_properties(kelbo_sets_static PROPERTIES
  OUTPUT_NAME kelbo-sets RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/static)
install(TARGETS kelbo_sets_static RUNTIME DESTINATION bin COMPONENT tarball EXCLUDE_FROM_ALL)
install(FILES ${KELBO_SETS_MANUAL_tarball} DESTINATION share/man/man1 COMPONENT tarball EXCLUDE_FROM_ALL)

add_custom_command(OUTPUT ${texts}/kelbo-sets.1.gz
  COMMAND ${KELBO_GZIP} -9n -c ${KELBO_SETS_MANUAL_deb} > ${texts}/kelbo-sets.1.gz
  DEPENDS ${KELBO_SETS_MANUAL_deb}
  COMMENT "Compressing the Debian package's manual of kelbo-sets")
add_custom_target(kelbo_sets_debian_text ALL DEPENDS ${texts}/kelbo-sets.1.gz)
install(TARGETS kelbo_sets RUNTIME DESTINATION bin COMPONENT deb EXCLUDE_FROM_ALL)
# Stripped of the compilers' notes as kelbo is (lintian's binary-has-unneeded-section).
install(CODE "execute_process(COMMAND ${CMAKE_STRIP} --remove-section=.comment --remove-section=.note
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/kelbo-sets\" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR \"strip could not remove the notes from the Debian package's kelbo-sets\")
  endif()" COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${texts}/kelbo-sets.1.gz DESTINATION share/man/man1 COMPONENT deb EXCLUDE_FROM_ALL)
