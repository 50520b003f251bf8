# The evaluation folders' layout rule: a chip folder other than the KXR8857
# family's (eval/kxr8857*), and the shared layers (eval/common,
# eval/transceiver), never link a kxr8857 target, directly or through another
# target, and never include a kxr8857 header. What every program shares lives
# in eval/common or eval/transceiver; a chip folder reaches another chip's code
# only through them.
#
# kx_check_layout() walks the link graph at the end of the configure step and
# stops it naming the path of the first link that breaks the rule. The include
# rule is the test LayoutGuard.NoFolderOutsideTheKxr8857FamilyIncludesItsHeaders
# (this file run with cmake -P), so an include added without a new configure
# is caught too.

# The KXR8857 family's folders, below eval/: the chip folders kxr8857* and the
# toy variant that proves the recipe for a variant of it.
set(KX_LAYOUT_KXR8857_FAMILY "^kxr8857" "^tests/programs/toyvariant(/|$)")

# Whether a source folder is under the rule: any eval/ folder outside the family.
function(_kx_layout_ruled dir out)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/eval ${dir})
  set(ruled TRUE)
  if(rel MATCHES "^\\.\\." OR rel STREQUAL "")
    set(ruled FALSE)
  endif()
  foreach(family IN LISTS KX_LAYOUT_KXR8857_FAMILY)
    if(rel MATCHES "${family}")
      set(ruled FALSE)
    endif()
  endforeach()
  set(${out} ${ruled} PARENT_SCOPE)
endfunction()

function(_kx_layout_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _kx_layout_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The targets `target` links, with generator expressions taken apart.
function(_kx_layout_links target out)
  set(links "")
  get_target_property(type ${target} TYPE)
  set(properties INTERFACE_LINK_LIBRARIES)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    list(APPEND properties LINK_LIBRARIES)
  endif()
  foreach(property IN LISTS properties)
    get_target_property(values ${target} ${property})
    if(NOT values)
      continue()
    endif()
    foreach(value IN LISTS values)
      # $<LINK_ONLY:x>, $<TARGET_NAME:x> and the like: the names inside.
      string(REGEX REPLACE "\\$<[A-Z_]+:" "" value "${value}")
      string(REPLACE ">" "" value "${value}")
      string(REGEX REPLACE "^::@\\(.*\\);" "" value "${value}")
      if(value AND TARGET ${value})
        get_target_property(aliased ${value} ALIASED_TARGET)
        if(aliased)
          set(value ${aliased})
        endif()
        list(APPEND links ${value})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES links)
  set(${out} ${links} PARENT_SCOPE)
endfunction()

function(kx_check_layout)
  _kx_layout_targets(${PROJECT_SOURCE_DIR}/eval targets)
  set(broken "")
  foreach(start IN LISTS targets)
    get_target_property(dir ${start} SOURCE_DIR)
    _kx_layout_ruled(${dir} ruled)
    if(NOT ruled)
      continue()
    endif()
    # Breadth first, each target once, keeping how it was reached.
    set(queue ${start})
    set(seen ${start})
    set(path_${start} ${start})
    while(queue)
      list(POP_FRONT queue t)
      _kx_layout_links(${t} links)
      foreach(l IN LISTS links)
        if(l IN_LIST seen)
          continue()
        endif()
        list(APPEND seen ${l})
        set(path_${l} "${path_${t}} -> ${l}")
        if(l MATCHES "^kxr8857")
          file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
          string(APPEND broken "  ${rel}: ${path_${l}}\n")
          set(queue "")
          break()
        endif()
        list(APPEND queue ${l})
      endforeach()
    endwhile()
  endforeach()
  if(broken)
    message(FATAL_ERROR "only the KXR8857 family's folders (eval/kxr8857*) may link a kxr8857 target; "
      "move what is shared to eval/common or eval/transceiver:\n${broken}")
  endif()
endfunction()

# cmake -DSOURCE_DIR=<source tree> -P KxLayoutGuard.cmake: the include rule.
if(CMAKE_SCRIPT_MODE_FILE AND SOURCE_DIR)
  cmake_minimum_required(VERSION 3.25)
  set(PROJECT_SOURCE_DIR ${SOURCE_DIR})
  file(GLOB_RECURSE sources LIST_DIRECTORIES false
       ${SOURCE_DIR}/eval/*.h ${SOURCE_DIR}/eval/*.hpp ${SOURCE_DIR}/eval/*.cpp ${SOURCE_DIR}/eval/*.c)
  set(broken "")
  foreach(file IN LISTS sources)
    get_filename_component(dir ${file} DIRECTORY)
    _kx_layout_ruled(${dir} ruled)
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${file})
    if(NOT ruled)
      continue()
    endif()
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]kxr8857")
    foreach(line IN LISTS lines)
      string(STRIP "${line}" line)
      string(APPEND broken "  ${rel}: ${line}\n")
    endforeach()
  endforeach()
  if(broken)
    message(FATAL_ERROR "only the KXR8857 family's folders (eval/kxr8857*) may include a kxr8857 header:\n${broken}")
  endif()
endif()
