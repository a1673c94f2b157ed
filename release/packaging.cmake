# The release packages: for Linux a tarball with a static program that runs on any Linux of
# its architecture and a Debian package, for Windows a zip. Each is reproducible byte for
# byte; doc/packages.md says how.

find_program(KELBO_GZIP gzip REQUIRED)

# The release's time and commit: in a source release, from the line that git archive wrote
# into release/source_commit; in a checkout, from git. SOURCE_DATE_EPOCH overrides the time.
file(READ ${CMAKE_CURRENT_LIST_DIR}/source_commit source_commit)
if(source_commit MATCHES "^([0-9]+) ([0-9a-f]+)")
  set(commit_time ${CMAKE_MATCH_1})
  set(KELBO_SOURCE_COMMIT ${CMAKE_MATCH_2})
else()
  execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct%n%H
    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE git_status ERROR_QUIET)
  if(NOT git_status EQUAL 0 OR NOT commit MATCHES "^([0-9]+)\n([0-9a-f]+)$")
    message(FATAL_ERROR "Neither a git checkout nor a source release: no commit to release")
  endif()
  set(commit_time ${CMAKE_MATCH_1})
  set(KELBO_SOURCE_COMMIT ${CMAKE_MATCH_2})
endif()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(KELBO_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  set(KELBO_SOURCE_DATE_EPOCH ${commit_time})
endif()

set(texts ${CMAKE_BINARY_DIR}/texts)

# The packages' name after the version, KELBO_PACKAGE_PLATFORM: on Linux linux- and the
# processor, CMAKE_SYSTEM_PROCESSOR (linux-x86_64, linux-s390x); a toolchain file sets it only
# where that is not the name, as for Debian's ports named after their ABI (linux-armhf) and
# for Windows, which has no default (win64).
if(NOT DEFINED KELBO_PACKAGE_PLATFORM)
  if(WIN32)
    message(FATAL_ERROR "The toolchain file sets no KELBO_PACKAGE_PLATFORM: no name for the zip")
  endif()
  set(KELBO_PACKAGE_PLATFORM linux-${CMAKE_SYSTEM_PROCESSOR})
endif()

if(WIN32)
  # kelbo.exe with the texts beside it, each with CR LF line ends.
  find_program(KELBO_MANDOC mandoc REQUIRED)
  # The README for Windows users, not the Markdown one, and the zip's own manual.
  set(windows_texts ${texts}/${KELBO_ZIP_README} ${texts}/${KELBO_ZIP_LICENSE} ${texts}/${KELBO_ZIP_MANUAL})
  set(windows_text ${CMAKE_CURRENT_LIST_DIR}/windows_text.cmake)
  add_custom_command(OUTPUT ${windows_texts}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/release/windows/README.txt
      -DOUTPUT=${texts}/${KELBO_ZIP_README} -P ${windows_text}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/LICENSE -DOUTPUT=${texts}/${KELBO_ZIP_LICENSE}
      -P ${windows_text}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${KELBO_MANUAL_zip} -DOUTPUT=${texts}/${KELBO_ZIP_MANUAL}
      -DMANDOC=${KELBO_MANDOC} -P ${windows_text}
    DEPENDS ${CMAKE_SOURCE_DIR}/release/windows/README.txt ${CMAKE_SOURCE_DIR}/LICENSE
      ${KELBO_MANUAL_zip} ${windows_text}
    COMMENT "Writing the Windows package's texts")
  add_custom_target(kelbo_windows_texts ALL DEPENDS ${windows_texts})
  install(TARGETS kelbo RUNTIME DESTINATION . COMPONENT zip EXCLUDE_FROM_ALL)
  install(FILES ${windows_texts} DESTINATION . COMPONENT zip EXCLUDE_FROM_ALL)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME kelbo-${PROJECT_VERSION}-${KELBO_PACKAGE_PLATFORM})
  set(KELBO_PACKAGES ${CPACK_PACKAGE_FILE_NAME}.zip)
