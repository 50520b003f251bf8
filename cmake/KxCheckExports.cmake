# cmake -DLIB=<shared library> -DMAP=<version script> -DNM=<nm> -P KxCheckExports.cmake
# The names the library defines in its dynamic symbol table must be exactly the
# global names of its version script: nothing missing, nothing extra (no C++
# symbols, no helper leaking out of a static library linked into it).
file(READ ${MAP} map)
string(REGEX REPLACE "#[^\n]*" "" map "${map}")
string(REGEX MATCH "global:([^}]*)local:" globals "${map}")
if(NOT globals)
  message(FATAL_ERROR "${MAP}: no global: ... local: section")
endif()
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" expected "${CMAKE_MATCH_1}")
list(REMOVE_ITEM expected global)
list(SORT expected)

execute_process(COMMAND ${NM} -D --defined-only --format=posix ${LIB}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} ${LIB}: ${err}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${out}")
set(actual "")
foreach(line IN LISTS lines)
  # "name type value size"; version nodes are absolute (A) symbols, not exports.
  string(REGEX MATCH "^([^ ]+) ([A-Za-z])" m "${line}")
  if(m AND NOT CMAKE_MATCH_2 STREQUAL "A")
    list(APPEND actual ${CMAKE_MATCH_1})
  endif()
endforeach()
list(SORT actual)

set(extra ${actual})
list(REMOVE_ITEM extra ${expected})
set(missing ${expected})
if(actual)
  list(REMOVE_ITEM missing ${actual})
endif()
if(extra OR missing)
  message(FATAL_ERROR "${LIB}:\n  exported but not listed: ${extra}\n  listed but not exported: ${missing}")
endif()
list(LENGTH actual n)
message(STATUS "${LIB}: exactly the ${n} listed names")
