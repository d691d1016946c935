/*
 * Passes the arguments unchanged to RunSorvane, whose result becomes the exit code.
 */
#include "shell/StartUp.h"

int main(int argc, char** argv) {
    return RunSorvane(argc, argv);
}
