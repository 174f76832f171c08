/* A test program that ends with exit code 0 before its tests finished (it
   leaves the file GoogleTest removes at the end) after a line in the form
   of Wine's own error messages. The runner must say both. */
#include <windows.h>
#include <stdio.h>

int main(void)
{
    wchar_t path[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(L"TEST_PREMATURE_EXIT_FILE", path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 0;
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    fprintf(stderr, "0024:err:module:vq_ends_early the program ends before its tests\n");
    return 0;
}
