# The release packages' checks, as CTest tests labelled "package": each target's workflow runs
# them after its package step, on the packages that this build made of the objects its suite
# ran on (the suite's test preset leaves them out). A package is checked as a user gets it:
# against its SHA-256 file, unpacked (or, of this machine's architecture, installed with
# apt-get as root in a throwaway root, never on the machine that builds) far from the build's
# programs, and its program run through every
# end-to-end case that the target can run. release/package_check.sh holds the checks.
#
# Every case runs on every distinct program on one processor at least. The Debian package's
# program is the suite's, stripped: a check that strips a copy of the suite's program as the
# package's was stripped and finds the same bytes stands in for the heaviest cases on it, as
# package.[CPU.]deb.CASE.by_identity (package.installed.CASE.by_identity here), since the
# suite ran them on that very code. On a further processor of the toolchain's (cross_qemu_cpus,
# KELBO_CHECK_EMULATORS) the Debian package's heaviest cases give way to its other cases,
# which reach every instruction that they reach there (qemu's -d in_asm shows it). The
# tarball's static program is other code, and runs every case on every processor: without
# the scripted clock only the heaviest make a figure that is not 0, whose arithmetic is code
# of its own where the floating point is software's (armel).

find_program(KELBO_BASH bash REQUIRED)
set(check ${CMAKE_CURRENT_LIST_DIR}/package_check.sh)
get_filename_component(KELBO_TARGET ${CMAKE_BINARY_DIR} NAME)
set(package_environment KELBO_DIST=${CPACK_OUTPUT_FILE_PREFIX} KELBO_RELEASE_ENV=${CMAKE_BINARY_DIR}/release.env
  KELBO_UNPACKED=${CMAKE_BINARY_DIR}/unpacked KELBO_TARGET=${KELBO_TARGET})

execute_process(COMMAND ${KELBO_BASH} ${CMAKE_SOURCE_DIR}/tests/e2e.sh --list
  OUTPUT_VARIABLE cases RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tests/e2e.sh --list failed")
endif()
string(STRIP "${cases}" cases)
string(REPLACE "\n" ";" cases "${cases}")
# The heaviest cases, minutes of a processor under qemu each: largest_count's 2^31 - 1
# repetitions. Every other case takes a second or less.
set(heaviest_cases largest_count)
foreach(case IN LISTS heaviest_cases)
  if(NOT case IN_LIST cases)
    message(FATAL_ERROR "tests/e2e.sh has no case ${case}, which package_tests.cmake names as a heaviest")
  endif()
endforeach()

# package_test(NAME CHECK [ARGUMENT...] [ENVIRONMENT VAR=VALUE...] [NEEDS FIXTURE...]
#   [SETUP FIXTURE] [CLEANUP FIXTURE]): the test package.NAME, which runs package_check.sh
#   CHECK; every check but the unpacking needs the packages unpacked.
function(package_test name)
  cmake_parse_arguments(test "" "SETUP;CLEANUP" "ENVIRONMENT;NEEDS" ${ARGN})
  add_test(NAME package.${name} COMMAND ${KELBO_BASH} ${check} ${test_UNPARSED_ARGUMENTS})
  set(needs ${test_NEEDS})
  if(NOT test_SETUP STREQUAL "kelbo_unpacked")
    list(APPEND needs kelbo_unpacked)
  endif()
  set_tests_properties(package.${name} PROPERTIES
    LABELS package
    SKIP_RETURN_CODE 77
    TIMEOUT 300
    FIXTURES_REQUIRED "${needs}"
    ENVIRONMENT "${package_environment};${test_ENVIRONMENT}")
  if(test_SETUP)
    set_tests_properties(package.${name} PROPERTIES FIXTURES_SETUP ${test_SETUP})
  endif()
  if(test_CLEANUP)
    set_tests_properties(package.${name} PROPERTIES FIXTURES_CLEANUP ${test_CLEANUP})
  endif()
endfunction()

# Every end-to-end case on the program of the package WHICH (deb, tarball, zip, installed),
# as package.PREFIX.CASE, with the environment given; with BY (identity or other_cases) but
# the heaviest. By identity, each of them is package.PREFIX.CASE.by_identity: the program is
# the suite's, byte for byte once stripped, on which the suite ran the case.
function(package_cases prefix which)
  cmake_parse_arguments(run "" "BY" "" ${ARGN})
  foreach(case IN LISTS cases)
    if(NOT run_BY OR NOT case IN_LIST heaviest_cases)
      package_test(${prefix}.${case} e2e ${which} ${case} ${run_UNPARSED_ARGUMENTS})
    elseif(run_BY STREQUAL "identity")
      package_test(${prefix}.${case}.by_identity same_as_suite ${which} ${run_UNPARSED_ARGUMENTS}
        ENVIRONMENT ${same_as_suite})
    endif()
  endforeach()
endfunction()

string(REPLACE " " ";" packages "${KELBO_PACKAGES}")
foreach(package IN LISTS packages)
  package_test(checksum.${package} checksum ${package})
endforeach()
package_test(unpack unpack SETUP kelbo_unpacked)

if(WIN32)
  # Its wine prefix is this build's own, made once before any program runs in it.
  set(wine ENVIRONMENT KELBO_EMULATOR=${KELBO_EMULATOR} KELBO_WINE_BUILD=${CMAKE_BINARY_DIR} NEEDS wine_prefix)
  add_test(NAME package.wine_prefix COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --prefix $<TARGET_FILE:kelbo>)
  set_tests_properties(package.wine_prefix PROPERTIES LABELS package FIXTURES_SETUP wine_prefix)
  package_test(zip_listing zip_listing)
  foreach(text IN ITEMS README.txt LICENSE.txt kelbo.txt kelbo-sets.txt)
    package_test(crlf.${text} crlf ${text})
  endforeach()
  package_test(readme_plain readme_plain)
  package_test(manual_text manual_text)
  package_test(zip_texts zip_texts)
  package_test(exe_stripped exe_stripped)
  package_test(pe_headers pe_headers)
  package_test(version_resource version_resource ${wine}
    ENVIRONMENT KELBO_VERSION_READER=$<TARGET_FILE:kelbo_version_reader>)
  package_test(zip.report report zip ${wine})
  package_test(zip.sets sets zip ${wine} ENVIRONMENT KELBO_SYSTEM=windows)
  package_cases(zip zip ${wine} ENVIRONMENT KELBO_SYSTEM=windows)
  return()
endif()

set(clock KELBO_CLOCK_LIB=$<TARGET_FILE:kelbo_scripted_clock>)
# The suite's program and the Debian package's strips (packaging.cmake), for same_as_suite.
list(JOIN KELBO_DEB_STRIP_OPTIONS " " deb_strip_options)
set(same_as_suite KELBO_SUITE_PROGRAM=$<TARGET_FILE:kelbo> KELBO_STRIP=${CMAKE_STRIP}
  "KELBO_DEB_STRIP_OPTIONS=${deb_strip_options}")
package_test(lintian lintian)
package_test(deb_listing deb_listing)
package_test(deb_texts deb_texts)
package_test(deb_stripped deb_stripped)
package_test(tarball_listing tarball_listing)
package_test(tarball_texts tarball_texts)
package_test(tarball_static tarball_static)
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE machine OUTPUT_STRIP_TRAILING_WHITESPACE)
if(KELBO_DEB_ARCH STREQUAL machine)
  # This machine's architecture: the Debian package installed, as root, in a throwaway root of
  # the machine's own (package_check.sh), checked there and removed again;
  # the tarball's program run from where it was unpacked, its local time from a zone file.
  package_test(install install SETUP kelbo_installed)
  package_test(remove remove CLEANUP kelbo_installed)
  set(installed NEEDS kelbo_installed)
  package_test(installed.path installed_path ${installed})
  package_test(installed.manual installed_manual ${installed})
  package_test(installed.report report installed ${installed})
  package_test(installed.sets sets installed ${installed})
  package_cases(installed installed ${installed} ENVIRONMENT ${clock} BY identity)
  package_test(tarball.report report tarball)
  package_test(tarball.sets sets tarball)
  package_cases(tarball tarball)
  package_test(tarball.tz_zone_file tz_zone_file)
  package_test(tarball.localtime localtime)
  # The playbook as shipped, linted, and run by Ansible against a fleet of the check's own,
  # the tarball its release, the tarball's kelbo-sets the controller's.
  package_test(playbook_lint playbook_lint)
  package_test(fleet fleet)
  return()
endif()

# Another architecture: the Debian package unpacked (it cannot be installed here, or only
# beside its architecture's C library as a package of the system's) and the tarball, their
# programs run under each emulator of the toolchain (none: natively), the first the tests'.
package_test(deb_architecture deb_architecture)
package_test(deb_dependencies deb_dependencies)
string(REPLACE "\n" ";" emulators "${KELBO_CHECK_EMULATORS}")
if(NOT emulators)
  set(emulators "")
endif()
list(LENGTH emulators count)
if(count EQUAL 0)
  set(count 1)
endif()
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  set(emulator "")
  set(under "")
  if(emulators)
    list(GET emulators ${index} emulator)
    # Where the toolchain names more than one processor, each one's tests carry its name.
    if(count GREATER 1 AND emulator MATCHES "-cpu ([^ ]+)")
      set(under ${CMAKE_MATCH_1}.)
    endif()
  endif()
  set(run ENVIRONMENT KELBO_EMULATOR=${emulator})
  # The suite ran on the first processor; a further one's heaviest cases give way.
  set(by identity)
  if(index GREATER 0)
    set(by other_cases)
  endif()
  package_test(${under}deb.report report deb ${run})
  package_test(${under}deb.sets sets deb ${run})
  package_cases(${under}deb deb ${run} ENVIRONMENT ${clock} BY ${by})
  package_test(${under}tarball.report report tarball ${run})
  package_test(${under}tarball.sets sets tarball ${run})
  package_cases(${under}tarball tarball ${run})
endforeach()
