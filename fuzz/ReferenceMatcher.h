#pragma once

#include <string>
#include <vector>

// A plain, slow statement of how one find and replace pair works on a buffer (in the code page or in
// UTF-8), written for the
// fuzz test apart from the engine's matcher: at each character boundary in turn it tries the find text
// character by character against the buffer, where what stands before the position is the buffer as it
// now stands (earlier replacements included) and the bytes from it on are the input.
struct ReferenceOptions {
    bool CaseSensitive = false;
    bool WhiteSpaceRuns = false;
    bool WholeWords = false;
    bool LineBreaks = false;  // "l"
    bool WordBounds = false;  // "b"
    bool Utf8 = false;        // the buffer and both texts are UTF-8 rather than code-page text
    bool Asking = false;      // each occurrence is put to the user
    bool Unattended = false;  // nothing is asked and every occurrence is replaced
    std::vector<int> Answers; // the user's answers in turn (6, 10, 7, 2); yes once they run out
};

struct ReferenceOutcome {
    std::string Output;
    long long Occurrences = 0;
    long long Replacements = 0;
    long long LengthOfReplaced = 0; // the buffer bytes that the replacements took away
    long long LengthOfPut = 0;      // the bytes that they put in
    std::vector<std::string> Asked; // the occurrences put to the user, as they stood in the buffer
    bool StillAsking = false;
    bool Stopped = false;
};

ReferenceOutcome ReferenceReplace(const std::string& buffer, const std::string& find,
                                  const std::string& replace, const ReferenceOptions& options);
