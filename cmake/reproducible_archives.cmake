# Run by CPack after it made the packages: writes each archive anew, so that its bytes depend
# on nothing but the files: entries sorted by name, owned by 0:0, timestamped
# SOURCE_DATE_EPOCH, with modes 755 or 644 whatever the umask, and no owner or time zone of
# the machine that packed it. The Debian package is left as CPack made it: CPack gives its
# entries those properties itself.
set(epoch $ENV{SOURCE_DATE_EPOCH})
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.(tar\\.gz|zip)$")
    continue()
  endif()
  set(work ${package}.unpacked)
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${package} WORKING_DIRECTORY ${work}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Could not unpack ${package}")
  endif()
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${work} ${work}/*)
  list(SORT entries)
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY ${work}/${entry})
      file(CHMOD ${work}/${entry} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
        GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
  endforeach()
  if(package MATCHES "\\.tar\\.gz$")
    execute_process(
      COMMAND tar --create --format=gnu --sort=name --owner=0 --group=0 --numeric-owner
        --mtime=@${epoch} --mode=u=rwX,go=rX --no-recursion --file=- ${entries}
      COMMAND gzip -9n
      WORKING_DIRECTORY ${work} OUTPUT_FILE ${package}.new RESULT_VARIABLE status)
  else()
    # zip takes the names in the order given; its DOS times are local time, so in UTC here.
    list(FILTER entries EXCLUDE REGEX "/$")
    set(files "")
    foreach(entry IN LISTS entries)
      if(NOT IS_DIRECTORY ${work}/${entry})
        list(APPEND files ${entry})
        execute_process(COMMAND touch -h -d @${epoch} ${work}/${entry})
        if(entry MATCHES "\\.exe$")
          file(CHMOD ${work}/${entry} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
            GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
        else()
          file(CHMOD ${work}/${entry} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
        endif()
      endif()
    endforeach()
    file(REMOVE ${package}.new)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC zip -q -X -9 -D ${package}.new ${files}
      WORKING_DIRECTORY ${work} RESULT_VARIABLE status)
  endif()
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Could not write ${package} anew")
  endif()
  file(RENAME ${package}.new ${package})
  file(REMOVE_RECURSE ${work})
endforeach()
