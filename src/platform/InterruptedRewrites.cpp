/*
 * Hands the record's recovery results on as pairs of names, and reports the wanted record folder
 * even when the answer is false.
 */
#include "InterruptedRewrites.h"

#include "NativePath.h"
#include "RewriteRecord.h"

std::vector<InterruptedWrite> CleanUpInterruptedRewrites() {
    std::vector<InterruptedWrite> kept;
    for (const KeptOldContents& item : RecoverInterruptedRewrites())
        kept.push_back({item.File, item.KeptAs});
    return kept;
}

bool RewriteRecordUsable(std::string& folder) {
    folder = NameFromDisk(WantedRecordFolder());
    return !RecordFolder().empty();
}
