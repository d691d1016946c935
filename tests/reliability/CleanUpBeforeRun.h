#pragma once

#include "batch/BatchOptions.h"
#include "batch/Table.h"

// Removes what interrupted rewrites and copies left in every folder a run is about to write into: the
// folder of each listed file, the folder of the file a listed link points to, and the backup folders
// (the backup folder's name, alone or with a three-digit number) beside them. The engine does not do
// this yet; the driver does it between collection and run.
void CleanUpBeforeRun(const Table& fileList, const BatchOptions& options);
