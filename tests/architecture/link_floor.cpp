// Linked with one library of src/ whole and only the libraries below it
// (tests/CMakeLists.txt): the link fails when that library uses a symbol
// that only a library above it defines.
int main() { return 0; }
