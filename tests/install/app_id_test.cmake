# The application id made from the product web page (cmake -P app_id_test.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/desktop_id.cmake)

set(cases
  "https://dorvane.example.org/|org.example.dorvane.dorvanefe"
  "https://dorvane.example.org|org.example.dorvane.dorvanefe"
  "http://WWW.Example.ORG/tools/dorvane/|org.example.dorvanefe"
  "https://tapes.example.org:8080/x?y#z|org.example.tapes.dorvanefe"
  "https://user@my-tapes.example.net/|net.example.my_tapes.dorvanefe"
  "https://64k.example.com/|com.example._64k.dorvanefe")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" pair "${c}")
  list(GET pair 0 page)
  list(GET pair 1 expected)
  dorvanefe_app_id(id "${page}" dorvanefe)
  if(NOT id STREQUAL expected)
    message(SEND_ERROR "${page}: got ${id}, expected ${expected}")
  endif()
endforeach()
