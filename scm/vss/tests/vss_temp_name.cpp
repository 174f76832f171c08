// The temporary-files folder of the SourceSafe tests.
const wchar_t* ScmTempFilesFolderName() { return L"VSSTestFiles"; }
