include_guard(GLOBAL)
# A PostgreSQL server started and stopped around the tests of the database
# worker's ODBC route: vq_pgtest_fixture(<name> <target>) adds the start and
# stop steps of a server of its own (state in <build>/pgtest-<name>) and
# tells the test program <target> the folder of its port, user and password.
function(vq_pgtest_fixture name target)
  set(_dir ${CMAKE_BINARY_DIR}/pgtest-${name})
  add_test(NAME ${name}_pg_start COMMAND bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/pg_ctl.sh start ${_dir})
  add_test(NAME ${name}_pg_stop COMMAND bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/pg_ctl.sh stop ${_dir})
  set_tests_properties(${name}_pg_start PROPERTIES FIXTURES_SETUP ${name}_pg TIMEOUT 60)
  set_tests_properties(${name}_pg_stop PROPERTIES FIXTURES_CLEANUP ${name}_pg TIMEOUT 30)
  set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED ${name}_pg)
  target_compile_definitions(${target} PRIVATE QZ_PGTEST_DIR=L"Z:${_dir}")
endfunction()
