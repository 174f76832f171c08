# The tests' local web server (localweb_server.py on 127.0.0.1) around a test
# program: vq_localweb_fixture(<name> <target>) adds the start and stop steps
# of an instance of its own serving designer/dataobjects/tests/webref; the
# program gets its state folder (http.port, requests.txt) and the served
# folder as Wine paths.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
function(vq_localweb_fixture name target)
  set(_state ${CMAKE_BINARY_DIR}/localweb-${name})
  set(_here ${CMAKE_SOURCE_DIR}/designer/dataobjects/tests)
  add_test(NAME ${name}_localweb_start
    COMMAND ${Python3_EXECUTABLE} ${_here}/localweb_server.py start ${_state} ${_here}/webref)
  add_test(NAME ${name}_localweb_stop COMMAND ${Python3_EXECUTABLE} ${_here}/localweb_server.py stop ${_state})
  set_tests_properties(${name}_localweb_start PROPERTIES FIXTURES_SETUP ${name}_localweb TIMEOUT 30)
  set_tests_properties(${name}_localweb_stop PROPERTIES FIXTURES_CLEANUP ${name}_localweb TIMEOUT 30)
  set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED ${name}_localweb)
  target_compile_definitions(${target} PRIVATE VQ_LOCALWEB_STATE=L"Z:${_state}" VQ_WEBREF_FIXTURE=L"Z:${_here}/webref")
endfunction()
