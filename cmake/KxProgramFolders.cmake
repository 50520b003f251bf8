# kx_add_program_folders(<dir> [FIRST <folder>...] [DOCS <folder>...])
#
# Adds every folder of <dir> as a subdirectory: the FIRST folders in the order
# given, then the rest sorted by name. A folder is found by the build from its
# CMakeLists.txt alone, so a new program folder needs no line anywhere else, and
# the glob is re-run at build time, so a folder made after the last configure
# makes the build configure again. A folder without a CMakeLists.txt stops the
# configure with its name (a typo or a half-made program is never skipped
# silently), unless it is listed under DOCS (documentation only). Folders whose
# names start with a dot are not program folders.
#
# Order does not matter for linking (target names resolve when the build files
# are generated); it is the order in which kx_add_eval_program registers the
# programs, so the every-program suite lists them in it.
function(kx_add_program_folders _kx_pf_dir)
  cmake_parse_arguments(_kx_pf "" "" "FIRST;DOCS" ${ARGN})
  get_filename_component(_kx_pf_dir "${_kx_pf_dir}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT IS_DIRECTORY "${_kx_pf_dir}")
    message(FATAL_ERROR "kx_add_program_folders: ${_kx_pf_dir} is not a folder")
  endif()
  file(GLOB _kx_pf_entries LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE "${_kx_pf_dir}" "${_kx_pf_dir}/*")
  set(_kx_pf_found "")
  foreach(_kx_pf_e IN LISTS _kx_pf_entries)
    if(IS_DIRECTORY "${_kx_pf_dir}/${_kx_pf_e}" AND NOT _kx_pf_e MATCHES "^\\.")
      list(APPEND _kx_pf_found "${_kx_pf_e}")
    endif()
  endforeach()
  list(SORT _kx_pf_found)
  foreach(_kx_pf_e IN LISTS _kx_pf_FIRST _kx_pf_DOCS)
    if(NOT _kx_pf_e IN_LIST _kx_pf_found)
      message(FATAL_ERROR "kx_add_program_folders: ${_kx_pf_dir}/${_kx_pf_e} is named but is not there")
    endif()
  endforeach()
  set(_kx_pf_rest ${_kx_pf_found})
  if(_kx_pf_FIRST OR _kx_pf_DOCS)
    list(REMOVE_ITEM _kx_pf_rest ${_kx_pf_FIRST} ${_kx_pf_DOCS})
  endif()
  set(_kx_pf_missing "")
  foreach(_kx_pf_e IN LISTS _kx_pf_FIRST _kx_pf_rest)
    if(NOT EXISTS "${_kx_pf_dir}/${_kx_pf_e}/CMakeLists.txt")
      list(APPEND _kx_pf_missing "${_kx_pf_dir}/${_kx_pf_e}")
    endif()
  endforeach()
  if(_kx_pf_missing)
    list(JOIN _kx_pf_missing "\n  " _kx_pf_missing)
    message(FATAL_ERROR "kx_add_program_folders: every folder here is built from its CMakeLists.txt, "
      "and these have none:\n  ${_kx_pf_missing}\n"
      "Give each a CMakeLists.txt (see eval/README.md, \"Adding a program\"), or move it out.")
  endif()
  foreach(_kx_pf_e IN LISTS _kx_pf_FIRST _kx_pf_rest)
    add_subdirectory("${_kx_pf_dir}/${_kx_pf_e}")
  endforeach()
endfunction()
