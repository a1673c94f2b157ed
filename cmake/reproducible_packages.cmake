# Run by CPack after it made the packages: writes each anew, so that its bytes depend on
# nothing but the files: entries sorted by name, owned by 0:0, timestamped
# SOURCE_DATE_EPOCH, with modes 755 or 644 whatever the umask, and no owner or time zone of
# the machine that packed it. Of the Debian package only the ar container is written anew:
# CPack gives the entries of its two tar members those properties itself.
set(epoch $ENV{SOURCE_DATE_EPOCH})

# Sets `out` to `value` padded with spaces to `width` characters.
function(pad out value width)
  string(LENGTH "${value}" length)
  while(length LESS width)
    string(APPEND value " ")
    math(EXPR length "${length} + 1")
  endwhile()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# The ar container of a Debian package as dpkg-deb writes it, members in their order, each
# with mode 644, owner 0:0 and the time SOURCE_DATE_EPOCH, whatever made the members.
function(write_deb_container package work)
  execute_process(COMMAND ar x ${package} WORKING_DIRECTORY ${work} RESULT_VARIABLE status)
  execute_process(COMMAND ar t ${package} OUTPUT_VARIABLE members RESULT_VARIABLE status_t)
  if(NOT status EQUAL 0 OR NOT status_t EQUAL 0)
    message(FATAL_ERROR "Could not read the members of ${package}")
  endif()
  string(STRIP "${members}" members)
  string(REPLACE "\n" ";" members "${members}")
  file(WRITE ${work}/magic "!<arch>\n")
  set(parts ${work}/magic)
  foreach(member IN LISTS members)
    file(SIZE ${work}/${member} size)
    pad(name "${member}" 16)
    pad(time "${epoch}" 12)
    pad(size_field "${size}" 10)
    file(WRITE ${work}/${member}.header "${name}${time}0     0     100644  ${size_field}`\n")
    list(APPEND parts ${work}/${member}.header ${work}/${member})
    math(EXPR odd "${size} % 2")
    if(odd)
      file(WRITE ${work}/${member}.pad "\n")
      list(APPEND parts ${work}/${member}.pad)
    endif()
  endforeach()
  execute_process(COMMAND cat ${parts} OUTPUT_FILE ${package}.new RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Could not write ${package} anew")
  endif()
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  set(work ${package}.unpacked)
  if(package MATCHES "\\.deb$")
    file(REMOVE_RECURSE ${work})
    file(MAKE_DIRECTORY ${work})
    write_deb_container(${package} ${work})
    file(RENAME ${package}.new ${package})
    file(REMOVE_RECURSE ${work})
    continue()
  elseif(NOT package MATCHES "\\.(tar\\.gz|zip)$")
    continue()
  endif()
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${package} WORKING_DIRECTORY ${work}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Could not unpack ${package}")
  endif()
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${work} ${work}/*)
  list(SORT entries)
  if(package MATCHES "\\.tar\\.gz$")
    # --mode gives folders and programs 755 and every other file 644.
    execute_process(
      COMMAND tar --create --format=gnu --sort=name --owner=0 --group=0 --numeric-owner
        --mtime=@${epoch} --mode=u=rwX,go=rX --no-recursion --file=- ${entries}
      COMMAND gzip -9n
      WORKING_DIRECTORY ${work} OUTPUT_FILE ${package}.new RESULT_VARIABLE status)
  else()
    # zip takes the names in the order given and, with -D, no folders; its DOS times are
    # local time, so in UTC here.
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
