#include "platform/ProgramPaths.h"
#include "platform/ProgramVersion.h"
#include "platform/VersionBlock.h"

#include <gtest/gtest.h>

namespace {

// This executable never names the embedded block: it carries it only because it links the platform layer.
TEST(VersionBlockLink, AnExecutableLinkingThePlatformLayerCarriesTheVersion) {
    EXPECT_EQ(FileVersionText(ProgramFilePath()), "2.1.1.2");
    EXPECT_EQ(MajorVersionText(), "2");
}

} // namespace
