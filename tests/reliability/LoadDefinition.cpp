// Loads one definition file, as opening it in the program does, and says how many entries each table
// got; for the tests that measure a load of a hostile file in a process of its own.
//
//   sorvane_load_definition <definition file>

#include "batch/DefinitionFile.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: sorvane_load_definition <definition file>\n", stderr);
        return 2;
    }
    BatchDefinition batch;
    LoadDefinitionFile(batch, argv[1]);
    std::printf("%d %d %d %d\n", GridEntryCount(batch.Directories), GridEntryCount(batch.FileTypes),
                GridEntryCount(batch.ExcludeFileTypes), GridEntryCount(batch.Strings));
    return 0;
}
