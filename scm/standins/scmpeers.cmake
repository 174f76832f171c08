include_guard(GLOBAL)
# The source-control peers, started and stopped around the tests that need
# them: vq_scmpeers_fixture(<name> <test> [SVN]) adds the start and stop steps
# of one set of its own (state in <build>/scmpeers-<name>: the fixture cvs
# repository behind a cvs password server, or with SVN the fixture Subversion
# repository behind svnserve, and the relay daemon), tells the test program
# where the state is (QZ_SCMPEERS_DIR, read by ScmPeers.h), and makes it
# depend on the relay and the comparison program's recorder.
function(vq_scmpeers_fixture name target)
  set(_dir ${CMAKE_BINARY_DIR}/scmpeers-${name})
  set(_peers cvs)
  if("SVN" IN_LIST ARGN)
    set(_peers svn)
  endif()
  add_test(NAME ${name}_scmpeers_start COMMAND bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/scmpeers_ctl.sh start ${_dir} ${_peers})
  add_test(NAME ${name}_scmpeers_stop COMMAND bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/scmpeers_ctl.sh stop ${_dir})
  set_tests_properties(${name}_scmpeers_start PROPERTIES FIXTURES_SETUP ${name}_scmpeers TIMEOUT 60)
  set_tests_properties(${name}_scmpeers_stop PROPERTIES FIXTURES_CLEANUP ${name}_scmpeers TIMEOUT 30)
  set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED ${name}_scmpeers)
  # The relay runs the host's tools on the files the test writes.
  get_test_property(${target} LABELS _labels)
  if("gui" IN_LIST _labels)
    vq_alone_with_shared_files(${target})
  endif()
  target_compile_definitions(${target} PRIVATE QZ_SCMPEERS_DIR=L"${_dir}")
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  add_dependencies(${target} QzRelay WinMergeRecorder)
endfunction()
