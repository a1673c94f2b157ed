# The manual page, with the version it documents and the date of its release, written once
# for each way kelbo ships: its FILES section names the texts that lie beside it there, and
# those differ. KELBO_MANUALS lists the ways of this build's system; KELBO_MANUAL_<way> is the
# page of each, and the folders below are where the packages put their texts
# (release/packaging.cmake installs them there).

# The tarball's and the Debian package's texts, under the folder that the tarball unpacks
# into or under the Debian package's prefix.
set(KELBO_PACKAGE_DOC_DIR share/doc/kelbo)
set(KELBO_DEB_PREFIX /usr)
# The Ansible playbook and its README, on Linux, under the same folders (ansible/packaging.cmake).
set(KELBO_PLAYBOOK_DIR share/kelbo/ansible)
# The zip's texts, beside kelbo.exe.
set(KELBO_ZIP_README README.txt)
set(KELBO_ZIP_LICENSE LICENSE.txt)
set(KELBO_ZIP_MANUAL kelbo.txt)
set(KELBO_ZIP_SETS_MANUAL kelbo-sets.txt)

# Whether the page of the way WAY is a Windows user's: the zip's, or a Windows build's own.
function(kelbo_manual_is_windows way result)
  set(windows FALSE)
  if(way STREQUAL "zip" OR (way STREQUAL "install" AND WIN32))
    set(windows TRUE)
  endif()
  set(${result} ${windows} PARENT_SCOPE)
endfunction()

# Writes the page NAME (kelbo.1, kelbo-sets.1) of the way WAY from TEMPLATE, with the @VARIABLE@s
# of the caller's scope, and sets PAGE to its path: kelbo_manual_page(WAY TEMPLATE NAME PAGE).
# A Windows user's page speaks Windows, a POSIX system's its shell: a line of the template
# marked @WINDOWS@ or @POSIX@ is the one system's, and the other's page drops it.
function(kelbo_manual_page way template name page_variable)
  set(page ${CMAKE_BINARY_DIR}/doc/${way}/${name})
  if(way STREQUAL "install")
    # The page of a build's own installation, which the README shows before any install.
    set(page ${CMAKE_BINARY_DIR}/doc/${name})
  endif()
  set(drop "kelbo-manual-drop:")
  kelbo_manual_is_windows(${way} windows)
  if(windows)
    set(WINDOWS "")
    set(POSIX ${drop})
  else()
    set(WINDOWS ${drop})
    set(POSIX "")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${template})
  file(READ ${template} text)
  string(CONFIGURE "${text}" text @ONLY)
  string(REGEX REPLACE "\n${drop}[^\n]*" "" text "${text}")
  # Written only when it changed, so that an unchanged page rebuilds nothing.
  set(written "")
  if(EXISTS ${page})
    file(READ ${page} written)
  endif()
  if(NOT written STREQUAL text)
    file(WRITE ${page} "${text}")
  endif()
  set(${page_variable} ${page} PARENT_SCOPE)
endfunction()

# Writes the page of the way WAY, whose FILES section begins with INTRO (mdoc lines, or
# nothing) and then lists each PATH with its WHAT: kelbo_manual(WAY INTRO PATH WHAT...).
function(kelbo_manual way intro)
  set(KELBO_MANUAL_FILES "${intro}.Bl -tag -width Ds")
  set(items ${ARGN})
  while(items)
    list(POP_FRONT items path what)
    string(APPEND KELBO_MANUAL_FILES "\n.It Pa ${path}\n${what}")
  endwhile()
  string(APPEND KELBO_MANUAL_FILES "\n.El")
  # The example's figure is that of the README for the system (README.md, release/windows).
  # kelbo-sets' manual is a text beside the zip's programs, a manual page elsewhere.
  kelbo_manual_is_windows(${way} windows)
  set(KELBO_MANUAL_FIGURE 4.08)
  if(windows)
    set(KELBO_MANUAL_FIGURE 4.04)
  endif()
  set(KELBO_MANUAL_SETS ".Xr kelbo-sets 1")
  if(way STREQUAL "zip")
    set(KELBO_MANUAL_SETS ".Pa ${KELBO_ZIP_SETS_MANUAL}")
  endif()
  kelbo_manual_page(${way} ${PROJECT_SOURCE_DIR}/doc/kelbo.1.in kelbo.1 page)
  set(KELBO_MANUAL_${way} ${page} PARENT_SCOPE)
endfunction()

set(readme "The README, with the whole advice on comparing machines.")
# kelbo-sets ships in every package beside kelbo (sets/packaging.cmake).
set(sets "The program that runs kelbo in sets, records them with the machine's state and\ncompares the records.")
# The playbook ships beside it on Linux (ansible/packaging.cmake): a Windows machine is no
# Ansible controller. playbook_files(FOLDER) gives its entries under FOLDER.
set(playbook "The Ansible playbook that runs kelbo-sets on every machine of an inventory and\ncompares their records.")
set(playbook_readme "How to run the playbook, its variables, and the same on Windows hosts and on a\nSlurm cluster.")
function(playbook_files variable folder)
  set(${variable} ${folder}/kelbo-sets.yml ${playbook} ${folder}/README.md ${playbook_readme} PARENT_SCOPE)
endfunction()
set(installed_playbook "")
if(NOT WIN32)
  playbook_files(installed_playbook ${CMAKE_INSTALL_DATADIR}/kelbo/ansible)
endif()
kelbo_manual(install ".Ic cmake --install\nputs these under the folder it installs into:\n"
  ${CMAKE_INSTALL_BINDIR}/kelbo-sets${CMAKE_EXECUTABLE_SUFFIX} ${sets}
  ${installed_playbook}
  ${CMAKE_INSTALL_DOCDIR}/README.md ${readme}
  ${CMAKE_INSTALL_DOCDIR}/LICENSE "The licence.")
set(KELBO_MANUALS install)
if(WIN32)
  kelbo_manual(zip "The zip holds these beside\n.Pa kelbo.exe :\n"
    kelbo-sets.exe ${sets}
    ${KELBO_ZIP_SETS_MANUAL} "The manual of kelbo-sets."
    ${KELBO_ZIP_README} "The README for Windows, with the advice on comparing machines."
    ${KELBO_ZIP_LICENSE} "The licence.")
  list(APPEND KELBO_MANUALS zip)
else()
  playbook_files(tarball_playbook ${KELBO_PLAYBOOK_DIR})
  kelbo_manual(tarball "The tarball holds these in the folder that it unpacks into, beside\n.Pa bin/kelbo :\n"
    bin/kelbo-sets ${sets}
    ${tarball_playbook}
    ${KELBO_PACKAGE_DOC_DIR}/README.md ${readme}
    ${KELBO_PACKAGE_DOC_DIR}/LICENSE "The licence.")
  set(deb_doc_dir ${KELBO_DEB_PREFIX}/${KELBO_PACKAGE_DOC_DIR})
  playbook_files(deb_playbook ${KELBO_DEB_PREFIX}/${KELBO_PLAYBOOK_DIR})
  kelbo_manual(deb ""
    ${KELBO_DEB_PREFIX}/bin/kelbo-sets ${sets}
    ${deb_playbook}
    ${deb_doc_dir}/README.md ${readme}
    ${deb_doc_dir}/copyright "The licence, in Debian's format."
    ${deb_doc_dir}/changelog.gz "The changes of each release.")
  list(APPEND KELBO_MANUALS tarball deb)
endif()
set(KELBO_MANUAL ${KELBO_MANUAL_install})
