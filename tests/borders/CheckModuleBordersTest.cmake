# Runs the module border check on a small tree with one fault of each kind
# and requires the check to fail naming each of them, and nothing more.
#   cmake -DSCRIPT=<CheckModuleBorders.cmake> -DFIXTURE=<tests/data/borders> -P CheckModuleBordersTest.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${FIXTURE}/src -DDESCRIPTION=${FIXTURE}/modules.cmake
                        -P ${SCRIPT}
                RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_VARIABLE output_out)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with broken borders:\n${output}${output_out}")
endif()
# CMake wraps long messages; compare with the line breaks taken out.
string(REGEX REPLACE "[ \n]+" " " output "${output}")
set(expected
  # upwards, to a module low does not depend on
  "src/low/Low.cpp:3: includes \"high/High.hpp\" of module high, which module low does not depend on (it may include: low)"
  # Qt outside the presenter
  "src/low/Low.cpp:4: includes <QWidget> of Qt, which module low neither declares nor gets from a dependency"
  # zlib in a module that does not declare it
  "src/low/Low.cpp:6: includes <zlib.h> of ZLIB, which module low neither declares nor gets from a dependency"
  # not written from src/
  "src/high/High.cpp:1: includes \"High.hpp\", which is no file under src/"
  "src/high/High.cpp:2: includes \"low/Missing.hpp\", which is no file under src/"
  # a declaration nothing uses
  "module high declares a dependency on side, but none of its files includes side"
  # a folder that is no module
  "src/stray/Stray.hpp: its folder is no module")
set(missing "")
foreach(text ${expected})
  string(FIND "${output}" "${text}" at)
  if(at EQUAL -1)
    string(APPEND missing "  ${text}\n")
  endif()
endforeach()
# Declared and used: X11 in high, low from high, <vector> anywhere.
foreach(text "High.hpp:4" "<vector>" "High.hpp:3")
  string(FIND "${output}" "${text}" at)
  if(NOT at EQUAL -1)
    string(APPEND missing "  (not a fault) ${text}\n")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "the check's report lacks or wrongly holds:\n${missing}its report was:\n${output}")
endif()
