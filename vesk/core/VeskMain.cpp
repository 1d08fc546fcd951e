#include <windows.h>

// Start-up placeholder until the application object takes over.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }
