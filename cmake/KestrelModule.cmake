# One static library per source folder ("module"). The shared library links
# every module whole; tests link just the modules they exercise, so a folder
# that does not compile yet breaks only the targets that need it.
#
# The dependencies declared here are the modules' borders: a module's files
# may include the headers of the modules it depends on, directly or through
# them, and nothing else. kestrel_check_module_borders() makes the build
# check that (cmake/CheckModuleBorders.cmake).

set_property(GLOBAL PROPERTY KESTREL_MODULES "")
set_property(GLOBAL PROPERTY KESTREL_ALL_MODULES "")

# kestrel_module(<name> <folder relative to src> [DEPENDS <targets>...] [PRIVATE <targets>...])
#
# DEPENDS: other modules (kestrel_<name>) and libraries whose headers the
# module's own headers may carry to whoever includes them. PRIVATE: libraries
# only the module's own files use (Qt, X11); they reach no other module.
function(kestrel_module name folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS;PRIVATE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  set(target kestrel_${name})
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_definitions(${target} PRIVATE KESTREL_BUILDING_LIBRARY)
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE})
    set_property(GLOBAL APPEND PROPERTY KESTREL_MODULES ${target})
  else()
    # Nothing to build yet; private libraries wait for the first source.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPENDS})
  endif()
  set_property(GLOBAL APPEND PROPERTY KESTREL_ALL_MODULES ${name})
  set_property(GLOBAL PROPERTY KESTREL_MODULE_${name}_FOLDER ${folder})
  set_property(GLOBAL PROPERTY KESTREL_MODULE_${name}_DEPENDS ${ARG_DEPENDS})
  set_property(GLOBAL PROPERTY KESTREL_MODULE_${name}_PRIVATE ${ARG_PRIVATE})
endfunction()

# The name under which the border check knows a library a module declares:
# a module's name, "Qt", "X11" or "ZLIB" for the libraries whose headers it
# recognises, empty for any other library (nothing to check).
function(_kestrel_border_name target out)
  get_property(modules GLOBAL PROPERTY KESTREL_ALL_MODULES)
  string(REGEX REPLACE "^kestrel_" "" name "${target}")
  if(target MATCHES "^kestrel_" AND name IN_LIST modules)
    set(${out} ${name} PARENT_SCOPE)
  elseif(target MATCHES "^Qt[0-9]*::")
    set(${out} Qt PARENT_SCOPE)
  elseif(target MATCHES "^X11::")
    set(${out} X11 PARENT_SCOPE)
  elseif(target STREQUAL "ZLIB::ZLIB")
    set(${out} ZLIB PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# What module <name> may include: itself, the modules it depends on and
# theirs, and the public libraries of all of them. <path> is the chain of
# modules that led here, to name a cycle.
function(_kestrel_border_closure name path out)
  if(name IN_LIST path)
    list(APPEND path ${name})
    list(JOIN path " -> " chain)
    message(FATAL_ERROR "Module dependencies form a cycle: ${chain}. "
                        "Declare them as a hierarchy in src/CMakeLists.txt.")
  endif()
  list(APPEND path ${name})
  set(closure ${name})
  get_property(depends GLOBAL PROPERTY KESTREL_MODULE_${name}_DEPENDS)
  get_property(modules GLOBAL PROPERTY KESTREL_ALL_MODULES)
  foreach(dep ${depends})
    _kestrel_border_name(${dep} dep_name)
    if(dep_name IN_LIST modules)
      _kestrel_border_closure(${dep_name} "${path}" dep_closure)
      list(APPEND closure ${dep_closure})
    elseif(dep_name)
      list(APPEND closure ${dep_name})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES closure)
  set(${out} ${closure} PARENT_SCOPE)
endfunction()

# Call once, after the last kestrel_module: writes what each module declares
# and may include to module_borders.cmake and makes every module's build wait
# for the check of all includes under src/ against it.
function(kestrel_check_module_borders)
  get_property(modules GLOBAL PROPERTY KESTREL_ALL_MODULES)
  set(description "# What each module declares and may include; made by kestrel_check_module_borders.\n")
  string(APPEND description "set(modules \"${modules}\")\n")
  foreach(m ${modules})
    get_property(folder GLOBAL PROPERTY KESTREL_MODULE_${m}_FOLDER)
    get_property(depends GLOBAL PROPERTY KESTREL_MODULE_${m}_DEPENDS)
    get_property(private GLOBAL PROPERTY KESTREL_MODULE_${m}_PRIVATE)
    set(declared "")
    foreach(dep ${depends} ${private})
      _kestrel_border_name(${dep} dep_name)
      if(dep_name)
        list(APPEND declared ${dep_name})
      endif()
    endforeach()
    _kestrel_border_closure(${m} "" allowed)
    list(APPEND allowed ${declared})
    list(REMOVE_DUPLICATES allowed)
    string(APPEND description "set(module_${m}_folder \"${folder}\")\n"
                              "set(module_${m}_declared \"${declared}\")\n"
                              "set(module_${m}_allowed \"${allowed}\")\n")
  endforeach()
  set(description_file ${CMAKE_CURRENT_BINARY_DIR}/module_borders.cmake)
  file(CONFIGURE OUTPUT ${description_file} CONTENT "${description}" @ONLY)

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.hpp
       ${PROJECT_SOURCE_DIR}/src/*.h)
  set(script ${PROJECT_SOURCE_DIR}/cmake/CheckModuleBorders.cmake)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/module_borders.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/src -DDESCRIPTION=${description_file}
            -P ${script}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${script} ${description_file} ${sources}
    COMMENT "Checking the includes of every module against its declared dependencies"
    VERBATIM)
  add_custom_target(kestrel_module_borders DEPENDS ${stamp})
  get_property(built GLOBAL PROPERTY KESTREL_MODULES)
  foreach(target ${built})
    add_dependencies(${target} kestrel_module_borders)
  endforeach()
endfunction()
