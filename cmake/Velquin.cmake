# Common settings and helpers for the suite's modules.

add_compile_definitions(UNICODE _UNICODE _WIN32_WINNT=0x0601 WINVER=0x0601 NOMINMAX)

# Warnings for our own code; third-party targets do not use this.
add_library(vq_warnings INTERFACE)
target_compile_options(vq_warnings INTERFACE
  -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers
  -Wno-cast-function-type -Wno-unknown-pragmas)

# The Wine runner that ctest uses for every test program. It starts the
# program through wine-run-child.exe, which passes back the exit code Wine
# keeps for it (a crashed program's host status can be 0).
set(VQ_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
set(VQ_WINE_RUN_CHILD ${CMAKE_BINARY_DIR}/wine-run-child.exe)
add_executable(vq_wine_run_child ${CMAKE_SOURCE_DIR}/tools/wine-run-child.c)
target_link_libraries(vq_wine_run_child PRIVATE vq_warnings)
set_target_properties(vq_wine_run_child PROPERTIES OUTPUT_NAME wine-run-child
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
configure_file(${CMAKE_SOURCE_DIR}/tools/wine-run.in ${VQ_WINE_RUN} @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VQ_WINE_RUN})
# The runner for a window test that a peer script starts: the program runs alone.
set(VQ_WINE_RUN_ALONE ${CMAKE_BINARY_DIR}/wine-run-alone)
# Its peer works on the files the program writes, so the program folder is
# the real one.
file(CONFIGURE OUTPUT ${VQ_WINE_RUN_ALONE}
     CONTENT "#!/usr/bin/env bash\nVQ_ALONE_SHARED_FILES=1 exec '${VQ_WINE_RUN}' --own-session \"$@\"\n")
file(CHMOD ${VQ_WINE_RUN_ALONE} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The C++ run-time DLLs go into the program folder, so that every module
# shares one run-time and one heap.
get_filename_component(_vq_gcc_dir ${CMAKE_CXX_COMPILER} DIRECTORY)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE _vq_stdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgcc_s_seh-1.dll
                OUTPUT_VARIABLE _vq_gcc_s OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
                OUTPUT_VARIABLE _vq_pthread OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT EXISTS ${_vq_pthread})
  set(_vq_pthread /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll)
endif()
file(MAKE_DIRECTORY ${VQ_PROGRAM_DIR} ${VQ_TEST_DIR})
foreach(_dll ${_vq_stdcxx} ${_vq_gcc_s} ${_vq_pthread})
  file(COPY ${_dll} DESTINATION ${VQ_PROGRAM_DIR})
endforeach()

# The designer's toolbar and pane image strips, made from the Tango icon
# theme at build time (tools/make-toolbar-icons.sh) into generated/icons of
# the build folder. A target that compiles the designer's resource script
# (Nxd320.rc, which names them "icons/....bmp") waits for them and finds
# them on its resource include path.
set(VQ_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(VQ_TOOLBAR_ICONS)
foreach(_strip main debug align scm panes buttons wqbmain wqbpanes wqbsqltab wqbsqlpage wqbtables wqbbwtree wqbquery)
  list(APPEND VQ_TOOLBAR_ICONS ${VQ_GENERATED_DIR}/icons/${_strip}.bmp)
endforeach()
add_custom_command(OUTPUT ${VQ_TOOLBAR_ICONS}
  COMMAND bash ${CMAKE_SOURCE_DIR}/tools/make-toolbar-icons.sh ${VQ_GENERATED_DIR}/icons
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/make-toolbar-icons.sh
  COMMENT "Toolbar images from the Tango icon theme")
add_custom_target(vq_toolbar_icons DEPENDS ${VQ_TOOLBAR_ICONS})

function(_vq_toolbar_icons_for name)
  foreach(_source ${ARGN})
    if(_source MATCHES "(Nxd320|WQB320)\\.rc$")
      add_dependencies(${name} vq_toolbar_icons)
      target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:RC>:-I${VQ_GENERATED_DIR}>)
      return()
    endif()
  endforeach()
endfunction()

# vq_module(<name> [DLL|EXE|GUI_EXE|STATIC] SOURCES ... [LIBS ...] [DEFINES ...])
# A module of the suite; DLLs and programs land in the program folder.
function(vq_module name kind)
  cmake_parse_arguments(M "" "OUTPUT_NAME" "SOURCES;LIBS;DEFINES;INCLUDES" ${ARGN})
  if(kind STREQUAL "DLL")
    add_library(${name} SHARED ${M_SOURCES})
    set_target_properties(${name} PROPERTIES PREFIX "" IMPORT_PREFIX "lib")
  elseif(kind STREQUAL "STATIC")
    add_library(${name} STATIC ${M_SOURCES})
  elseif(kind STREQUAL "GUI_EXE")
    add_executable(${name} WIN32 ${M_SOURCES})
    target_link_options(${name} PRIVATE -municode)
  else()
    add_executable(${name} ${M_SOURCES})
    target_link_options(${name} PRIVATE -municode)
  endif()
  if(M_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${M_OUTPUT_NAME})
  endif()
  _vq_toolbar_icons_for(${name} ${M_SOURCES})
  target_link_libraries(${name} PRIVATE vq_warnings ${M_LIBS})
  if(M_DEFINES)
    target_compile_definitions(${name} PRIVATE ${M_DEFINES})
  endif()
  if(M_INCLUDES)
    target_include_directories(${name} PRIVATE ${M_INCLUDES})
  endif()
  # Benchmark programs are built by `make bench` (target vq_benchmarks), not
  # with the suite and its tests.
  if(name MATCHES "bench")
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    set_property(GLOBAL APPEND PROPERTY VQ_BENCH_TARGETS ${name})
  endif()
endfunction()

# vq_benchmarks_target(): the target that builds every benchmark program.
function(vq_benchmarks_target)
  get_property(_benches GLOBAL PROPERTY VQ_BENCH_TARGETS)
  add_custom_target(vq_benchmarks)
  add_dependencies(vq_benchmarks ${_benches})
endfunction()

set(VQ_TEST_OPT -Og)

# The test programs' units start from one precompiled header: the system,
# run-time and test-framework headers nearly all of them include.
set(VQ_TEST_PCH_HEADERS
    <winsock2.h> <windows.h> <gtest/gtest.h> <gmock/gmock.h>
    <algorithm> <filesystem> <fstream> <functional> <map> <memory> <set> <sstream> <string> <vector>)
function(vq_test_pch target)
  if(NOT TARGET vq_test_pch)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/vq_test_pch.cpp CONTENT "// The unit that makes the tests' precompiled header.\n")
    add_library(vq_test_pch STATIC ${CMAKE_BINARY_DIR}/vq_test_pch.cpp)
    target_link_libraries(vq_test_pch PRIVATE vq_warnings GTest::gtest GTest::gmock)
    # Test units are built at the debugging optimisation level (the code they
    # test is in the fully optimised libraries): it cuts their compile time by
    # a fifth against -O1; -O0 would save a few per cent more, but runs the
    # tests' own loops unoptimised. Line tables (-g1) stay for the backtraces.
    target_compile_options(vq_test_pch PRIVATE ${VQ_TEST_OPT})
    target_precompile_headers(vq_test_pch PRIVATE ${VQ_TEST_PCH_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM vq_test_pch)
  target_compile_options(${target} PRIVATE ${VQ_TEST_OPT})
endfunction()

# vq_framework_pch(<header> TARGETS <target>...)
# Modules of many units that all include the framework layer (or the toolkit,
# which includes it) compile its header once, as a precompiled header of each
# module (a module's own export macros come from its compile line).
function(vq_framework_pch header)
  cmake_parse_arguments(P "" "" "TARGETS" ${ARGN})
  foreach(_t ${P_TARGETS})
    target_precompile_headers(${_t} PRIVATE <winsock2.h> <windows.h> ${header} <map> <string> <vector>)
  endforeach()
endfunction()

# vq_shared_pch(): every module of the suite that has no precompiled header
# of its own starts its units from one shared one, the system and run-time
# headers nearly all of them include (reading <windows.h> alone takes most of
# a small unit's compile time). Modules of other people's sources (the
# folder cmake/thirdparty, the editing component's patched copy in the build
# folder) and modules with C units keep their plain compile. Called once at
# the end of the top-level CMakeLists.txt, when every module is defined.
function(vq_shared_pch)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/vq_shared_pch.cpp CONTENT "// The unit that makes the modules' shared precompiled header.\n")
  add_library(vq_shared_pch STATIC ${CMAKE_BINARY_DIR}/vq_shared_pch.cpp)
  target_link_libraries(vq_shared_pch PRIVATE vq_warnings)
  target_precompile_headers(vq_shared_pch PRIVATE
    <winsock2.h> <windows.h> <algorithm> <map> <memory> <string> <vector>)
  _vq_collect_targets(_targets ${CMAKE_SOURCE_DIR})
  foreach(_t ${_targets})
    if(_t STREQUAL "vq_shared_pch" OR _t STREQUAL "vq_test_pch")
      continue()
    endif()
    get_target_property(_type ${_t} TYPE)
    if(NOT _type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(_own ${_t} PRECOMPILE_HEADERS)
    get_target_property(_reuse ${_t} PRECOMPILE_HEADERS_REUSE_FROM)
    if(_own OR _reuse)
      continue()
    endif()
    _vq_own_cxx_target(_plain ${_t})
    if(_plain)
      target_precompile_headers(${_t} REUSE_FROM vq_shared_pch)
    endif()
  endforeach()
endfunction()

# Whether target compiles C++ units of our own only: at least one, no C unit,
# none from third_party or the build folder.
function(_vq_own_cxx_target out target)
  get_target_property(_sources ${target} SOURCES)
  get_target_property(_dir ${target} SOURCE_DIR)
  set(_cxx FALSE)
  foreach(_s ${_sources})
    if(_s MATCHES "^\\$<")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH _s BASE_DIRECTORY ${_dir} NORMALIZE OUTPUT_VARIABLE _path)
    if(_path MATCHES "\\.c$")
      set(${out} FALSE PARENT_SCOPE)
      return()
    endif()
    if(_path MATCHES "\\.(cpp|cxx|cc)$")
      cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${_path} _generated)
      cmake_path(IS_PREFIX VQ_THIRD_PARTY ${_path} _theirs)
      if(_generated OR _theirs)
        set(${out} FALSE PARENT_SCOPE)
        return()
      endif()
      set(_cxx TRUE)
    endif()
  endforeach()
  set(${out} ${_cxx} PARENT_SCOPE)
