// ReplaceInBuffer against the reference matcher: the same occurrences, the same questions, the same
// output, of the length the replacements make, and the same state of the run afterwards.

#include "FuzzInput.h"
#include "ReferenceMatcher.h"
#include "batch/CellText.h"
#include "engine/ReplaceInBuffer.h"
#include "platform/CodePage.h"
#include "engine/RunState.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// One question as the engine put it, copied so that it can be checked after the run. Offset and
// Length are bytes and mark the occurrence within Context.
struct Confirmation {
    std::string Context;
    std::size_t Offset;
    std::size_t Length;
    std::string Replacement;
};

// Answers the confirmations from a list (yes when it runs out) and keeps what they showed.
class ScriptedServices : public RunServices {
public:
    bool Unattended = false;
    std::vector<int> Answers;
    std::vector<Confirmation> Shown;

    bool IsUnattended() const override { return Unattended; }
    int ConfirmReplacement(const std::string& context, std::size_t offset, std::size_t length,
                           const std::string& replaceText, const std::string&) override {
        // Recorded before the answer is chosen, so the size of Shown is already the number of this
        // question. With Answers {7, 10} the first call returns Answers[0], which is 7, and the
        // third finds 3 > 2 and returns 6.
        Shown.push_back({context, offset, length, replaceText});
        return Shown.size() <= Answers.size() ? Answers[Shown.size() - 1] : 6;
    }
    int AskContinue(const std::string&, const std::string&, const std::string&, const std::string&,
                    const std::string&) override {
        return 2;
    }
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

// The occurrence as the confirmation shows it: control bytes other than tab and line ends as ".".
std::string AsShown(std::string text) {
    for (char& c : text) {
        // Where char is signed, a byte such as 0xC4 would be negative, count as less than 32 and
        // turn into ".".
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 && byte != 9 && byte != 10 && byte != 13)
            c = '.';
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The order and sizes of the reads below are the format of the corpus: changing them gives the
    // stored inputs another meaning.
    FuzzInput input(data, size);
    const std::uint8_t flags = input.Byte();
    ReferenceOptions options;
    // Independent bits: 40 is 32 + 8, so it sets Utf8 and Asking but not Unattended. The remaining
    // bits of the byte are ignored.
    options.Asking = flags & 8;
    options.Unattended = flags & 16;
    options.Utf8 = flags & 32;
    // The engine gets these letters as they are, while the reference gets the flags read from them
    // here, so both readings must agree.
    const std::string letters = input.Text(4);
    options.CaseSensitive = letters.find('c') != std::string::npos;
    options.WhiteSpaceRuns = letters.find('n') != std::string::npos;
    options.WholeWords = letters.find('w') != std::string::npos;
    options.LineBreaks = letters.find('l') != std::string::npos;
    options.WordBounds = letters.find('b') != std::string::npos;
    // The count byte is read once, in the initialiser, and gives 0 to 7 answers: 19 % 8 is 3.
    for (std::uint8_t count = input.Byte() % 8, i = 0; i < count; ++i) {
        static const int kAnswers[] = {6, 7, 10, 2};
        options.Answers.push_back(kAnswers[input.Byte() % 4]);
    }
    const std::string find = input.Text(12);
    const std::string replace = input.Text(12);
    // Kept unchanged, since the engine rewrites its own copy in place and the length check needs
    // the size before the run.
    const std::string original = input.Rest();

    const ReferenceOutcome expected = ReferenceReplace(original, find, replace, options);

    ScriptedServices services;
    // Both sides must start from the same answers and modes, or a difference would come from the
    // set-up and not from the matching.
    services.Unattended = options.Unattended;
    services.Answers = options.Answers;
    RunState state;
    state.Reset(options.Asking);
    std::string buffer = original;
    long long occurrences = 0;
    long long replacements = 0;
    // In the code page the pair is built from cell forms, so the texts are encoded first: a
    // literal "{LF}" becomes "{{}LF}", which decodes to the same four characters and not to a line
    // feed.
    const PreparedPair pair = options.Utf8
                                  ? PreparedPair::FromTexts(find, replace, letters, TextEncoding::Utf8)
                                  : PreparedPair(EncodeCellText(find), EncodeCellText(replace), letters,
                                                 TextEncoding::CodePage);
    const bool replaced = ReplaceInBuffer(buffer, pair, "/fuzz", occurrences, replacements, state, services);

    FUZZ_CHECK(occurrences == expected.Occurrences, "another number of occurrences");
    FUZZ_CHECK(replacements == expected.Replacements, "another number of replacements");
    // This follows the count and not the content: replacing "a" with "a" leaves the buffer equal
    // but must still give true.
    FUZZ_CHECK(replaced == (expected.Replacements > 0), "the result does not say whether something was replaced");
    // For example, 10 bytes in which "abc" is twice replaced by "x" must end as 10 + 2 - 6 = 6.
    FUZZ_CHECK(buffer.size() == original.size() + static_cast<std::size_t>(expected.LengthOfPut) -
                                    static_cast<std::size_t>(expected.LengthOfReplaced),
               "the output does not have the length the replacements make");
    FUZZ_CHECK(buffer == expected.Output, "another output");
    FUZZ_CHECK(state.StopRequested == expected.Stopped, "another stop");
    FUZZ_CHECK(state.AskEachReplace == expected.StillAsking, "another state of asking");

    // Comes before the loop, which uses an index into Shown for expected.Asked as well.
    FUZZ_CHECK(services.Shown.size() == expected.Asked.size(), "another number of confirmations");
    for (std::size_t i = 0; i < services.Shown.size(); ++i) {
        const Confirmation& shown = services.Shown[i];
        // A UTF-8 context is shown in the code page.
        const std::string asked =
            options.Utf8 ? ToCodePage(AsShown(expected.Asked[i])) : AsShown(expected.Asked[i]);
        // Must precede substr, which throws when the offset lies past the end and silently
        // shortens a length that runs over it.
        FUZZ_CHECK(shown.Offset + shown.Length <= shown.Context.size(), "a confirmation outside its context");
        FUZZ_CHECK(shown.Context.substr(shown.Offset, shown.Length) == asked, "a confirmation shows another occurrence");
        // Conversion to the code page can change byte lengths, so the checks in buffer bytes below
        // hold only for code-page text.
        if (options.Utf8)
            continue;
        FUZZ_CHECK(shown.Length == expected.Asked[i].size(), "a confirmation of another length");
        FUZZ_CHECK(shown.Offset <= 512, "a confirmation shows more than 512 bytes before the occurrence");
        // The context ends at most 512 bytes after the occurrence's start, or with the occurrence.
        FUZZ_CHECK(shown.Context.size() - shown.Offset - shown.Length <= (shown.Length >= 513 ? 0 : 513 - shown.Length),
                   "a confirmation shows more than 512 bytes from the occurrence's start");
        FUZZ_CHECK(shown.Replacement == replace, "a confirmation shows another replacement");
    }
    return 0;
}
