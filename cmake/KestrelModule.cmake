# One static library per source folder ("module"). The shared library links
# every module whole; tests link just the modules they exercise, so a folder
# that does not compile yet breaks only the targets that need it.

set_property(GLOBAL PROPERTY KESTREL_MODULES "")

# kestrel_module(<name> <folder relative to src> [DEPENDS <targets>...])
function(kestrel_module name folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  set(target kestrel_${name})
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_definitions(${target} PRIVATE KESTREL_BUILDING_LIBRARY)
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
    set_property(GLOBAL APPEND PROPERTY KESTREL_MODULES ${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()