endfunction()

# vq_test_framework_pch(): test programs that link the framework layer (most
# of their units include <mfclayer.h>, often through the headers they test)
# start from a second precompiled header: the first one's headers and the
# layer's. Called after vq_shared_pch(), when every test is defined.
function(vq_test_framework_pch)
  add_library(vq_test_framework_pch STATIC ${CMAKE_BINARY_DIR}/vq_test_pch.cpp)
  target_link_libraries(vq_test_framework_pch PRIVATE vq_warnings GTest::gtest GTest::gmock MfcLayer80U)
  target_compile_options(vq_test_framework_pch PRIVATE ${VQ_TEST_OPT})
  target_precompile_headers(vq_test_framework_pch PRIVATE ${VQ_TEST_PCH_HEADERS} <mfclayer.h>)
  _vq_collect_targets(_targets ${CMAKE_SOURCE_DIR})
  foreach(_t ${_targets})
    get_target_property(_reuse ${_t} PRECOMPILE_HEADERS_REUSE_FROM)
    if(_reuse STREQUAL "vq_test_pch")
      _vq_links_to(_framework ${_t} MfcLayer80U)
      if(_framework)
        set_property(TARGET ${_t} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM vq_test_framework_pch)
      endif()
    endif()
  endforeach()
endfunction()

