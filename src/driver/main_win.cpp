// The installer's entry point. The start-up itself lives in driver/startup_win.cpp.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }
