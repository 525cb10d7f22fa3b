/*
 * Hands the program's arguments to Shell_Main and returns its result.
 */
#include "desktop/Shell.h"

int main(int argc, char** argv) { return Shell_Main(argc, argv); }
