/* A program whose start fails inside Wine: the module it imports is not
   where Wine looks. The runner must say what Wine said. */
__declspec(dllimport) int vq_absent_module_answer(void);

int main(void) { return vq_absent_module_answer() == 42 ? 0 : 1; }
