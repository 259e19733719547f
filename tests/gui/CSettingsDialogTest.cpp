/*
 * Tests the settings dialog against a language folder made for each test. It checks how the
 * language list is built from that folder and which entry is picked for the stored name. It checks
 * what OK writes to memory and to the stored settings, that Cancel writes nothing, and that the
 * dialog's texts come from the loaded table. It also checks how the main window reacts when the
 * dialog is accepted, cancelled or left open. All tests share one TestServices instance, so the
 * fixture resets stored settings and the built-in language before and after each test. Modal
 * dialogs are answered by zero-delay timers queued before the call that opens them.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AnsweredBoxes.h"
#include "TestServers.h"
#include "TestServices.h"
#include "desktop/WarningBox.h"
#include "dialogs/CSettingsDialog.h"
#include "mainwindow/CMainDialog.h"
#include "mainwindow/MainDialogQueryLink.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// A language folder of the test's own, and settings that start from their defaults.
class SettingsDialogTest : public ::testing::Test {
 protected:
  // Stored settings are cleared before LoadSettings, so the in-memory Settings start from
  // defaults, and the built-in language is reloaded so a language loaded by an earlier test does
  // not shape any text.
  void SetUp() override {
    TestServices::ClearStoredSettings();
    m_app->LoadSettings();
    m_app->Languages().LoadLanguageFile("<main>", true);
    m_folder = MakeTempFolder();
    // Built only after the folder exists, so the texts' language folder is the one the test fills
    // with Put.
    m_texts = std::make_unique<LocalizedTexts>(Folder(), "quorvane_gui_tests");
  }
  // Repeats the reset so that values stored by an OK click do not reach the next test; remove_all
  // also deletes every file Put made.
  void TearDown() override {
    TestServices::ClearStoredSettings();
    m_app->LoadSettings();
    m_app->Languages().LoadLanguageFile("<main>", true);
    fs::remove_all(m_folder);
  }
  // The temporary stream closes at the end of the statement, so the file is complete before any
  // dialog lists or reads it; an empty file is enough when only its name must be listed.
  void Put(const std::string& name, const std::string& bytes = "") {
    std::ofstream(m_folder + "/" + name, std::ios::binary) << bytes;
  }
  // fromStdString reads the bytes as UTF-8, which the Cyrillic file name relies on.
  QString Folder() const { return QString::fromStdString(m_folder); }
  // Gives an invalid QVariant for an entry that was never written, which the Cancel check relies
  // on.
  static QVariant Stored(const char* entry) {
    return TestServices::StoredSetting(entry);
  }
  template <typename Widget>
  static Widget* ControlOf(const CSettingsDialog& dialog, std::uint32_t id) {
    // qobject_cast yields null both for an unknown ID and for a control of another widget type.
    // EXPECT is used rather than ASSERT because gtest's ASSERT macros only work in functions
    // returning void.
    auto* widget = qobject_cast<Widget*>(dialog.Control(id));
    EXPECT_NE(widget, nullptr) << "no control " << id;
    return widget;
  }
  // Items are collected in display order, so comparisons also check the sort.
  static QStringList Shown(const CSettingsDialog& dialog) {
    QStringList items;
    auto* list = ControlOf<QComboBox>(dialog, CSettingsDialog::IDC_LANGUAGE_LIST);
    for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
    return items;
  }

  TestServices* m_app = &TestServices::Get();
  std::string m_folder;
  std::unique_ptr<LocalizedTexts> m_texts;  // the built-in texts, and the languages of m_folder
};

}  // namespace

// A directory whose name ends in .lng is listed like a file, and notes.txt is not. Case matching
// is shown by "A.lng", and the others cover a space and a non-Latin name.
TEST_F(SettingsDialogTest, ListsTheBuiltInTextsAndEveryLanguageFileSorted) {
  Put("b.lng");
  Put("A.lng");
  Put("with space.lng");
  Put("Ёлка.lng");
  Put("notes.txt");
  fs::create_directory(m_folder + "/folder.lng");
  const QStringList expected = {"<main> (Russian)", "A.lng", "b.lng", "folder.lng", "with space.lng", "Ёлка.lng"};
  EXPECT_EQ(CSettingsDialog::LanguageEntries(Folder()), expected);
  // A folder that does not exist still gives the built-in entry alone.
  EXPECT_EQ(CSettingsDialog::LanguageEntries(Folder() + "/missing"), QStringList{"<main> (Russian)"});

  // Hundreds of files are all listed.
  for (int i = 0; i < 300; ++i) Put("many" + std::to_string(i) + ".lng");
  // 300 more names: 6 + 300 = 306 entries.
  EXPECT_EQ(CSettingsDialog::LanguageEntries(Folder()).size(), expected.size() + 300);
}

// A folder of more than 4 096 language files: every one is listed and the stored one is
// shown; OK stores the language shown, the stored one when it is listed.
TEST_F(SettingsDialogTest, AHugeLanguageFolderListsEveryFileAndKeepsTheOneInUse) {
  // 5000 is above the 4 096 the test comment names.
  constexpr int kFiles = 5000;
  for (int i = 0; i < kFiles; ++i) Put("l" + std::to_string(i) + ".lng");
  Put("zz_in_use.lng");
  m_app->Settings.LanguageFile = "zz_in_use.lng";
  CSettingsDialog dialog(m_app->Settings, m_app->Profile(), *m_texts);
  auto* list = ControlOf<QComboBox>(dialog, CSettingsDialog::IDC_LANGUAGE_LIST);
  // 5000 numbered files, plus zz_in_use.lng, plus the built-in entry, gives 5002.
  EXPECT_EQ(list->count(), kFiles + 2);
  // The stored name is found although it sorts after all 5000 others.
  EXPECT_EQ(list->currentText(), "zz_in_use.lng");
  // Unchecking one box shows that OK still stores the other values in a huge folder.
  ControlOf<QCheckBox>(dialog, CSettingsDialog::IDC_GROUP_DIGITS)->setChecked(false);
  ControlOf<QPushButton>(dialog, CSettingsDialog::IDOK)->click();
  EXPECT_EQ(m_app->Settings.LanguageFile, "zz_in_use.lng");
  EXPECT_EQ(Stored("LanguageFile").toString().toStdString(), "zz_in_use.lng");
  EXPECT_EQ(Stored("GroupDigits").toString(), "0") << "the rest is stored all the same";
}

// A stored language the list has no file for (the file is gone, or the name only begins
// one): OK, with the list untouched, stores exactly the entry the list shows, so the next
// start loads a file that is there and says nothing of a missing one.
TEST_F(SettingsDialogTest, OkStoresTheLanguageTheListShowsWhenTheStoredFileIsGone) {
  // files go into the case's folder, stored is the LanguageFile before the dialog opens, shown is
  // the entry the list must select, and kept is what OK must store.
  struct Case {
    std::vector<std::string> files;
    const char* stored;
    const char* shown;
    const char* kept;
  } const cases[] = {
      {{}, "gone.lng", "<main> (Russian)", "<main>"},
      {{"0first.lng", "en.lng"}, "gone.lng", "0first.lng", "0first.lng"},
      {{"en.lng"}, "EN", "en.lng", "en.lng"},
  };
  // Each case gets its own subfolder, so files from earlier cases are not listed.
  int folder = 0;
  for (const Case& c : cases) {
    const std::string languages = m_folder + "/case" + std::to_string(folder++);
    fs::create_directory(languages);
    // Each file gets one text line, so loading it later has something to read.
    for (const std::string& name : c.files) std::ofstream(languages + "/" + name) << "101=OK\n";
    LocalizedTexts texts(QString::fromStdString(languages), "quorvane_gui_tests");
    m_app->Settings.LanguageFile = c.stored;
    CSettingsDialog dialog(m_app->Settings, m_app->Profile(), texts);
    EXPECT_EQ(ControlOf<QComboBox>(dialog, CSettingsDialog::IDC_LANGUAGE_LIST)->currentText(), c.shown) << c.stored;
    ControlOf<QPushButton>(dialog, CSettingsDialog::IDOK)->click();
    EXPECT_EQ(m_app->Settings.LanguageFile, c.kept) << c.stored;
    const std::string stored = Stored("LanguageFile").toString().toStdString();
    EXPECT_EQ(stored, c.kept) << c.stored;

    // Loading the stored name must leave boxes.texts empty; joining the texts makes any shown
    // message appear in the failure output.
    AnsweredBoxes boxes;
    texts.LoadLanguageFile(stored, false);
    EXPECT_EQ(boxes.texts.join('|').toStdString(), "") << c.stored << ": the next start finds its language";
  }
}

// Matching is by the stored name's beginning, ignoring case. "B.LNG" gives 2, and "bb" gives 3
// because "b.lng" does not begin with "bb". "<main>" gives 0 because "<main> (Russian)" begins
// with it. "gone.lng" matches nothing and falls back to 0.
TEST_F(SettingsDialogTest, SelectsTheStoredLanguageByItsBeginning) {
  const QStringList entries = {"<main> (Russian)", "A.lng", "b.lng", "bb.lng"};
  struct Case {
    const char* stored;
    int selected;
  } const cases[] = {{"b.lng", 2}, {"B.LNG", 2}, {"<main>", 0}, {"bb", 3}, {"gone.lng", 0}, {"a", 1}};
  for (const Case& c : cases) EXPECT_EQ(CSettingsDialog::SelectedEntry(entries, c.stored), c.selected) << c.stored;
}

TEST_F(SettingsDialogTest, OkStoresEveryValueAndCancelNothing) {
  Put("en.lng");
  m_app->Settings.LanguageFile = "en.lng";
  m_app->Settings.xWindowPos = 12;
  m_app->Settings.yWindowPos = 34;
  m_app->Settings.TopmostWindow = false;
  {
    // The block scope destroys this dialog before the checks, so they see only what Cancel left
    // behind.
    CSettingsDialog dialog(m_app->Settings, m_app->Profile(), *m_texts);
    EXPECT_EQ(Shown(dialog), (QStringList{"<main> (Russian)", "en.lng"}));
    EXPECT_EQ(ControlOf<QComboBox>(dialog, CSettingsDialog::IDC_LANGUAGE_LIST)->currentText(), "en.lng");
    ControlOf<QCheckBox>(dialog, CSettingsDialog::IDC_GROUP_DIGITS)->setChecked(false);
    ControlOf<QComboBox>(dialog, CSettingsDialog::IDC_LANGUAGE_LIST)->setCurrentIndex(0);
    ControlOf<QPushButton>(dialog, CSettingsDialog::IDCANCEL)->click();
  }
  EXPECT_TRUE(m_app->Settings.GroupDigits) << "Cancel changes nothing in memory";
  EXPECT_EQ(m_app->Settings.LanguageFile, "en.lng");
  EXPECT_FALSE(Stored("GroupDigits").isValid()) << "nor on disk";

  CSettingsDialog dialog(m_app->Settings, m_app->Profile(), *m_texts);
  ControlOf<QCheckBox>(dialog, CSettingsDialog::IDC_GROUP_DIGITS)->setChecked(false);
  ControlOf<QCheckBox>(dialog, CSettingsDialog::IDC_SAVE_WINDOW_POS)->setChecked(false);
  // The three boxes below start unchecked from the defaults and are switched on, so OK has to
  // store a change for each of them.
  EXPECT_FALSE(ControlOf<QCheckBox>(dialog, CSettingsDialog::IDC_ASK_HTTPS)->isChecked());
  ControlOf<QCheckBox>(dialog, CSettingsDialog::IDC_ASK_HTTPS)->setChecked(true);
  EXPECT_FALSE(ControlOf<QCheckBox>(dialog, CSettingsDialog::IDC_ASK_SIZE_OTHER_WAYS)->isChecked());
  ControlOf<QCheckBox>(dialog, CSettingsDialog::IDC_ASK_SIZE_OTHER_WAYS)->setChecked(true);
  EXPECT_FALSE(ControlOf<QCheckBox>(dialog, CSettingsDialog::IDC_ADD_UP_FOLDERS)->isChecked());
  ControlOf<QCheckBox>(dialog, CSettingsDialog::IDC_ADD_UP_FOLDERS)->setChecked(true);
  EXPECT_EQ(ControlOf<QLineEdit>(dialog, CSettingsDialog::IDC_COOKIE_FILE)->text(), "");
  // A pasted path's blanks and line break are no part of it.
  ControlOf<QLineEdit>(dialog, CSettingsDialog::IDC_COOKIE_FILE)->setText("  /home/u/cookies.txt\n ");
  ControlOf<QComboBox>(dialog, CSettingsDialog::IDC_LANGUAGE_LIST)->setCurrentIndex(0);
  ControlOf<QPushButton>(dialog, CSettingsDialog::IDOK)->click();
  EXPECT_FALSE(m_app->Settings.GroupDigits);
  EXPECT_TRUE(m_app->Settings.AskHttps);
  EXPECT_TRUE(m_app->Settings.AskSizeOtherWays);
  EXPECT_TRUE(m_app->Settings.AddUpFolders);
  EXPECT_EQ(m_app->Settings.LanguageFile, "<main>") << "the built-in entry is stored as <main>";
  // Booleans are stored as 0 and 1. xWindowPos and yWindowPos keep 12 and 34 even though
  // SaveWindowPos is unchecked. WatchClipboard, AutoAskSize and SingleInstance are untouched
  // defaults.
  const std::pair<const char*, QVariant> stored[] = {
      {"TopmostWindow", 0}, {"WatchClipboard", 1}, {"AutoAskSize", 1}, {"GroupDigits", 0},     {"SingleInstance", 1},
      {"SaveWindowPos", 0}, {"xWindowPos", 12},    {"yWindowPos", 34}, {"LanguageFile", "<main>"},
      {"AskHttps", 1},      {"AskSizeOtherWays", 1}, {"AddUpFolders", 1}, {"CookieFile", "/home/u/cookies.txt"}};
  // Values are compared as text, so an int 0 and a stored "0" count as equal.
  for (const auto& [entry, value] : stored) EXPECT_EQ(Stored(entry).toString(), value.toString()) << entry;
}

TEST_F(SettingsDialogTest, TakesItsTextsFromTheTableAndGrowsTwoBoxes) {
  Put("en.lng", "100=Settings\n101=OK\n102=Cancel\n105=&Group digits\n108=&Language file:\n");
  // The file's table is loaded into the test's own texts before the dialog is built.
  ASSERT_TRUE(m_texts->Table().LoadFromPath(m_folder + "/en.lng", true));
  CSettingsDialog dialog(m_app->Settings, m_app->Profile(), *m_texts);
  EXPECT_EQ(dialog.windowTitle(), "Settings");
  EXPECT_EQ(ControlOf<QCheckBox>(dialog, CSettingsDialog::IDC_GROUP_DIGITS)->text(), "&Group digits");
  // The table has no entry for this control, so its built-in text stays.
  EXPECT_EQ(ControlOf<QCheckBox>(dialog, CSettingsDialog::IDC_WATCH_CLIPBOARD)->text(),
            "&Наблюдать за буфером обмена") << "a text the table lacks stays as designed";
  EXPECT_EQ(Shown(dialog).front(), "<main> (Russian)") << "whatever language is loaded";
  // The box with the table's text and SINGLE_INSTANCE come out 2 pixels taller than
  // WATCH_CLIPBOARD, and AUTO_ASK_SIZE stays the same height.
  const int plain = ControlOf<QCheckBox>(dialog, CSettingsDialog::IDC_WATCH_CLIPBOARD)->height();
  for (auto id : {CSettingsDialog::IDC_GROUP_DIGITS, CSettingsDialog::IDC_SINGLE_INSTANCE})
    EXPECT_EQ(ControlOf<QCheckBox>(dialog, id)->height(), plain + 2) << id;
  EXPECT_EQ(ControlOf<QCheckBox>(dialog, CSettingsDialog::IDC_AUTO_ASK_SIZE)->height(), plain);
}

// The window's settings button: an accepted dialog loads the language again and sets the
// window's texts anew; a cancelled one changes nothing, not even the status line.
TEST_F(SettingsDialogTest, TheWindowTakesTheAcceptedSettingsAtOnce) {
  CMainDialog window(m_app->Settings, m_app->Profile(), m_app->Texts(), m_app->Queries());
  window.show();
  auto* status = qobject_cast<QLineEdit*>(window.Control(CMainDialog::IDC_STATUS));
  auto* urlLabel = qobject_cast<QLabel*>(window.Control(CMainDialog::IDC_URL_LABEL));
  // OnSettings blocks in the dialog's modal loop, so the button click is queued beforehand. The
  // timer then fires inside that loop and finds the dialog as the active modal widget.
  auto answer = [](bool accept) {
    QTimer::singleShot(0, [accept] {
      auto* dialog = qobject_cast<CSettingsDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      qobject_cast<QPushButton*>(dialog->Control(accept ? CSettingsDialog::IDOK : CSettingsDialog::IDCANCEL))->click();
    });
  };
  status->setText("earlier");
  answer(false);
  window.OnSettings();
  EXPECT_EQ(status->text(), "earlier");
  // A cancelled dialog leaves the label's access key untouched.
  EXPECT_EQ(urlLabel->text(), "&URL:");

  // Accepted with the built-in language: the texts lose their access keys, the status clears.
  m_app->Settings.LanguageFile = "<main>";
  answer(true);
  window.OnSettings();
  EXPECT_EQ(status->text(), "");
  EXPECT_EQ(urlLabel->text(), "URL:");
  EXPECT_EQ(qobject_cast<QCheckBox*>(window.Control(CMainDialog::IDC_TOPMOST))->text(), "Поверх всех окон");
  // The window is closed and its queries are awaited, so no query outlives the window.
  window.reject();
  EXPECT_TRUE(window.QueryLink()->WaitUntilIdle(3s));
}

// While the settings dialog is open the window is not the active one: an address copied
// meanwhile reaches it, as one handed over by a second copy does.
TEST_F(SettingsDialogTest, TheWindowTakesAddressesWhileTheDialogIsOpen) {
  m_app->Settings.AutoAskSize = false;
  CMainDialog window(m_app->Settings, m_app->Profile(), m_app->Texts(), m_app->Queries());
  window.show();
  // The window is made active first, and the timer then hands activation to the dialog, so the
  // window is not the active one when the clipboard changes.
  QApplication::setActiveWindow(&window);
  QString whileOpen;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<CSettingsDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    QApplication::setActiveWindow(dialog);
    QGuiApplication::clipboard()->setText("ftp://example.com/copied");
    QTest::qWait(200);  // a copy is read once the clipboard has settled
    // Read while the dialog is still open, after the 200 ms wait.
    whileOpen = window.Address();
    window.OnExchangeNotify(QByteArray("WWW.handed-over"));  // asked at once, but no address: no network
    qobject_cast<QPushButton*>(dialog->Control(CSettingsDialog::IDCANCEL))->click();
  });
  window.OnSettings();
  EXPECT_EQ(whileOpen, "ftp://example.com/copied");
  // The handed-over text replaces the copied address.
  EXPECT_EQ(window.Address(), "WWW.handed-over");
  window.reject();
  EXPECT_TRUE(window.QueryLink()->WaitUntilIdle(3s));
}