# Whether target links lib, directly or through the libraries it links.
function(_vq_links_to out target lib)
  set(_todo ${target})
  set(_seen)
  while(_todo)
    list(POP_FRONT _todo _t)
    if(_t IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_t})
    set(_deps)
    foreach(_prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(_d ${_t} ${_prop})
      if(_d)
        list(APPEND _deps ${_d})
      endif()
    endforeach()
    foreach(_d ${_deps})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _d "${_d}")
      if(_d STREQUAL lib)
        set(${out} TRUE PARENT_SCOPE)
        return()
      endif()
      if(TARGET ${_d})
        get_target_property(_imported ${_d} IMPORTED)
        if(NOT _imported)
          list(APPEND _todo ${_d})
        endif()
      endif()
    endforeach()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# The targets defined in dir and the folders below it, except cmake/thirdparty.
function(_vq_collect_targets out dir)
  set(_all)
  if(NOT dir STREQUAL "${CMAKE_SOURCE_DIR}/cmake/thirdparty")
    get_property(_here DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND _all ${_here})
    get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(_sub ${_subdirs})
      _vq_collect_targets(_below ${_sub})
      list(APPEND _all ${_below})
    endforeach()
  endif()
  set(${out} ${_all} PARENT_SCOPE)
endfunction()

