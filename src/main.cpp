/*
 * Hands the command line to RunGame and exits with its result.
 */
#include "app/startup.h"

int main(int argc, char** argv) { return vq::RunGame(argc, argv); }
