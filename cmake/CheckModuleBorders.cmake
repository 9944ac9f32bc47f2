# Checks the includes of every module against the dependencies declared for
# it in src/CMakeLists.txt. The build runs it before it compiles any module:
#
#   cmake -DSOURCE_DIR=<src> -DDESCRIPTION=<module_borders.cmake> -P CheckModuleBorders.cmake
#
# DESCRIPTION (written by kestrel_check_module_borders) lists the modules,
# and for each its folder, what it declares (module_<m>_declared) and what
# it may include (module_<m>_allowed: itself, its dependencies and theirs,
# and the public libraries among them). A module is the files directly in
# its folder. The check fails the build, naming file and line, when
#   - an #include "..." is not written from src/ ("platform/tools/String.hpp")
#     or names a header of a module outside what the module may include;
#   - an #include <...> of Qt (<QWidget>, <QtCore/...>), X11 (<X11/...>) or
#     zlib (<zlib.h>)
#     comes from a module that neither declares that library nor gets it
#     publicly from a dependency;
#   - a module declares a dependency none of its files includes (modules
#     without files yet are not held to that);
#   - a file under src/ (other than src/Library.cpp) is in no module's folder.

cmake_minimum_required(VERSION 3.25)
include(${DESCRIPTION})

set(faults "")
foreach(m ${modules})
  set(owner_${module_${m}_folder} ${m})
endforeach()

function(library_of header out)
  if(header MATCHES "^Q[A-Za-z0-9]+$" OR header MATCHES "^Qt[A-Za-z0-9]*/")
    set(${out} Qt PARENT_SCOPE)
  elseif(header MATCHES "^X11/")
    set(${out} X11 PARENT_SCOPE)
  elseif(header STREQUAL "zlib.h")
    set(${out} ZLIB PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

foreach(m ${modules})
  set(folder ${module_${m}_folder})
  file(GLOB files ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.hpp ${SOURCE_DIR}/${folder}/*.h)
  if(NOT files)
    continue()
  endif()
  list(JOIN module_${m}_allowed ", " allowed_text)
  set(used "")
  foreach(file ${files})
    file(RELATIVE_PATH shown ${SOURCE_DIR}/.. ${file})
    # One list element per line: the characters that CMake lists treat
    # specially never matter to an include line.
    file(READ ${file} content)
    string(REGEX REPLACE "[][;\\\\]" "_" content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    set(line_no 0)
    foreach(line IN LISTS lines)
      math(EXPR line_no "${line_no} + 1")
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">]")
        continue()
      endif()
      set(kind "${CMAKE_MATCH_1}")
      set(header "${CMAKE_MATCH_2}")
      set(where "${shown}:${line_no}")
      if(kind STREQUAL "<")
        library_of("${header}" library)
        if(NOT library)
          continue()
        endif()
        list(APPEND used ${library})
        if(NOT library IN_LIST module_${m}_allowed)
          string(APPEND faults "${where}: includes <${header}> of ${library}, which module ${m} neither "
                               "declares nor gets from a dependency (it may include: ${allowed_text})\n")
        endif()
        continue()
      endif()
      get_filename_component(header_folder "${header}" DIRECTORY)
      if(NOT EXISTS ${SOURCE_DIR}/${header} OR header_folder STREQUAL "")
        string(APPEND faults "${where}: includes \"${header}\", which is no file under src/; "
                             "write includes from src/, as \"platform/tools/String.hpp\"\n")
        continue()
      endif()
      set(owner "${owner_${header_folder}}")
      if(owner STREQUAL "")
        string(APPEND faults "${where}: includes \"${header}\", whose folder src/${header_folder} is no module\n")
        continue()
      endif()
      list(APPEND used ${owner})
      if(NOT owner IN_LIST module_${m}_allowed)
        string(APPEND faults "${where}: includes \"${header}\" of module ${owner}, which module ${m} "
                             "does not depend on (it may include: ${allowed_text})\n")
      endif()
    endforeach()
  endforeach()
  foreach(dep ${module_${m}_declared})
    if(dep IN_LIST used)
      continue()
    endif()
    if(DEFINED module_${dep}_folder)
      file(GLOB dep_files ${SOURCE_DIR}/${module_${dep}_folder}/*.hpp ${SOURCE_DIR}/${module_${dep}_folder}/*.h)
      if(NOT dep_files)
        continue()  # a module still to come
      endif()
    endif()
    string(APPEND faults "src/${folder}: module ${m} declares a dependency on ${dep}, "
                         "but none of its files includes ${dep}\n")
  endforeach()
endforeach()

file(GLOB_RECURSE all_files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.hpp ${SOURCE_DIR}/*.h)
foreach(file ${all_files})
  get_filename_component(file_folder "${file}" DIRECTORY)
  if(file_folder STREQUAL "" AND file STREQUAL "Library.cpp")
    continue()
  endif()
  if("${owner_${file_folder}}" STREQUAL "")
    string(APPEND faults "src/${file}: its folder is no module; declare it with kestrel_module in "
                         "src/CMakeLists.txt\n")
  endif()
endforeach()

if(faults)
  message(FATAL_ERROR "Module borders are broken:\n${faults}"
                      "A module includes only its own headers and those of the modules it depends on, "
                      "directly or through them. Declare a dependency that is meant in src/CMakeLists.txt "
                      "(kestrel_module ... DEPENDS kestrel_<module>); otherwise move the code to where it "
                      "belongs.")
endif()
