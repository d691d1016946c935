/*
 * Checks TFileHistory from the menu it fills down to the store it is read from. A history reads
 * the stored list when it is created and fills the menu once it is attached, so a test that starts
 * from a stored list must write that list before calling Attach. From then on AddFile changes both
 * the list and the menu. A click travels from the copied item's handler through the lambda in
 * Attach to FileOfItem, and the path found ends up in Opened.
 */
#include "PreferencesFixture.h"

#include "batch/FileHistory.h"
#include "platform/CodePage.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A File menu that records its items as the real one holds them.
class RecordingMenu : public FileHistoryMenu {
public:
    // The fixed items get no Name, which is how HistoryItems tells them from the history's own.
    // Index 4 is the separator before the exit item, so history items inserted there push those
    // two down.
    RecordingMenu() {
        for (const char* caption : {"新建", "打开", "保存", "另存为", "-", "退出"}) {
            FileHistoryMenuItem item;
            item.Caption = ToCodePage(caption);
            item.Separator = item.Caption == "-";
            Items.push_back(item);
        }
    }

    // A failed ASSERT returns from this method alone: the test is marked failed and the items stay
    // as they were, but the caller carries on.
    void RemoveItems(int position, int count) override {
        ASSERT_LE(position + count, static_cast<int>(Items.size()));
        Items.erase(Items.begin() + position, Items.begin() + position + count);
    }
    void InsertItem(int position, const FileHistoryMenuItem& item) override {
        // A position equal to the size is valid and appends.
        ASSERT_LE(position, static_cast<int>(Items.size()));
        Items.insert(Items.begin() + position, item);
    }

    std::vector<std::string> Captions() const {
        std::vector<std::string> captions;
        // Captions are held in the code page and turned back into UTF-8 here, so that tests can
        // compare them with plain literals.
        for (const auto& item : Items)
            captions.push_back(item.Caption == "-" ? "-" : ToUtf8(item.Caption));
        return captions;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& item : Items)
            names.push_back(item.Name);
        return names;
    }
    // The history's own items, the separator first.
    std::vector<FileHistoryMenuItem> HistoryItems() const {
        // Index 0 is the history's separator, so entry n sits at index n.
        std::vector<FileHistoryMenuItem> items;
        for (const auto& item : Items)
            if (!item.Name.empty())
                items.push_back(item);
        return items;
    }

    std::vector<FileHistoryMenuItem> Items;
};

// The history as the main window sets it up: picture 35, the File menu at position 4, and a click
// handler that opens the item's file (here: records it).
class FileHistoryTest : public PreferencesTest {
protected:
    std::unique_ptr<TFileHistory> Attach() {
        auto history = std::make_unique<TFileHistory>();
        history->ItemImageIndex = 35;
        // The handler needs a pointer that stays good after the unique_ptr moves to the caller. It
        // is valid as long as the returned history lives, so clicks must come before that is
        // destroyed.
        TFileHistory* raw = history.get();
        history->AttachToMenu(
            Menu, 4, [this, raw](const std::string& item) { Opened.push_back(raw->FileOfItem(item)); });
        return history;
    }

    // Clicks the history's entry at position n (1 = most recent) in the menu.
    void Click(int n) {
        // The click runs on a copy, so a handler may change the menu without invalidating the item
        // being clicked.
        const auto items = Menu.HistoryItems();
        ASSERT_LT(n, static_cast<int>(items.size()));
        items[n].Click();
    }

    // A fixture member, so it outlives the history that a test body holds a reference to it from.
    RecordingMenu Menu;
    std::vector<std::string> Opened;
};

} // namespace

TEST_F(FileHistoryTest, WithoutEntriesTheMenuGetsNoSeparatorOfItsOwn) {
    auto history = Attach();
    EXPECT_THAT(Menu.Captions(), ElementsAre("新建", "打开", "保存", "另存为", "-", "退出"));

    history->AddFile("/jobs/a.ini");
    EXPECT_THAT(Menu.Captions(),
                ElementsAre("新建", "打开", "保存", "另存为", "-", "/jobs/a.ini", "-", "退出"));
    // The separator takes number 0, so the entries count from 1.
    EXPECT_THAT(Menu.Names(), ElementsAre("", "", "", "", "HistItem0", "HistItem1", "", ""));
}

