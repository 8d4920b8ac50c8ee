# The control library exports only the entry points its hosts look up by name.
#   cmake -DLIBRARY=path/to/libtarvil.so -DNM=nm -P check_exports.cmake
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
set(expected DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer
  TarvilFindResource TarvilGetVersionInfo TarvilLoadBitmap)
string(REPLACE "\n" ";" lines "${out}")
set(found)
foreach(line IN LISTS lines) # address, type, name
  if(line MATCHES "^[0-9a-fA-F]+ [A-Za-z] (.+)$")
    list(APPEND found "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(SORT found)
list(SORT expected)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "libtarvil.so exports:\n  ${found}\nexpected only:\n  ${expected}")
endif()
