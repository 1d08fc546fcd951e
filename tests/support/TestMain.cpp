/*
 * Gives a test program a main that returns RunAllTests' code.
 */
#include "TestMain.h"

int main(int argc, char** argv) { return testmain::RunAllTests(argc, argv); }
