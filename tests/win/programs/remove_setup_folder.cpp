// Test program: remove_setup_folder.exe FOLDER
// Removes FOLDER the way the installer removes its setup folder, so that a
// test can prepare the folder from outside (with host links Wine cannot make).
#include "platform/setup_folder_win.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  qv::RemoveSetupFolder(argv[1]);
  return 0;
}