TEST_F(FileHistoryTest, EntriesFollowTheSeparatorMostRecentFirst) {
    auto history = Attach();
    history->AddFile("/jobs/one.ini");
    history->AddFile("/jobs/two.ini");
    EXPECT_THAT(Menu.Captions(), ElementsAre("新建", "打开", "保存", "另存为", "-", "/jobs/two.ini",
                                             "/jobs/one.ini", "-", "退出"));
    const auto items = Menu.HistoryItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[0].Separator);
    EXPECT_EQ(items[0].ImageIndex, -1);
    // Names follow the position, not the file: one.ini was HistItem1 until two.ini was added and
    // is HistItem2 now.
    EXPECT_EQ(items[1].Name, "HistItem1");
    EXPECT_EQ(items[2].Name, "HistItem2");
    EXPECT_EQ(items[1].ImageIndex, 35);
    EXPECT_EQ(items[2].ImageIndex, 35);
}

TEST_F(FileHistoryTest, KeepsTheFiveMostRecentFiles) {
    auto history = Attach();
    for (const char* name : {"A", "B", "C", "D", "E", "F"})
        history->AddFile(std::string("/jobs/") + name + ".ini");
    EXPECT_THAT(history->Files(),
                ElementsAre("/jobs/F.ini", "/jobs/E.ini", "/jobs/D.ini", "/jobs/C.ini", "/jobs/B.ini"));
    // Six fixed items, plus one separator and five entries; A.ini has dropped out.
    EXPECT_EQ(Menu.Items.size(), 6u + 6u);
}

TEST_F(FileHistoryTest, AReloadedFileStaysWhereItIs) {
    auto history = Attach();
    history->AddFile("/jobs/A.ini");
    history->AddFile("/jobs/B.ini");
    history->AddFile("/jobs/A.ini");
    // Moving the reloaded file to the front would give A, B instead.
    EXPECT_THAT(history->Files(), ElementsAre("/jobs/B.ini", "/jobs/A.ini"));
    EXPECT_EQ(Menu.HistoryItems().size(), 3u);
}

TEST_F(FileHistoryTest, OnlyTheSameBytesAreTheSameEntry) {
    auto history = Attach();
    // On Linux each of these names another file.
    for (const char* path : {"/defs/a.ini", "/defs/A.INI", "/defs/a.ini ", "/DEFS/a.ini", "/defs/a.ini"})
        history->AddFile(path);
    // Five paths give four entries, because the last repeats the first; that one also keeps its
    // place at the end.
    EXPECT_THAT(history->Files(), ElementsAre("/DEFS/a.ini", "/defs/a.ini ", "/defs/A.INI", "/defs/a.ini"));
    history->AddFile(ToCodePage("/jobs/ａ.ini"));
    history->AddFile(ToCodePage("/jobs/Ａ.ini"));
    EXPECT_EQ(history->Files().size(), 5u);
}

TEST_F(FileHistoryTest, EntriesWithTheSameCaptionEachOpenTheirOwnFile) {
    auto history = Attach();
    // The two paths are 59 and 57 bytes long and differ only in the user's folder, a part that the
    // shortened caption loses.
    const std::string first = "/home/alice/projects/shared-long-folder-name/jobs/batch.ini";
    const std::string second = "/home/bob/projects/shared-long-folder-name/jobs/batch.ini";
    history->AddFile(first);
    history->AddFile(second);
    const auto items = Menu.HistoryItems();
    ASSERT_EQ(items.size(), 3u);
    ASSERT_EQ(items[1].Caption, items[2].Caption);
    EXPECT_LE(items[1].Caption.size(), 40u + 2u);
    EXPECT_TRUE(items[1].Caption.ends_with("/jobs/batch.ini"));

    Click(1);
    Click(2);
    // Equal captions cannot tell the files apart, so this holds only if the lookup goes by item
    // name. Entry 1 is the file added last.
    EXPECT_THAT(Opened, ElementsAre(second, first));
}

