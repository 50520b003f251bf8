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
if(NOT KX_SANITIZE STREQUAL "")
  # Line tables are all a sanitizer report needs; full debug information only slows
  # the compile and the link. -Og: with the sanitizers' instrumentation, -O2 doubles a
  # library's compile time and finds nothing more.
  add_compile_options(-g1 -Og)
endif()

# Hardening of every library and program: stack canaries, checked libc calls where the
# compiler can tell buffer sizes (needs optimisation: optimised builds only, and not
# under the sanitizers, which replace those calls themselves), and a read-only
# relocation table bound at start-up.
add_compile_options(-fstack-protector-strong)
if(KX_SANITIZE STREQUAL "")
  add_compile_options($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE>
                      $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
endif()
add_link_options(LINKER:-z,relro,-z,now)

# lld links the larger programs two to three times faster than ld.bfd (scripts/install-deps.sh
# installs it); without it the default linker does the same job more slowly.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld KX_HAVE_LLD)
if(KX_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Test programs are built without optimisation: compiling them at -O2 costs more than the
# optimised code saves, since the code under test sits in the libraries, which keep the
# build type's flags. Sanitizer builds keep line tables so that reports name the line.
# -fPIC as in the libraries: a test that links Qt gets it from Qt anyway, and one
# precompiled header serves both only when they agree.
# -U_FORTIFY_SOURCE: the checked calls need optimisation (glibc warns at -O0).
if(KX_SANITIZE STREQUAL "")
  set(KX_TEST_OPTIONS -O0 -g0 -fPIC -U_FORTIFY_SOURCE)
else()
  set(KX_TEST_OPTIONS -O0 -g1 -fPIC)
endif()

include(GoogleTest)

# Builds just the tests labelled "threads", all the ThreadSanitizer build runs.
add_custom_target(kx_threads_tests)

# One precompiled header per kind, built once and reused by every target of that kind:
# kx_pch_gtest (GoogleTest, test flags), kx_pch_qt (Qt Widgets, the build type's flags) and,
# with the GUI, kx_pch_qt_gtest (both, test flags) for window tests. A consumer must
# compile with the producer's flags, hence the test flags on the test kinds.
# Call once from the top CMakeLists.txt after finding GTest and Qt.
function(kx_precompiled_headers)
  set(std <algorithm> <cstdint> <functional> <map> <memory> <optional> <string> <string_view>
          <vector>)
  set(qt <QApplication> <QWidget> <QDialog> <QLabel> <QPushButton> <QLineEdit> <QComboBox>
         <QCheckBox> <QRadioButton> <QGroupBox> <QScrollBar> <QVBoxLayout> <QHBoxLayout>
         <QGridLayout> <QTimer> <QString> <QStringList>)
  set(src ${CMAKE_BINARY_DIR}/kx_pch.cpp)
  file(CONFIGURE OUTPUT ${src} CONTENT "// The precompiled header's own translation unit.\n")

  add_library(kx_pch_gtest STATIC ${src})
  target_link_libraries(kx_pch_gtest PRIVATE GTest::gtest)
  target_compile_options(kx_pch_gtest PRIVATE ${KX_TEST_OPTIONS})
  target_precompile_headers(kx_pch_gtest PRIVATE <gtest/gtest.h> ${std})
  if(KX_BUILD_GUI)
    add_library(kx_pch_qt STATIC ${src})
    target_link_libraries(kx_pch_qt PRIVATE Qt6::Widgets)
    target_precompile_headers(kx_pch_qt PRIVATE ${qt} ${std})

    add_library(kx_pch_qt_gtest STATIC ${src})
    target_link_libraries(kx_pch_qt_gtest PRIVATE GTest::gtest Qt6::Widgets)
    target_compile_options(kx_pch_qt_gtest PRIVATE ${KX_TEST_OPTIONS})
    target_precompile_headers(kx_pch_qt_gtest PRIVATE <gtest/gtest.h> ${qt} ${std})
  endif()
endfunction()

# kx_qt_target(<target>): a target with Qt objects (Q_OBJECT classes): runs moc on it and
# compiles it with the Qt precompiled header. moc runs only where it is asked for: each moc
# step costs a process per target and waits for the target's dependencies to be built.
# A test with Qt objects calls it too and keeps its test header.
function(kx_qt_target target)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  get_target_property(pch ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  if(NOT pch)
    target_precompile_headers(${target} REUSE_FROM kx_pch_qt)
  endif()
endfunction()

# kx_add_gtest(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [GUI]
#              [LAUNCHER <command...>] [PREFIX <text>])
# GUI tests run with the offscreen Qt platform so they need no display.
# Label "threads" marks tests that the ThreadSanitizer build runs; the target
# kx_threads_tests builds just those.
# LAUNCHER runs the program through a command (listing its tests too); PREFIX
# goes before each of its test names (a second program built from the same cases).
# A test that skips itself (GTEST_SKIP) is reported by ctest as skipped, not passed.
# Every test program runs from kx_test_main (link/testing): the link's lock in a
# folder of its own, and a failed ASSERT in a helper ends the test.
function(kx_add_gtest name)
  cmake_parse_arguments(T "GUI" "PREFIX" "SOURCES;LIBS;LABELS;LAUNCHER" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock kx_test_main Threads::Threads)
  target_compile_options(${name} PRIVATE ${KX_TEST_OPTIONS})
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
    target_precompile_headers(${name} REUSE_FROM kx_pch_qt_gtest)
  else()
    target_precompile_headers(${name} REUSE_FROM kx_pch_gtest)
  endif()
  if("threads" IN_LIST T_LABELS)
    add_dependencies(kx_threads_tests ${name})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_PREFIX "${T_PREFIX}"
    PROPERTIES ${props} ENVIRONMENT "${env}")
endfunction()
