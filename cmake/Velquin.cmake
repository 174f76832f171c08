# Common settings and helpers for the suite's modules.

add_compile_definitions(UNICODE _UNICODE _WIN32_WINNT=0x0601 WINVER=0x0601 NOMINMAX)

# Warnings for our own code; third-party targets do not use this.
add_library(vq_warnings INTERFACE)
target_compile_options(vq_warnings INTERFACE
  -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers
  -Wno-cast-function-type -Wno-unknown-pragmas)

# The Wine runner that ctest uses for every test program.
set(VQ_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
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
  target_link_libraries(${name} PRIVATE vq_warnings ${M_LIBS})
  if(M_DEFINES)
    target_compile_definitions(${name} PRIVATE ${M_DEFINES})
  endif()
  if(M_INCLUDES)
    target_include_directories(${name} PRIVATE ${M_INCLUDES})
  endif()
endfunction()

# vq_test(<name> SOURCES ... [LIBS ...] [GUI] [TIMEOUT s])
# A GoogleTest program in the program folder's tests/ sub-folder, run by
# ctest under Wine with the program folder as its working directory.
function(vq_test name)
  cmake_parse_arguments(T "GUI;NO_GTEST_MAIN" "TIMEOUT" "SOURCES;LIBS;DEFINES;INCLUDES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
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
