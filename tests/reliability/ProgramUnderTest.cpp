#include "ProgramUnderTest.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

Runner PreferredRunner() {
#ifdef SORVANE_PROGRAM
    const char* chosen = std::getenv("SORVANE_RELIABILITY_RUNNER");
    if (chosen == nullptr || std::strcmp(chosen, "driver") != 0)
        return Runner::Program;
#endif
    return Runner::Driver;
}

const char* RunnerName(Runner runner) {
    return runner == Runner::Program ? "the program" : "the driver";
}

std::vector<std::string> UnattendedRunCommand(const std::string& definition, const std::vector<std::string>& flags) {
    // The record of its rewrites beside the batch, as the program keeps it in its home folder: each batch
    // of the tests has its own, and the next run over it finds what an interrupted one recorded.
    std::vector<std::string> command = {"env", "XDG_STATE_HOME=" + ProgramHomeFor(definition) + "/.local/state",
                                        SORVANE_UNATTENDED_RUN};
    command.insert(command.end(), flags.begin(), flags.end());
    command.push_back(definition);
    return command;
}

std::string ProgramHomeFor(const std::string& definition) {
    return std::filesystem::path(definition).parent_path().string() + "/home";
}

std::vector<std::string> RunCommand(const std::string& definition, Runner runner) {
#ifdef SORVANE_PROGRAM
    if (runner == Runner::Program) {
        const std::string home = ProgramHomeFor(definition);
        return {"env",
                "QT_QPA_PLATFORM=offscreen",
                "HOME=" + home,
                "XDG_CONFIG_HOME=" + home + "/config",
                "XDG_DATA_HOME=" + home + "/data",
                "XDG_CACHE_HOME=" + home + "/cache",
                "XDG_RUNTIME_DIR=" + home + "/runtime",
                "XDG_STATE_HOME=" + home + "/.local/state",
                SORVANE_PROGRAM,
                "-f:" + definition,
                "-r",
                "-s"};
    }
#endif
    (void)runner;
    return UnattendedRunCommand(definition);
}