else()
  # Debian's hardening: checked string functions, a canary in every frame that holds an array
  # or an address taken (the kernel's alone has none, src/keep.h), and relocations read-only
  # before main.
  target_compile_definitions(kelbo_options INTERFACE $<$<COMPILE_LANGUAGE:CXX>:_FORTIFY_SOURCE=2>)
  target_compile_options(kelbo_options INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-fstack-protector-strong>)
  target_link_options(kelbo_options INTERFACE -Wl,-z,relro,-z,now)

  # The tarball's program: the same objects linked statically, so that it needs no C library
  # of the system's; the time zone data is still read at run time, from TZ or /etc/localtime.
  add_executable(kelbo_static src/kelbo.cpp)
  target_link_libraries(kelbo_static PRIVATE kelbo_core)
  target_link_options(kelbo_static PRIVATE -static)
  set_target_properties(kelbo_static PROPERTIES
    OUTPUT_NAME kelbo RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/static)
  install(TARGETS kelbo_static RUNTIME DESTINATION bin COMPONENT tarball EXCLUDE_FROM_ALL)
  install(FILES ${KELBO_MANUAL_tarball} DESTINATION share/man/man1 COMPONENT tarball EXCLUDE_FROM_ALL)
  install(FILES README.md LICENSE DESTINATION ${KELBO_PACKAGE_DOC_DIR} COMPONENT tarball EXCLUDE_FROM_ALL)

  # The Debian package, after Debian's policy: the manual and the changelog compressed
  # without a name or a time in them, the copyright in Debian's format.
  add_custom_command(OUTPUT ${texts}/kelbo.1.gz ${texts}/changelog.gz
    COMMAND ${KELBO_GZIP} -9n -c ${KELBO_MANUAL_deb} > ${texts}/kelbo.1.gz
    COMMAND ${KELBO_GZIP} -9n -c ${KELBO_CHANGELOG} > ${texts}/changelog.gz
    DEPENDS ${KELBO_MANUAL_deb} ${KELBO_CHANGELOG}
    COMMENT "Compressing the Debian package's manual and changelog")
  add_custom_target(kelbo_debian_texts ALL DEPENDS ${texts}/kelbo.1.gz ${texts}/changelog.gz)
  install(TARGETS kelbo RUNTIME DESTINATION bin COMPONENT deb EXCLUDE_FROM_ALL)
  # Stripped as dh_strip strips a Debian package's programs: without the compilers' notes
  # either (lintian's binary-has-unneeded-section). Runs after CPack's strip of the program,
  # which is ${CMAKE_STRIP} with no option; the package check that finds the suite's program
  # in the package (package_tests.cmake) strips a copy of it the same two ways.
  set(KELBO_DEB_STRIP_OPTIONS --remove-section=.comment --remove-section=.note)
  list(JOIN KELBO_DEB_STRIP_OPTIONS " " deb_strip_options)
  install(CODE "execute_process(COMMAND ${CMAKE_STRIP} ${deb_strip_options}
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/kelbo\" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR \"strip could not remove the notes from the Debian package's kelbo\")
    endif()" COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES ${texts}/kelbo.1.gz DESTINATION share/man/man1 COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES README.md release/debian/copyright ${texts}/changelog.gz
    DESTINATION ${KELBO_PACKAGE_DOC_DIR} COMPONENT deb EXCLUDE_FROM_ALL)

  # Debian's name for the architecture, which dpkg-shlibdeps looks up the libraries of: the one
  # whose GNU triplet is the compiler's multiarch folder (i386-linux-gnu for g++ -m32), as
  # dpkg-architecture maps them; -f, so that a DEB_HOST_ARCH in the environment cannot win.
  find_program(KELBO_DPKG_ARCHITECTURE dpkg-architecture REQUIRED)
  execute_process(COMMAND ${KELBO_DPKG_ARCHITECTURE} -f -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
    OUTPUT_VARIABLE KELBO_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status ERROR_VARIABLE warning)
  if(NOT status EQUAL 0 OR KELBO_DEB_ARCH STREQUAL "")
    message(FATAL_ERROR "dpkg-architecture knows no Debian architecture for the compiler's "
      "triplet '${CMAKE_LIBRARY_ARCHITECTURE}': ${warning}")
  endif()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_PACKAGE_FILE_NAME kelbo-${PROJECT_VERSION}-${KELBO_PACKAGE_PLATFORM})
  set(CPACK_DEBIAN_FILE_NAME kelbo_${PROJECT_VERSION}_${KELBO_DEB_ARCH}.deb)
  set(KELBO_PACKAGES ${CPACK_PACKAGE_FILE_NAME}.tar.gz ${CPACK_DEBIAN_FILE_NAME})
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${KELBO_DEB_ARCH})
  # dpkg-shlibdeps reads the dependencies from the symbols files of the architecture's
  # installed libc6, libgcc-s1 and libstdc++6 (kelbo-sets'). A target whose libc6 cannot be installed here (none in this
  # Debian release, or the mirror's at another version than the system's) names the Debian
  # release to take those two from, KELBO_DEB_LIBRARIES_SUITE: release/deb_libraries.sh
  # fetches and unpacks them, and dpkg-shlibdeps searches their folders first (-l), where it
  # finds their symbols. Without them it would take another port's libraries of the same ELF
  # format (armhf's for armel), or pass over a library it knows nothing of, as CPack tells it.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(KELBO_DEB_LIBRARIES_RECORD "")
  if(KELBO_DEB_LIBRARIES_SUITE)
    find_program(KELBO_BASH bash REQUIRED)
    find_program(KELBO_APT_GET apt-get REQUIRED)
    find_program(KELBO_DPKG_DEB dpkg-deb REQUIRED)
    set(deb_libraries ${CMAKE_BINARY_DIR}/deb-libraries)
    execute_process(COMMAND ${KELBO_BASH} ${CMAKE_CURRENT_LIST_DIR}/deb_libraries.sh
        ${KELBO_DEB_LIBRARIES_SUITE} ${KELBO_DEB_ARCH} ${deb_libraries} libc6 libgcc-s1 libstdc++6
      OUTPUT_VARIABLE folders OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "Cannot fetch libc6, libgcc-s1 and libstdc++6 of ${KELBO_DEB_ARCH} from Debian "
        "${KELBO_DEB_LIBRARIES_SUITE}: release/deb_libraries.sh failed")
    endif()
    string(REPLACE "\n" ";" folders "${folders}")
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${folders})
    # What the build record lists for them, since no package of the system's brought them.
    set(KELBO_DEB_LIBRARIES_RECORD ${deb_libraries}/packages)
  endif()
  # The playbook (ansible/) is run by Ansible, which kelbo itself needs not.
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS ansible-core)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # No Homepage and no Bugs field: kelbo has no place of publication yet, and the maintainer,
  # the changelog's signer, is a placeholder in a domain reserved for examples. The
  # description and the copyright say so.
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KELBO_MAINTAINER})
  # Below the summary line, which CPack takes from CPACK_PACKAGE_DESCRIPTION_SUMMARY.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "kelbo evaluates the Fibonacci function by plain double recursion as many
