# What the desktop integration (data/), its tests and the Debian package share.
include(${CMAKE_CURRENT_LIST_DIR}/desktop_id.cmake)

dorvanefe_app_id(DORVANEFE_APP_ID "${DORVANEFE_WEB_PAGE}" ${PROJECT_NAME})

# The tape images' MIME types (the desktop entry handles them, the AppStream data lists them).
set(DORVANEFE_MIME_TAP application/x-commodore-tap)
set(DORVANEFE_MIME_DMP application/x-dc2n-dump)

# Their signatures, as the tape codec reads them, for the MIME magic.
file(STRINGS ${CMAKE_SOURCE_DIR}/src/codec/tape_format.h signature_lines
     REGEX "^constexpr char tape_signature_(c64|c16|dmp)\\[\\] = \"[^\"]+\";")
foreach(kind c64 c16 dmp)
  string(TOUPPER ${kind} upper)
  if(NOT signature_lines MATCHES "tape_signature_${kind}\\[\\] = \"([^\"]+)\"")
    message(FATAL_ERROR "src/codec/tape_format.h: no tape_signature_${kind} for the MIME magic")
  endif()
  set(DORVANEFE_SIGNATURE_${upper} "${CMAKE_MATCH_1}")
endforeach()

# The release's date, for the AppStream data, the man pages and the Debian changelog.
set(DORVANEFE_RELEASE_DATE 2026-12-18)

# The programs, each with its man page data/man/<program>.1.in; a new program is one more name.
set(DORVANEFE_MAN_PAGES dorvanefe dorvanefe-prg dorvanefe-tape)

# Address of whoever answers for the Debian package.
string(REGEX MATCH "://([^/:?#]+)" web_host "${DORVANEFE_WEB_PAGE}")
set(DORVANEFE_MAINTAINER "The Dorvane Front End developers <dorvanefe@${CMAKE_MATCH_1}>"
    CACHE STRING "Maintainer of the Debian package: name <address>")

# The same date as the Debian changelog writes it ("Fri, 18 Dec 2026 00:00:00 +0000").
if(NOT DORVANEFE_RELEASE_DATE MATCHES "^([0-9][0-9][0-9][0-9])-0?([0-9]+)-0?([0-9]+)$")
  message(FATAL_ERROR "DORVANEFE_RELEASE_DATE is not YYYY-MM-DD: ${DORVANEFE_RELEASE_DATE}")
endif()
set(year ${CMAKE_MATCH_1})
set(month ${CMAKE_MATCH_2})
set(day ${CMAKE_MATCH_3})
# Day of the week by Sakamoto's method, 0 = Sunday.
set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
math(EXPR index "${month} - 1")
list(GET month_offsets ${index} offset)
set(y ${year})
if(month LESS 3)
  math(EXPR y "${y} - 1")
endif()
math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
set(weekday_names Sun Mon Tue Wed Thu Fri Sat)
set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET weekday_names ${weekday} weekday_name)
list(GET month_names ${index} month_name)
if(day LESS 10)
  set(day "0${day}")
endif()
set(DORVANEFE_RELEASE_DATE_RFC2822 "${weekday_name}, ${day} ${month_name} ${year} 00:00:00 +0000")

# Revision of the Debian package of this release: dorvanefe_<version>-<revision>_<arch>.deb.
set(DORVANEFE_DEB_RELEASE 1)
