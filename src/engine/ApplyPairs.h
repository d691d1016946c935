#pragma once

#include "RunServices.h"
#include "RunState.h"
#include "batch/Table.h"

#include <string>

// Applies every pair of the strings table to a file's contents as a run does: in table order, each pair
// over what the one before left, messages let through after each pair, until a stop. True when any pair
// replaced something. Throws std::bad_alloc when the new contents do not fit in memory.
bool ApplyPairs(std::string& buffer, const Table& strings, const std::string& path, long long& occurrences,
                long long& replacements, RunState& state, RunServices& services);

// Services for applying pairs where nobody is asked anything: unattended, every question cancelled, no
// window; what a preview uses to see the contents the run would write.
class SilentRunServices : public RunServices {
public:
    bool IsUnattended() const override { return true; }
    int ConfirmReplacement(const std::string&, std::size_t, std::size_t, const std::string&,
                           const std::string&) override;
    int AskContinue(const std::string&, const std::string&, const std::string&, const std::string&,
                    const std::string&) override;
    bool ReviewFileList(bool) override { return false; }
    void ShowStatistics() override {}
    void GoToStep(int) override {}
    void HideWizard() override {}
    void ShowPage(int) override {}
    void ShowInfo(const std::string&) override {}
    void PumpMessages() override {}
    std::unique_ptr<ProgressWindow> OpenProgressWindow(int, const std::string&) override { return nullptr; }
    std::string ApplicationTitle() const override { return {}; }
    void SetApplicationTitle(const std::string&) override {}
};