times as asked, times the repetitions from the local time of day in
hundredths of a second and prints one report line. Every call of the
recursion is real work, so the figure measures how fast a machine runs a
full tree of function calls, and machines can be compared by it.
kelbo-sets, beside it, runs kelbo in sets pinned to one core, records each
set with the machine's state and compares records with a verdict; an
Ansible playbook runs it on every machine of an inventory.
.
kelbo has no place of publication yet: no web page, no address for bugs.")
endif()

include(${CMAKE_SOURCE_DIR}/sets/packaging.cmake)
include(${CMAKE_SOURCE_DIR}/ansible/packaging.cmake)

set(CPACK_PACKAGE_NAME kelbo)
set(CPACK_PACKAGE_VENDOR "the kelbo authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CHECKSUM SHA256)
# The packages go to dist/ at the root of the tree; CPack's own work stays in the build folder.
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_SOURCE_DIR}/dist)
set(CPACK_STRIP_FILES ON)
# CMake 3.25 gap: the archives' entries carry the packing user's owner (0:0 when root packs,
# as the release does); from CMake 4.3 on these two make it 0:0 for everyone.
set(CPACK_ARCHIVE_UID 0)
set(CPACK_ARCHIVE_GID 0)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
# CPack itself gives every entry of every package the time SOURCE_DATE_EPOCH and sorts them;
# the two scripts below and the zip's time zone (cpack_per_generator.cmake.in) cover what
# CMake 3.25 leaves to the umask and the time zone. Only a .deb is an ar container: a
# Windows build needs no ar.
if(NOT WIN32)
  find_program(KELBO_AR ar REQUIRED)
  set(CPACK_KELBO_AR ${KELBO_AR})
