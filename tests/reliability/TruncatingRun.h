#pragma once

#include "batch/BatchDefinition.h"
#include "batch/Table.h"
#include "engine/RunServices.h"

// A deliberately bad run for the kill sweep to catch: the same matching and backups as the engine, but
// each file is truncated and written again in place, as the first version of the program did.
void RunWithTruncatingWriter(const BatchDefinition& batch, const Table& fileList, RunServices& services);
