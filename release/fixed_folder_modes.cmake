# Run by CPack before it packs the staged files: every folder of every package gets 755, as
# Debian's policy asks, whatever the umask. This is the one place that sets folder modes.
# CMake 3.25 gap: CPack stages folders with the umask's modes, and
# CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS does not reach them; no CMake release up to
# 4.3 documents a fix, so this stays until one does.
file(GLOB_RECURSE folders LIST_DIRECTORIES true ${CPACK_TEMPORARY_DIRECTORY}/*)
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY ${folder})
    file(CHMOD ${folder} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
      GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
