/*
 * Tests the preferences store with real processes: two children saving different lists at once,
 * and a child killed at a random moment while saving. Generation makes the number of items follow
 * from their text, so a mixture of two saves can be recognised from the stored values alone. After
 * a kill the file is parsed here without the store's own reader, which keeps the check independent
 * of the code under test.
 */
#include "PreferencesFixture.h"

#include "batch/StoredValues.h"

#include <gmock/gmock.h>

#include <chrono>
#include <csignal>
#include <map>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <thread>

using ::testing::ElementsAre;

namespace {

// Generation 7, for example, gives 1 + 7 % 5 = 3 copies of "/jobs/g7.ini".
std::vector<std::string> Generation(int generation) {
    return std::vector<std::string>(1 + generation % 5, "/jobs/g" + std::to_string(generation) + ".ini");
}

// Runs body in a child process that ends when body returns.
pid_t Spawn(const std::function<void()>& body) {
    // The child leaves through _exit, so it neither returns into the test runner nor flushes
    // output buffers copied from the parent.
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(0);
    }
    return child;
}

int WaitFor(pid_t child) {
    // This is the raw wait status: 0 only for a normal exit with code 0, while a signal or another
    // code gives something else.
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

// The "key=value" lines of the Default group of a store file's text, parsed without the store.
std::map<std::string, std::string> DefaultValues(const std::string& text) {
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    std::string line;
    bool inDefault = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.front() == '[')
            inDefault = line == "[Default]";
        else if (const auto equals = line.find('='); inDefault && equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

} // namespace

TEST_F(PreferencesTest, TwoProgramsSavingAtOnceKeepEachOthersValues) {
    constexpr int Saves = 30;
    auto writer = [](const std::string& list) {
        // The name is captured by value because the parameter is gone by the time the child runs
        // the returned function.
        return [list] {
            for (int generation = 0; generation < Saves; ++generation)
                if (!WriteStoredList(list, Generation(generation)).Ok())
                    ::_exit(1);
        };
    };
    const pid_t first = Spawn(writer("First"));
    const pid_t second = Spawn(writer("Second"));
    EXPECT_EQ(WaitFor(first), 0);
    EXPECT_EQ(WaitFor(second), 0);

    std::vector<std::string> texts;
    ASSERT_TRUE(ReadStoredList("First", texts).Ok());
    // The last generation is 29, so five copies of "/jobs/g29.ini" are expected. Had one program
    // written back an outdated copy of the store, the other list would be behind.
    EXPECT_EQ(texts, Generation(Saves - 1));
    ASSERT_TRUE(ReadStoredList("Second", texts).Ok());
    EXPECT_EQ(texts, Generation(Saves - 1));
}

TEST_F(PreferencesTest, AProgramKilledWhileSavingLeavesOneCompleteSave) {
    // The fixed seed repeats the delays, though not the exact point at which a kill lands.
    std::mt19937 random(20261222);
    int generation = 0;
    for (int round = 0; round < 25; ++round) {
        const int start = generation;
        const pid_t child = Spawn([start] {
            for (int g = start;; ++g)
                WriteStoredList("K", Generation(g));
        });
        // Waits between 0 and 19999 microseconds, so that kills fall at different stages of a
        // save.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        ::kill(child, SIGKILL);
        WaitFor(child);
        generation += 1000;

        const std::map<std::string, std::string> values = DefaultValues(ReadStoreFile());
        const auto count = values.find("Sorvane.K.ItemsCount");
        if (count == values.end())
            continue; // killed before its first save
        const int items = std::stoi(count->second);
        ASSERT_GE(items, 1);
        const std::string first = values.at("Sorvane.K.Item0");
        for (int i = 1; i < items; ++i)
            ASSERT_EQ(values.at("Sorvane.K.Item" + std::to_string(i)), first) << "round " << round;
        // stoi stops at the dot: "/jobs/g1003.ini" gives 1003, which calls for 1 + 1003 % 5 = 4
        // items. A count from one save with texts from another would fail here.
        ASSERT_EQ(Generation(std::stoi(first.substr(std::string("/jobs/g").size()))).size(),
                  static_cast<std::size_t>(items));
    }
    // The store still takes a save after all that, with the stale lock of the killed program.
    ASSERT_TRUE(WriteStoredList("K", {"/after.ini"}).Ok());
    std::vector<std::string> texts;
    ASSERT_TRUE(ReadStoredList("K", texts).Ok());
    EXPECT_THAT(texts, ElementsAre("/after.ini"));
}
