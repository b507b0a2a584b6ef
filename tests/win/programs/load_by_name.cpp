// Loads the library named by the first argument by its bare name, with the
// system's default search order (no restriction). The planted-DLL test uses
// it to show which planted libraries Wine's loader would take from the
// program's folder.
#include <windows.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  return LoadLibraryA(argv[1]) != nullptr ? 0 : 1;
}
