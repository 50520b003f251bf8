# The built program on the simulated port: start-up claims the first port and
# writes nothing. The program runs until it is stopped; the log is read after.
# The wait is long enough for a sanitizer build's start-up on a busy machine.
#   cmake -DPROGRAM=<exe> -DLOG=<file> -P start_claims.cmake
file(REMOVE "${LOG}")
set(ENV{PARPORT_DEVICE} sim)
set(ENV{PARPORT_SIM_LOG} "${LOG}")
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND "${PROGRAM}" TIMEOUT 8 RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT EXISTS "${LOG}")
  message(FATAL_ERROR "${PROGRAM} wrote no port log (${rc})")
endif()
file(READ "${LOG}" text)
file(REMOVE "${LOG}")
if(NOT text MATCHES "^claim 0x0378")
  message(FATAL_ERROR "no claim of 0x0378 at start:\n${text}")
endif()
if(text MATCHES "out 0x")
  message(FATAL_ERROR "start-up wrote to the port:\n${text}")
endif()
