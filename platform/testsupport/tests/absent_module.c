/* A module that the runner test's program imports but that is never put
   beside it. */
__declspec(dllexport) int vq_absent_module_answer(void) { return 42; }
