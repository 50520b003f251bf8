# cmake -DBUILD_DIR=<build> -DINCLUDE_SUBDIR=include/kxr88xx -DCC=<cc> -DCXX=<c++>
#       -DHEADERS=<a.h;b.h> -P KxCheckHeaders.cmake
# Installs the development files into a fresh prefix, then compiles each header
# alone, as C11 and as C++, with warnings as errors and that folder as the only
# include path: a header that needs a file from the source tree, a declaration
# of another header, or C++ features in its C part fails here.
set(stage ${BUILD_DIR}/install-check/headers)
file(REMOVE_RECURSE ${stage})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${stage}
                        --component development
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install --component development failed")
endif()
set(failed "")
foreach(header IN LISTS HEADERS)
  if(NOT EXISTS ${stage}/${INCLUDE_SUBDIR}/${header})
    message(FATAL_ERROR "${header} is not installed into ${INCLUDE_SUBDIR}")
  endif()
  string(MAKE_C_IDENTIFIER ${header} id)
  # Included twice: the include guard must hold.
  set(src "#include <${header}>\n#include <${header}>\nint kx_header_check_${id};\n")
  foreach(lang "c;${CC};-std=c11" "cpp;${CXX};-std=c++11" "cpp;${CXX};-std=c++20")
    list(GET lang 0 ext)
    list(GET lang 1 compiler)
    list(GET lang 2 std)
    set(file ${stage}/check_${id}${std}.${ext})
    file(WRITE ${file} "${src}")
    execute_process(
      COMMAND ${compiler} ${std} -Wall -Wextra -Wpedantic -Werror -fsyntax-only
              -I ${stage}/${INCLUDE_SUBDIR} ${file}
      RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out)
    if(NOT rc EQUAL 0)
      string(APPEND failed "${header} (${std}):\n${out}${err}\n")
    endif()
  endforeach()
endforeach()
if(failed)
  message(FATAL_ERROR "headers that do not compile alone:\n${failed}")
endif()
message(STATUS "self-contained: ${HEADERS}")