endif()
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/fixed_folder_modes.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/reproducible_packages.cmake)
configure_file(${CMAKE_CURRENT_LIST_DIR}/cpack_per_generator.cmake.in
  ${CMAKE_BINARY_DIR}/cpack_per_generator.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cpack_per_generator.cmake)
include(CPack)

# The facts that the release scripts and the package checks are given: release/build.sh,
# package_check.sh, reproducible.sh.
set(KELBO_TOOLS ${CMAKE_COMMAND} ${CMAKE_CPACK_COMMAND} ${CMAKE_ROOT}/Modules/CPack.cmake
  ${CMAKE_MAKE_PROGRAM} ${CMAKE_STRIP} ${KELBO_GZIP})
if(WIN32)
  list(APPEND KELBO_TOOLS ${CMAKE_RC_COMPILER} ${KELBO_MANDOC})
else()
  find_program(KELBO_DPKG_SHLIBDEPS dpkg-shlibdeps REQUIRED)
  find_program(KELBO_FILE file REQUIRED)
  list(APPEND KELBO_TOOLS ${KELBO_AR} ${KELBO_DPKG_SHLIBDEPS} ${KELBO_FILE})
  if(KELBO_DEB_LIBRARIES_SUITE)
    list(APPEND KELBO_TOOLS ${KELBO_APT_GET} ${KELBO_DPKG_DEB})
  endif()
endif()
list(JOIN KELBO_TOOLS " " KELBO_TOOLS)
# What runs the target's programs here (qemu-user, wine-run.sh), as the toolchain file says;
# empty where they run as they are. The release's check runs them under each emulator of
# KELBO_CHECK_EMULATORS, one a line, when the toolchain names more than the tests' one.
list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " KELBO_EMULATOR)
if(NOT DEFINED KELBO_CHECK_EMULATORS)
  set(KELBO_CHECK_EMULATORS "${KELBO_EMULATOR}")
endif()
list(JOIN KELBO_CHECK_EMULATORS "\n" KELBO_CHECK_EMULATORS)
# The files that each program's link read, as the linker itself writes them down: the
# libraries and start files of the build record (release/build.sh).
set(KELBO_LINK_RECORDS "")
set(linked kelbo kelbo_sets)
if(NOT WIN32)
  list(APPEND linked kelbo_static kelbo_sets_static)
endif()
foreach(program IN LISTS linked)
  set(record ${CMAKE_BINARY_DIR}/${program}.link.d)
  target_link_options(${program} PRIVATE -Wl,--dependency-file=${record})
  list(APPEND KELBO_LINK_RECORDS ${record})
endforeach()
list(JOIN KELBO_LINK_RECORDS " " KELBO_LINK_RECORDS)
list(JOIN KELBO_PACKAGES " " KELBO_PACKAGES)
configure_file(${CMAKE_CURRENT_LIST_DIR}/release.env.in ${CMAKE_BINARY_DIR}/release.env @ONLY)
