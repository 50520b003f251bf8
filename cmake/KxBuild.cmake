# Warnings, sanitizers and the test helper shared by every folder.

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
                    -Wnon-virtual-dtor -Woverloaded-virtual)

if(KX_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(KX_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT KX_SANITIZE STREQUAL "")
  message(FATAL_ERROR "KX_SANITIZE must be address, thread or empty")
endif()

include(GoogleTest)

# kx_add_gtest(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [GUI]
#              [LAUNCHER <command...>] [PREFIX <text>])
# GUI tests run with the offscreen Qt platform so they need no display.
# Label "threads" marks tests that the ThreadSanitizer build runs.
# LAUNCHER runs the program through a command (listing its tests too); PREFIX
# goes before each of its test names (a second program built from the same cases).
# A test that skips itself (GTEST_SKIP) is reported by ctest as skipped, not passed.
function(kx_add_gtest name)
  cmake_parse_arguments(T "GUI" "PREFIX" "SOURCES;LIBS;LABELS;LAUNCHER" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  # An empty LABELS value would vanish in the expansion below and shift every
  # property after it onto the wrong name (GUI tests then lose their platform).
  if(T_LAUNCHER)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${T_LAUNCHER}")
  endif()
  set(props TIMEOUT 300 SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  set(env "")
  if(T_GUI)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_PREFIX "${T_PREFIX}"
    PROPERTIES ${props} ENVIRONMENT "${env}")
endfunction()
