// The program's one application object; the class layer's WinMain runs it.
#include "CClientApp.h"

CClientApp theApp;
