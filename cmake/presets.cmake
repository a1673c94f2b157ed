# What CMakePresets.json says of the targets and their Debian packages, for the scripts that
# must not keep a list of their own (.ci/, release/). A target is a configure preset on the
# hidden preset "target": its one build, whose workflow tests, packages and checks it. Each
# configure preset's kelbo vendor field lists the Debian packages that configuring, building
# and packaging it need ("packages") and that running its tests adds ("test-packages"), beside
# those of the presets it inherits; the file's own kelbo vendor field, the packages of the
# release, of the Debian source package's checks and of CI themselves. Needs no jq:
# string(JSON) reads the file.
#
# usage: cmake -D QUERY=WHAT [-D ARGUMENT=...] -P cmake/presets.cmake, WHAT one of
#   targets          every target, one a line, in the file's order
#   workflows        every workflow preset, in the file's order
#   steps            the steps of the workflow ARGUMENT, "TYPE PRESET" a line
#   packages         what the presets ARGUMENT (a list) need to be built and tested, once each;
#                    "release" stands for every target and release/build.sh, "debian" for the
#                    Debian source package's checks (.ci/debian_package.sh, which installs its
#                    build's packages from debian/control), "ci" for every preset, the
#                    release, those checks and CI
#   build-packages   the same without what only their tests need
cmake_minimum_required(VERSION 3.25)
file(READ ${CMAKE_CURRENT_LIST_DIR}/../CMakePresets.json presets)

function(fail)
  message(FATAL_ERROR "presets.cmake: ${ARGN}")
endfunction()

# The JSON array at the path given, as a CMake list in VARIABLE; empty when there is none. A
# string there is a list of one.
function(json_list variable)
  set(items "")
  string(JSON type ERROR_VARIABLE none TYPE "${presets}" ${ARGN})
  if(NOT none AND type STREQUAL "STRING")
    string(JSON items GET "${presets}" ${ARGN})
  elseif(NOT none AND type STREQUAL "ARRAY")
    string(JSON length LENGTH "${presets}" ${ARGN})
    if(length GREATER 0)
      math(EXPR last "${length} - 1")
      foreach(index RANGE ${last})
        string(JSON item GET "${presets}" ${ARGN} ${index})
        list(APPEND items "${item}")
      endforeach()
    endif()
  endif()
  set(${variable} "${items}" PARENT_SCOPE)
endfunction()

# The names of the presets of the array KIND (configurePresets), in the file's order.
function(preset_names variable kind)
  set(names "")
  string(JSON length LENGTH "${presets}" ${kind})
  math(EXPR last "${length} - 1")
  foreach(i RANGE ${last})
    string(JSON name GET "${presets}" ${kind} ${i} name)
    list(APPEND names ${name})
  endforeach()
  set(${variable} "${names}" PARENT_SCOPE)
endfunction()

# The index of the preset NAME in the array KIND; fails when there is none.
function(preset_index index kind name)
  preset_names(names ${kind})
  list(FIND names "${name}" at)
  if(at EQUAL -1)
    list(JOIN names " " names)
    fail("no ${kind} entry ${name} in CMakePresets.json; there are: ${names}")
  endif()
  set(${index} ${at} PARENT_SCOPE)
endfunction()

# The configure preset NAME and every preset it inherits, nearest first.
function(lineage variable name)
  preset_index(i configurePresets ${name})
  json_list(parents configurePresets ${i} inherits)
  set(all ${name})
  foreach(parent IN LISTS parents)
    lineage(above ${parent})
    list(APPEND all ${above})
  endforeach()
  list(REMOVE_DUPLICATES all)
  set(${variable} "${all}" PARENT_SCOPE)
endfunction()

function(targets variable)
  preset_names(names configurePresets)
  set(found "")
  foreach(name IN LISTS names)
    preset_index(i configurePresets ${name})
    string(JSON hidden ERROR_VARIABLE none GET "${presets}" configurePresets ${i} hidden)
    lineage(line ${name})
    if(NOT hidden AND "target" IN_LIST line)
      list(APPEND found ${name})
    endif()
  endforeach()
  set(${variable} "${found}" PARENT_SCOPE)
endfunction()

# The packages of the configure presets given and of those they inherit, with their tests'
# unless WITH_TESTS is OFF; "release" and "ci" as the usage says.
function(packages variable with_tests)
  set(names ${ARGN})
  set(own "")
  if("ci" IN_LIST names)
    preset_names(names configurePresets)
    json_list(release vendor kelbo release)
    json_list(ci vendor kelbo ci)
    json_list(debian vendor kelbo debian)
    set(own ${release} ${ci} ${debian})
  elseif("debian" IN_LIST names)
    set(names "")
    json_list(own vendor kelbo debian)
  elseif("release" IN_LIST names)
    list(REMOVE_ITEM names release)
    targets(all_targets)
    list(APPEND names ${all_targets})
    json_list(own vendor kelbo release)
  endif()
  set(all "")
  foreach(name IN LISTS names)
    lineage(line ${name})
    list(REVERSE line)
    set(listed "")
    foreach(each IN LISTS line)
      preset_index(i configurePresets ${each})
      json_list(packages configurePresets ${i} vendor kelbo packages)
      list(APPEND listed ${packages})
      if(with_tests)
        json_list(tests configurePresets ${i} vendor kelbo test-packages)
        list(APPEND listed ${tests})
      endif()
    endforeach()
    string(JSON hidden ERROR_VARIABLE none GET "${presets}" configurePresets ${i} hidden)
    if(NOT listed AND NOT hidden)
      fail("the configure preset ${name} lists no packages in its kelbo vendor field")
    endif()
    list(APPEND all ${listed})
  endforeach()
  list(APPEND all ${own})
  list(REMOVE_DUPLICATES all)
  set(${variable} "${all}" PARENT_SCOPE)
endfunction()

string(REPLACE " " ";" arguments "${ARGUMENT}")
if(QUERY STREQUAL "targets")
  targets(result)
elseif(QUERY STREQUAL "workflows")
  preset_names(result workflowPresets)
elseif(QUERY STREQUAL "steps")
  preset_index(i workflowPresets "${ARGUMENT}")
  string(JSON length LENGTH "${presets}" workflowPresets ${i} steps)
  math(EXPR last "${length} - 1")
  set(result "")
  foreach(step RANGE ${last})
    string(JSON type GET "${presets}" workflowPresets ${i} steps ${step} type)
    string(JSON name GET "${presets}" workflowPresets ${i} steps ${step} name)
    list(APPEND result "${type} ${name}")
  endforeach()
elseif(QUERY STREQUAL "packages")
  packages(result ON ${arguments})
elseif(QUERY STREQUAL "build-packages")
  packages(result OFF ${arguments})
else()
  fail("no QUERY of that name: ${QUERY}")
endif()
list(JOIN result "\n" result)
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${result}")
