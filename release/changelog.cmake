# The top entry of the Debian changelog is the release: its version must be the project's,
# its date is the manual's and its signer the Debian package's maintainer.
set(KELBO_CHANGELOG ${CMAKE_CURRENT_LIST_DIR}/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KELBO_CHANGELOG})
file(STRINGS ${KELBO_CHANGELOG} changelog_heads REGEX "^kelbo \\(")
file(STRINGS ${KELBO_CHANGELOG} changelog_trailers REGEX "^ -- ")
list(GET changelog_heads 0 changelog_head)
list(GET changelog_trailers 0 changelog_trailer)
if(NOT changelog_head MATCHES "^kelbo \\(([^)]+)\\) ")
  message(FATAL_ERROR "${KELBO_CHANGELOG}: the top entry has no version")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "${KELBO_CHANGELOG}: the top entry is ${CMAKE_MATCH_1}, the project "
    "${PROJECT_VERSION}: add the entry of the release")
endif()
if(NOT changelog_trailer MATCHES
    "^ -- (.+ <[^>]+>)  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "${KELBO_CHANGELOG}: the top entry's signature line is malformed")
endif()
set(KELBO_MAINTAINER ${CMAKE_MATCH_1})
math(EXPR day "${CMAKE_MATCH_2}")
set(year ${CMAKE_MATCH_4})
set(months Jan January Feb February Mar March Apr April May May Jun June Jul July Aug August
  Sep September Oct October Nov November Dec December)
list(FIND months ${CMAKE_MATCH_3} month)
if(month EQUAL -1)
  message(FATAL_ERROR "${KELBO_CHANGELOG}: no month ${CMAKE_MATCH_3} in the top entry's date")
endif()
math(EXPR month "${month} + 1")
list(GET months ${month} month)
# The manual's .Dd, in mdoc's form.
set(KELBO_RELEASE_DATE "${month} ${day}, ${year}")
