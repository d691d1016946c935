/*
 * Goes through the listed files one at a time: reads a file whole, puts it through the string
 * pairs in memory, and touches the disk only if a pair changed the buffer. One RunState serves the
 * whole run, while the buffer and counts start afresh for each file.
 */
#include "TruncatingRun.h"

#include "common/PathProcedures.h"
#include "engine/ReplaceInBuffer.h"
#include "engine/RunState.h"
#include "engine/RunTables.h"
#include "platform/FileSystem.h"

#include <fcntl.h>
#include <unistd.h>

void RunWithTruncatingWriter(const BatchDefinition& batch, const Table& fileList, RunServices& services) {
    RunState state;
    state.Reset(false);
    for (int row = 1; row <= GridEntryCount(fileList); ++row) {
        const std::string path = fileList.Cell(row, FileListColumn::Path);
        std::string buffer;
        if (ReadWholeFile(path, buffer) != ReadResult::Ok)
            continue;
        long long occurrences = 0;
        long long replacements = 0;
        // The |= does not short-circuit, so later pairs still run once one has changed the buffer.
        bool changed = false;
        for (int pair = 1; pair <= GridEntryCount(batch.Strings); ++pair)
            changed |= ReplaceInBuffer(buffer, batch.Strings.Cell(pair, 0), batch.Strings.Cell(pair, 1),
                                       batch.Strings.Cell(pair, 2), path, occurrences, replacements, state,
                                       services);
        if (!changed)
            continue;
        const std::string backupFolder = FolderPart(path) + "BACKUP";
        CreateFolderWithParents(backupFolder);
        // Copied before the open below, because O_TRUNC empties the original.
        CopyFileNoOverwrite(path, backupFolder + "/" + FileNamePart(path));
        const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            continue;
        [[maybe_unused]] const ssize_t written = ::write(fd, buffer.data(), buffer.size());
        ::close(fd);
    }
}
