# The built program on the simulated port: start-up claims the first port and
# writes nothing. KX_EVAL_QUIT_AFTER_START has the program close its front panel
# once start-up is over, so the log read after it ended holds the whole
# start-up; the time-out only turns a program that never ends into a failure.
#   cmake -DPROGRAM=<exe> -DLOG=<file> -P start_claims.cmake
file(REMOVE "${LOG}")
set(ENV{PARPORT_DEVICE} sim)
set(ENV{PARPORT_SIM_LOG} "${LOG}")
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{KX_EVAL_QUIT_AFTER_START} 1)
execute_process(COMMAND "${PROGRAM}" TIMEOUT 300 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "${PROGRAM} did not end by itself after start-up (${rc}):\n${out}")
endif()
if(NOT EXISTS "${LOG}")
  message(FATAL_ERROR "${PROGRAM} wrote no port log: start-up never reached the port")
endif()
file(READ "${LOG}" text)
file(REMOVE "${LOG}")
# The log ends with what the close did; start-up is everything before it.
string(FIND "${text}" "release 0x0378" end)
if(end LESS 0)
  message(FATAL_ERROR "the closed program did not release the port:\n${text}")
endif()
string(SUBSTRING "${text}" 0 ${end} startup)
if(NOT startup MATCHES "^claim 0x0378 ")
  message(FATAL_ERROR "no claim of 0x0378 at start:\n${text}")
endif()
if(startup MATCHES "out 0x")
  message(FATAL_ERROR "start-up wrote to the port:\n${text}")
endif()
