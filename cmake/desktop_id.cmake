# dorvanefe_app_id(OUT WEB_PAGE PROGRAM): the application id that names the desktop entry, the
# icon, the MIME package and the AppStream data: the web page's host read backwards, then the
# program's name ("https://dorvane.example.org/" and dorvanefe give org.example.dorvane.dorvanefe).
# A leading "www." is left out; hyphens become underscores and a part that begins with a digit
# gets one in front, as AppStream and D-Bus names want.
function(dorvanefe_app_id out web_page program)
  if(NOT web_page MATCHES "^[A-Za-z][A-Za-z0-9+.-]*://([^/:?#@]*@)?([^/:?#]+)")
    message(FATAL_ERROR "The web page \"${web_page}\" names no host to make the application id from")
  endif()
  string(TOLOWER "${CMAKE_MATCH_2}" host)
  string(REGEX REPLACE "^www\\." "" host "${host}")
  string(REPLACE "." ";" labels "${host}")
  list(REVERSE labels)
  set(parts)
  foreach(label IN LISTS labels)
    string(REPLACE "-" "_" label "${label}")
    if(label MATCHES "^[0-9]")
      string(PREPEND label "_")
    endif()
    if(NOT label STREQUAL "")
      list(APPEND parts "${label}")
    endif()
  endforeach()
  list(APPEND parts "${program}")
  list(JOIN parts "." id)
  set(${out} "${id}" PARENT_SCOPE)
endfunction()