TEST_F(FileHistoryTest, APathWithAnAmpersandOpensItsOwnFile) {
    auto history = Attach();
    history->AddFile("/jobs/R&D.ini");
    // A neighbour whose path equals the first one without its ampersand: a lookup that dropped the
    // character would open this file.
    history->AddFile("/jobs/RD.ini");
    EXPECT_EQ(Menu.HistoryItems()[2].Caption, "/jobs/R&D.ini");
    Click(2);
    EXPECT_THAT(Opened, ElementsAre("/jobs/R&D.ini"));
}

TEST_F(FileHistoryTest, IsReadAtCreationAndWrittenAtExit) {
    {
        auto history = Attach();
        EXPECT_THAT(history->Files(), IsEmpty());
        history->AddFile("/jobs/one.ini");
        history->AddFile("/jobs/two.ini");
        // The block ends the first history's life, so the second one below can know the files only
        // from the store.
        ASSERT_TRUE(history->WriteToStore().Ok());
    }
    RecordingMenu nextMenu;
    TFileHistory next;
    EXPECT_TRUE(next.ReadOutcome().Ok());
    EXPECT_THAT(next.Files(), ElementsAre("/jobs/two.ini", "/jobs/one.ini"));
    EXPECT_EQ(nextMenu.Items.size(), 6u); // creation touches no menu
    next.AttachToMenu(nextMenu, 4, {});
    EXPECT_EQ(nextMenu.HistoryItems().size(), 3u);
}

TEST_F(FileHistoryTest, AListLengthenedByHandIsShownWholeAndTrimmedByTheNextLoad) {
    std::vector<std::string> seven;
    for (int i = 0; i < 7; ++i)
        seven.push_back("/jobs/" + std::to_string(i) + ".ini");
    ASSERT_TRUE(WriteStoredList("FileHistoryList", seven).Ok());
    auto history = Attach();
    // The limit of five is not applied on reading: all seven entries show, which with the
    // separator makes eight items.
    EXPECT_EQ(history->Files(), seven);
    EXPECT_EQ(Menu.HistoryItems().size(), 8u);

    history->AddFile("/jobs/new.ini");
    // Adding one file trims the list to five in one go, dropping 4, 5 and 6.
    EXPECT_THAT(history->Files(),
                ElementsAre("/jobs/new.ini", "/jobs/0.ini", "/jobs/1.ini", "/jobs/2.ini", "/jobs/3.ini"));
    EXPECT_EQ(Menu.HistoryItems().size(), 6u);
}

TEST_F(FileHistoryTest, AFailedReadIsKeptForTheWindowToShow) {
    // The count is stored as a byte array instead of text, so the read fails before any item is
    // taken.
    WriteStoreFile("[Default]\nSorvane.FileHistoryList.ItemsCount=@ByteArray(2)\n");
    TFileHistory history;
    EXPECT_EQ(history.ReadOutcome().Error,
              ToCodePage("非法的 'Sorvane.FileHistoryList.ItemsCount' 数据类型"));
    EXPECT_THAT(history.Files(), IsEmpty());
}

TEST_F(FileHistoryTest, AClickOnANameItDidNotMakeFindsNoFile) {
    auto history = Attach();
    history->AddFile("/jobs/a.ini");
    EXPECT_EQ(history->FileOfItem("HistItem1"), "/jobs/a.ini");
    // In turn: the separator, a number past the single entry, no number, a letter for a number,
    // another prefix, and a number too large for a 32-bit int.
    for (const char* name :
         {"HistItem0", "HistItem2", "HistItem", "HistItemx", "Other1", "HistItem99999999999"})
        EXPECT_EQ(history->FileOfItem(name), "") << name;
}
