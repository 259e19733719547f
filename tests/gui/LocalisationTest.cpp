/*
 * Tests how localized dialogs take their texts. ApplyLanguage walks a table of control-ID and
 * string-ID rows until a row with control ID 0. It sets the caption and each registered control
 * from the loaded language, and keeps template texts where the language has none. Other tests
 * cover bare language names loaded from the Language folder beside the running executable, and the
 * localisation log category explaining why a file was refused only when that category is switched
 * on. WithLanguage loads a temporary file into the shared table and restores the built-in texts
 * when destroyed.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "TestServers.h"
#include "TestServices.h"
#include "localisation/CLocalizedDialog.h"
#include "localisation/LocalisationLog.h"

namespace {

// Two controls are registered under IDs 10 and 11, each with template text carrying an access key.
class TwoControlDialog : public CLocalizedDialog {
 public:
  TwoControlDialog() : CLocalizedDialog(TestServices::Get().Texts()) {
    setWindowTitle("Template caption");
    label = new QLabel("&Label", this);
    check = new QCheckBox("&Check", this);
    RegisterControl(10, label);
    RegisterControl(11, check);
  }
  QLabel* label;
  QCheckBox* check;
};

// Loads language texts from bytes, as a language file would give them.
class WithLanguage {
 public:
  // Written in binary mode, so "\r\n" and the escaped "\\n" reach the reader exactly as given; the
  // second argument to LoadFromPath is false.
  explicit WithLanguage(const std::string& bytes) : m_folder(MakeTempFolder()) {
    std::ofstream(m_folder + "/test.lng", std::ios::binary) << bytes;
    TestServices::Get().Languages().LoadFromPath(m_folder + "/test.lng", false);
  }
  // Restores the built-in texts so later tests do not see this language.
  ~WithLanguage() {
    TestServices::Get().Languages().LoadLanguageFile("<main>", true);
    std::filesystem::remove_all(m_folder);
  }

 private:
  std::string m_folder;
};

}  // namespace

TEST(ApplyLanguage, SetsOnlyTheTextsTheTableHas) {
  // Control 99 has no registered control, so its string 3 must be ignored; the {0, 0} row ends the
  // table.
  const ControlTextEntry table[] = {{ControlTextEntry::kCaption, 100}, {10, 1}, {11, 2}, {99, 3}, {0, 0}};
  {
    TwoControlDialog dialog;
    // With the built-in texts loaded, neither this table nor a null table changes any template
    // text.
    dialog.ApplyLanguage(table);
    dialog.ApplyLanguage(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Template caption") << "an empty language table changes nothing";
    EXPECT_EQ(dialog.label->text(), "&Label");
  }
  WithLanguage language("100=Caption\r\n1=Line one\\nLine two\r\n3=for no control\r\n");
  TwoControlDialog dialog;
  dialog.ApplyLanguage(table);
  // Applying the same table twice gives the same texts as applying it once.
  dialog.ApplyLanguage(table);
  EXPECT_EQ(dialog.windowTitle(), "Caption");
  // The file's "\\n" escape becomes a real line break.
  EXPECT_EQ(dialog.label->text(), "Line one\nLine two");
  EXPECT_EQ(dialog.check->text(), "&Check") << "no text for string 2: the template's stays";

  // A first row with control ID 0 ends the table before the row for control 10.
  const ControlTextEntry endsFirst[] = {{0, 1}, {10, 1}};
  TwoControlDialog untouched;
  untouched.ApplyLanguage(endsFirst);
  EXPECT_EQ(untouched.label->text(), "&Label");
}

TEST(ApplyLanguage, AnEmptyTextEmptiesTheControl) {
  WithLanguage language("1=\r\n");
  const ControlTextEntry table[] = {{10, 1}, {0, 0}};
  TwoControlDialog dialog;
  dialog.ApplyLanguage(table);
  // An empty text is applied as empty, unlike a missing one, which keeps the template.
  EXPECT_EQ(dialog.label->text(), "");
}

// The caption's ID is also a control ID: a control registered under it gets the text too.
TEST(ApplyLanguage, TheCaptionRowAlsoSetsAControlRegisteredUnderItsId) {
  class CaptionControlDialog : public CLocalizedDialog {
   public:
    CaptionControlDialog() : CLocalizedDialog(TestServices::Get().Texts()) {
      setWindowTitle("Template caption");
      heading = new QLabel("Template heading", this);
      RegisterControl(ControlTextEntry::kCaption, heading);
    }
    QLabel* heading;
  };
  const ControlTextEntry table[] = {{ControlTextEntry::kCaption, 100}, {0, 0}};
  {
    CaptionControlDialog dialog;
    dialog.ApplyLanguage(table);
    EXPECT_EQ(dialog.windowTitle(), "Template caption");
    EXPECT_EQ(dialog.heading->text(), "Template heading");
  }
  WithLanguage language("100=Caption\r\n");
  CaptionControlDialog dialog;
  dialog.ApplyLanguage(table);
  EXPECT_EQ(dialog.windowTitle(), "Caption");
  EXPECT_EQ(dialog.heading->text(), "Caption");
}

// Language files are looked for in "Language" beside the executable that really runs.
TEST(CLocalizedApp, LoadsBareNamesFromTheLanguageFolderBesideTheExecutable) {
  // canonical resolves the /proc/self/exe link, so the folder sits beside the real executable and
  // not beside a link to it.
  const auto folder = std::filesystem::canonical("/proc/self/exe").parent_path() / "Language";
  EXPECT_EQ(TestServices::Get().Texts().LanguageFolder().toStdString(), folder.string());

  std::error_code error;
  // created records whether this test made the folder, so only then is it removed afterwards.
  const bool created = std::filesystem::create_directories(folder, error);
  ASSERT_FALSE(error) << error.message();
  // The process ID in the name keeps concurrent runs from sharing a file.
  const std::string name = "folder-test-" + std::to_string(getpid()) + ".lng";
  std::ofstream(folder / name, std::ios::binary) << "1=from the folder\r\n";
  const bool loaded = TestServices::Get().App().LoadLanguageFile(name, true);
  // Results are captured first, so restoring the built-in texts and removing the file happen
  // before any check.
  const QString text = TestServices::Get().Texts().Text(1, "built-in");
  TestServices::Get().App().LoadLanguageFile("<main>", true);
  std::filesystem::remove(folder / name, error);
  if (created) std::filesystem::remove(folder, error);  // only if empty: another run may use it
  EXPECT_TRUE(loaded);
  EXPECT_EQ(text, "from the folder");
}

namespace {

QStringList g_localisationLines;

// Keeps only messages of category quorvane.localisation and drops all others, including any output
// from the code under test in other categories.
void KeepLocalisationLines(QtMsgType, const QMessageLogContext& context, const QString& message) {
  if (context.category && std::string_view(context.category) == "quorvane.localisation") g_localisationLines << message;
}

}  // namespace

// Nobody sees why a language file was refused, so it is logged, when asked for.
TEST(LocalisationLog, SaysWhyALanguageFileWasNotTakenOnlyWhenSwitchedOn) {
  const std::string folder = MakeTempFolder();
  std::filesystem::create_directory(folder + "/folder.lng");
  // One byte over kMaxFileBytes, so the size limit is exceeded by the smallest step.
  std::ofstream(folder + "/big.lng") << std::string(LanguageFileReader::kMaxFileBytes + 1, ';');
  LanguageTable& table = TestServices::Get().Languages();
  g_localisationLines.clear();
  const QtMessageHandler previous = qInstallMessageHandler(KeepLocalisationLines);

  // Rules set in the environment could switch the category on, so the default-off check runs only
  // without them.
  if (!qEnvironmentVariableIsSet("QT_LOGGING_RULES")) {
    EXPECT_FALSE(lcLocalisation().isInfoEnabled()) << "off by default";
    table.LoadFromPath(folder + "/folder.lng", true);
    EXPECT_TRUE(g_localisationLines.isEmpty()) << g_localisationLines.join("\n").toStdString();
  }

  QLoggingCategory::setFilterRules("quorvane.localisation.info=true");
  struct Case {
    std::string path;
    const char* why;
  };
  const Case cases[] = {
      {folder + "/missing.lng", "cannot be opened - No such file or directory"},
      {folder + "/folder.lng", "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {folder + "/big.lng", "larger than 1 MiB"},
      {"/proc/self/mem", "read error; what came before it is used - Input/output error"},
  };
  for (const auto& c : cases) {
    g_localisationLines.clear();
    table.LoadFromPath(c.path, true);
    // Each refused file must log exactly one line: "language file ", then the path, a space and
    // the reason.
    EXPECT_EQ(g_localisationLines, QStringList{QString::fromStdString("language file " + c.path + " " + c.why)});
  }
  g_localisationLines.clear();
  std::ofstream(folder + "/good.lng") << "1=x\n";
  EXPECT_TRUE(table.LoadFromPath(folder + "/good.lng", true));
  EXPECT_TRUE(g_localisationLines.isEmpty()) << "a file read to its end is no news";

  // Clearing the rules and restoring the saved handler keeps later tests' logging unchanged.
  QLoggingCategory::setFilterRules(QString());
  qInstallMessageHandler(previous);
  table.LoadLanguageFile("<main>", true);
  std::filesystem::remove_all(folder);
}

