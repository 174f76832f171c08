include_guard(GLOBAL)
# The business-service test server, started and stopped around the tests that
# talk to it: vq_bizsvc_fixture(<name>) adds the start and stop steps of one
# server instance of its own (state in <build>/bizsvc-<name>), and defines the
# port file for the test program <target>.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
unset(VQ_BIZSVC_CTL CACHE)
function(vq_bizsvc_fixture name target)
  set(_dir ${CMAKE_BINARY_DIR}/bizsvc-${name})
  add_test(NAME ${name}_bizsvc_start COMMAND bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/bizsvc_ctl.sh start ${_dir})
  add_test(NAME ${name}_bizsvc_stop COMMAND bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/bizsvc_ctl.sh stop ${_dir})
  set_tests_properties(${name}_bizsvc_start PROPERTIES FIXTURES_SETUP ${name}_bizsvc TIMEOUT 30)
  set_tests_properties(${name}_bizsvc_stop PROPERTIES FIXTURES_CLEANUP ${name}_bizsvc TIMEOUT 30)
  set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED ${name}_bizsvc)
  target_compile_definitions(${target} PRIVATE QZ_BIZSVC_PORT_FILE=L"Z:${_dir}/http.port")
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
endfunction()

# The server's own checks: URL rules, streams and the TCP framing byte by byte.
add_test(NAME bizsvc_server_selftest COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/bizsvc_selftest.py)
set_tests_properties(bizsvc_server_selftest PROPERTIES TIMEOUT 120)
