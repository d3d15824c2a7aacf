// The program: sortivo [options]. See the README for the run modes and options.
#include "shell/Startup.h"

int main(int argc, char** argv) {
    return sv::RunProgram(argc, argv);
}
