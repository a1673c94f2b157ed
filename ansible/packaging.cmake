# The Ansible playbook and its README in the Linux packages, where kelbo-sets is: the
# tarball's share/kelbo/ansible/ and the Debian package's /usr/share/kelbo/ansible/
# (KELBO_PLAYBOOK_DIR, doc/manual.cmake). The zip holds neither: Ansible's controller runs on
# Linux, under WSL on a Windows machine, which takes the Linux packages.
if(WIN32)
  return()
endif()
set(playbook_files ${CMAKE_CURRENT_LIST_DIR}/kelbo-sets.yml ${CMAKE_CURRENT_LIST_DIR}/README.md)
install(FILES ${playbook_files} DESTINATION ${KELBO_PLAYBOOK_DIR} COMPONENT tarball EXCLUDE_FROM_ALL)
install(FILES ${playbook_files} DESTINATION ${KELBO_PLAYBOOK_DIR} COMPONENT deb EXCLUDE_FROM_ALL)
