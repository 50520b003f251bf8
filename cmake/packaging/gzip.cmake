# cmake -DIN=<file> -P gzip.cmake: writes <file>.gz as `gzip -9n` does (best compression,
# no file name or time stamp, so the same input always gives the same bytes), as Debian
# wants its manual pages and changelogs.
find_program(GZIP gzip REQUIRED)
execute_process(COMMAND ${GZIP} -9n -c ${IN} OUTPUT_FILE ${IN}.gz.part RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE ${IN}.gz.part)
  message(FATAL_ERROR "gzip ${IN}: ${rc}")
endif()
file(RENAME ${IN}.gz.part ${IN}.gz)
