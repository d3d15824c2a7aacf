// The program: sortivo [options]. See the README for the run modes and options.
#include "shell/Startup.h"
#include "shell/ui/WindowStart.h"

int main(int argc, char** argv) {
    sv::QtWindowLayer windows;
    return sv::RunProgram(argc, argv, &windows);
}
