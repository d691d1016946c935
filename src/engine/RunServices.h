#pragma once

#include "ProgressWindow.h"

#include <cstddef>
#include <memory>
#include <string>

// Everything the engine needs from the windows around it. The shell implements it with windows,
// the tests with a scripted fake. Every text is a byte string in the code page.
class RunServices {
public:
    virtual ~RunServices() = default;

    // True in an unattended command-line run ("-r" with "-s", or "--batch"); constant for the life of the
    // process.
    virtual bool IsUnattended() const = 0;

    // Shows an occurrence in its context with the replacement; gives 6, 10, 7 or 2 (ModalAnswer).
    virtual int ConfirmReplacement(const std::string& context, std::size_t offset, std::size_t length,
                                   const std::string& replaceText, const std::string& fileName) = 0;

    // A four-answer question; the captions go upper left, upper right, lower left, lower right and
    // give 6, 10, 7, 2 in that order. An empty caption hides its button.
    virtual int AskContinue(const std::string& question, const std::string& yesCaption,
                            const std::string& yesToAllCaption, const std::string& noCaption,
                            const std::string& cancelCaption) = 0;

    // Shows the file list for review; true only when the user continues.
    virtual bool ReviewFileList(bool collectionStopped) = 0;
    virtual void ShowStatistics() = 0;

    virtual void GoToStep(int step) = 0;
    virtual void HideWizard() = 0;
    // 0 folders, 1 file types, 2 strings, 3 options.
    virtual void ShowPage(int page) = 0;

    virtual void ShowInfo(const std::string& text) = 0;
    // A message about one file or folder (subject; empty when it is about the whole batch). Windows show
    // it as ShowInfo does, since the text names the subject too; a console starts its line with it.
    virtual void ShowInfoAbout(const std::string& subject, const std::string& text) {
        (void)subject;
        ShowInfo(text);
    }
    // What an unattended run tells whoever started it and no window shows: why it did not run, and each
    // file it left as it is (the note of the file's statistics row). Nobody is told by default.
    virtual void Report(const std::string& subject, const std::string& text) {
        (void)subject;
        (void)text;
    }
    virtual void PumpMessages() = 0;

    // Opens a progress window (ProgressOption bits) with its caption shown.
    virtual std::unique_ptr<ProgressWindow> OpenProgressWindow(int options, const std::string& caption) = 0;

    // The text of the program's task-bar button, which an unattended run uses as its progress display.
    virtual std::string ApplicationTitle() const = 0;
    virtual void SetApplicationTitle(const std::string& title) = 0;
};
