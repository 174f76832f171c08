include_guard(GLOBAL)
# The MaxPlus stand-in servers, started and stopped around the tests that
# need them: vq_maxplus_fixture(<name> <test>) adds the start and stop steps
# of one pair of servers (state in <build>/maxplus-<name>: the content store,
# the port files and the request logs) and tells the test program where the
# state is (QZ_MAXPLUS_DIR, read by MaxPlusPeer.h).
function(vq_maxplus_fixture name target)
  set(_dir ${CMAKE_BINARY_DIR}/maxplus-${name})
  add_test(NAME ${name}_maxplus_start COMMAND bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/maxplus_ctl.sh start ${_dir})
  add_test(NAME ${name}_maxplus_stop COMMAND bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/maxplus_ctl.sh stop ${_dir})
  set_tests_properties(${name}_maxplus_start PROPERTIES FIXTURES_SETUP ${name}_maxplus TIMEOUT 60)
  set_tests_properties(${name}_maxplus_stop PROPERTIES FIXTURES_CLEANUP ${name}_maxplus TIMEOUT 30)
  set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED ${name}_maxplus)
  target_compile_definitions(${target} PRIVATE QZ_MAXPLUS_DIR=L"${_dir}")
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
endfunction()