# vq_test(<name> SOURCES ... [LIBS ...] [GUI] [TIMEOUT s])
# A GoogleTest program in the program folder's tests/ sub-folder, run by
# ctest under Wine with the program folder as its working directory.
function(vq_test name)
  cmake_parse_arguments(T "GUI;NO_GTEST_MAIN" "TIMEOUT" "SOURCES;LIBS;DEFINES;INCLUDES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  vq_test_pch(${name})
  _vq_toolbar_icons_for(${name} ${T_SOURCES})
  if(T_NO_GTEST_MAIN)
    target_link_libraries(${name} PRIVATE vq_warnings GTest::gtest ${T_LIBS})
  else()
    target_link_libraries(${name} PRIVATE vq_warnings GTest::gtest GTest::gmock vq_gtest_main ${T_LIBS})
  endif()
  if(T_DEFINES)
    target_compile_definitions(${name} PRIVATE ${T_DEFINES})
  endif()
  if(T_INCLUDES)
    target_include_directories(${name} PRIVATE ${T_INCLUDES})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VQ_TEST_DIR})
  if(T_GUI)
    # Window tests run side by side, each on its own display in its own copy
    # of the prepared Wine prefix (see tools/wine-run.in).
    add_test(NAME ${name} COMMAND ${VQ_WINE_RUN} --own-session $<TARGET_FILE:${name}>
             WORKING_DIRECTORY ${VQ_PROGRAM_DIR})
  else()
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${VQ_PROGRAM_DIR})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(T_GUI)
    set_tests_properties(${name} PROPERTIES LABELS gui)
  endif()
endfunction()

# vq_prepared_prefix_setup(<command> [args...])
# A step that readies the Wine prefix for the window tests (registering a
# stand-in server, say): it runs in the prepared prefix when that is made,
# before any window test copies it; wine-run runs its programs there. The
# steps are written to prefix-setups.tsv by vq_write_prefix_setups.
function(vq_prepared_prefix_setup)
  string(JOIN "\t" _line ${ARGN})
  set_property(GLOBAL APPEND PROPERTY VQ_PREFIX_SETUPS "${_line}")
endfunction()
function(vq_write_prefix_setups)
  get_property(_lines GLOBAL PROPERTY VQ_PREFIX_SETUPS)
  string(JOIN "\n" _text ${_lines})
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/prefix-setups.tsv CONTENT "${_text}\n" @ONLY)
endfunction()

# vq_alone_with_shared_files(<test>...)
# Window tests whose peers outside Wine (a relay, a server) work on the files
# the program writes: they keep their own display and prefix, but the
# program folder is the real one.
function(vq_alone_with_shared_files)
  foreach(_t ${ARGN})
    set_property(TEST ${_t} APPEND PROPERTY ENVIRONMENT VQ_ALONE_SHARED_FILES=1)
  endforeach()
endfunction()

# vq_register_controls_fixture(<test>...)
# The tests host ActiveX controls of the build: tools/register-controls.sh
# registers every control module in the Wine prefix before they run.
function(vq_register_controls_fixture)
  get_property(_defined GLOBAL PROPERTY VQ_REGISTER_CONTROLS_DEFINED)
  if(NOT _defined)
    add_test(NAME register_controls COMMAND bash ${CMAKE_SOURCE_DIR}/tools/register-controls.sh ${CMAKE_BINARY_DIR})
    set_tests_properties(register_controls PROPERTIES FIXTURES_SETUP vq_controls TIMEOUT 120)
    set_property(GLOBAL PROPERTY VQ_REGISTER_CONTROLS_DEFINED TRUE)
  endif()
  set_tests_properties(${ARGN} PROPERTIES FIXTURES_REQUIRED vq_controls)
endfunction()
