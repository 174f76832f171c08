// Entry point of the suite's test programs.
#include <gtest/gtest.h>
#include <windows.h>

int main(int argc, char** argv)
{
    // A crash or failed assertion must end the program, never wait on a dialog.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
