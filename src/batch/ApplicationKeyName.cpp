/*
 * Joins the title without its spaces to the major version, once for the shared name.
 */
#include "ApplicationKeyName.h"

#include "common/TextProcedures.h"
#include "platform/ProgramVersion.h"

std::string MakeApplicationKeyName(std::string_view title, std::string_view majorVersionText) {
    return RemoveSpaces(title) + std::string(majorVersionText);
}

const std::string& ApplicationKeyName() {
    // Built on the first call; later calls return the same string.
    static const std::string name = MakeApplicationKeyName(ApplicationTitleAtStart, MajorVersionText());
    return name;
}
