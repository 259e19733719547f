// The program's settings files were written by QSettings in earlier versions; here QSettings
// is the independent writer and reader those files are checked against.
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

#include <filesystem>
#include <fstream>

#include "texts/ProductVersion.h"
#include "settings/SettingsFile.h"

namespace {

// A settings file of its own for each case, where QSettings puts it for the program's
// organisation (the tests' configuration folder), so that no cached reading carries over.
class CaseFile {
 public:
  // A static counter gives each instance a new application name, so each case gets a different
  // file that QSettings has never cached.
  CaseFile() : m_application(QString("SettingsReaders%1").arg(++s_cases)) {}
  ~CaseFile() { std::filesystem::remove(Path()); }
  // A new QSettings is made on each call, so each reader reads the file as it is now.
  std::unique_ptr<QSettings> Qt() const { return std::make_unique<QSettings>(kProductOrganisation, m_application); }
  // encodeName turns Qt's file name into the local byte encoding used by std::filesystem and the
  // reader.
  std::string Path() const { return QFile::encodeName(Qt()->fileName()).toStdString(); }

 private:
  static inline int s_cases = 0;
  QString m_application;
};

// What the earlier window made of a stored value: QSettings' value as text, or the default.
std::string QtString(QSettings& settings, const char* entry, const std::string& defaultValue) {
  // Entries are read under the Settings group, the same group the program's reader is asked for.
  const QVariant value = settings.value(QString("Settings/") + entry);
  // A missing value, or one QSettings cannot turn into text, falls back to the default, as the
  // reader does.
  if (!value.isValid() || !value.canConvert<QString>()) return defaultValue;
  return value.toString().toStdString();
}

// QSettings' text goes through the same ParseInt32 as the program does, so both sides agree on
// what counts as a number; anything it rejects gives the default.
std::int32_t QtInt(QSettings& settings, const char* entry, std::int32_t defaultValue) {
  const QVariant value = settings.value(QString("Settings/") + entry);
  if (!value.isValid()) return defaultValue;
  return SettingsFile::ParseInt32(value.toString().toStdString()).value_or(defaultValue);
}

// Names with separators, quotes, backslashes, outer blanks, leading '@', control bytes, non-Latin
// script and long runs. The NUL literal is split so "1" is not read as part of an octal escape,
// and its explicit length keeps the bytes after the NUL.
const std::string kHardNames[] = {
    "QVN_eng.lng",
    "<main>",
    "",
    "one, two.lng",
    "semi;colon.lng",
    "eq=sign.lng",
    "say \"hi\" \\ there.lng",
    " padded.lng ",
    "  ",
    "@Variant(x)",
    "@@",
    "@String(a,b)",
    std::string("nul\0" "1a.lng", 9),
    "\x01" "a\x1b" "F.lng",
    "tab\tline\nreturn\r.lng",
    "#hash [group].lng",
    "Русский язык.lng",
    "日本語 😀.lng",
    std::string(255, 'n'),
    std::string(200, '\\') + std::string(100, ','),
};

}  // namespace

// Files QSettings wrote read to the values QSettings reads from them, text and numbers.
TEST(SettingsReaders, FilesQSettingsWroteReadToItsValues) {
  struct Number {
    const char* entry;
    QVariant stored;
  };
  // The values are negative, above 32 bits, non-numeric, padded, the lowest 32-bit value and
  // empty; the program's reader must give the same result as QtInt, using default 7.
  const Number numbers[] = {{"xWindowPos", -50},
                            {"yWindowPos", QString("4294967295")},
                            {"TopmostWindow", QString("99999999999")},
                            {"GroupDigits", QString("x")},
                            {"WatchClipboard", 0},
                            {"AutoAskSize", QString(" 7 ")},
                            {"SaveWindowPos", QString("-2147483648")},
                            {"AskHttps", QString("")}};
  for (const std::string& name : kHardNames) {
    const CaseFile file;
    {
      auto writer = file.Qt();
      // An explicit size keeps an embedded NUL inside the QString.
      writer->setValue("Settings/LanguageFile", QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
      for (const Number& number : numbers) writer->setValue(QString("Settings/") + number.entry, number.stored);
      // The same key in another group must not be read as the Settings value.
      writer->setValue("Other/LanguageFile", "elsewhere.lng");
      writer->sync();
      ASSERT_EQ(writer->status(), QSettings::NoError);
    }
    auto qt = file.Qt();
    SettingsFile reader(file.Path());
    // ASSERT, because if QSettings cannot keep the name itself, comparing the reader with it
    // proves nothing.
    ASSERT_EQ(QtString(*qt, "LanguageFile", "default"), name) << "QSettings keeps it";
    EXPECT_EQ(reader.GetProfileString("Settings", "LanguageFile", "default"), name);
    for (const Number& number : numbers)
      EXPECT_EQ(reader.GetProfileInt("Settings", number.entry, 7), QtInt(*qt, number.entry, 7)) << number.entry;
    EXPECT_EQ(reader.GetProfileString("Settings", "Absent", "default"), "default");
  }
}

// A new file read by an earlier copy: the same names, spelled as QSettings spells them.
TEST(SettingsReaders, QSettingsReadsWhatTheProgramWrites) {
  // The reverse direction: the program writes and QSettings must read back the same name and
  // number.
  for (const std::string& name : kHardNames) {
    const CaseFile file;
    SettingsFile writer(file.Path());
    writer.WriteProfileString("Settings", "LanguageFile", name);
    writer.WriteProfileInt("Settings", "xWindowPos", -1);
    ASSERT_TRUE(writer.Commit());
    auto qt = file.Qt();
    EXPECT_EQ(QtString(*qt, "LanguageFile", "default"), name);
    EXPECT_EQ(qt->value("Settings/xWindowPos").toString(), "-1");
  }
}

// Hand-edited files whose oddities the program reads as QSettings does.
TEST(SettingsReaders, HandEditedFilesReadAsQSettingsReadsThem) {
  // Files cover a ':' separator, a value running past its line, spaced group names, CR-only and
  // CRLF lines, a BOM, comments, quotes, duplicate keys and groups, continuations, escapes, '@'
  // forms, lowercase groups, slashed and percent-encoded keys, and empty values.
  const std::string files[] = {
      "[Settings]\nSingleInstance: 0\nLanguageFile=a.lng\n",
      "[Settings]\nLanguageFile=" + std::string(186, 'a') + "SingleInstance=0\n",
      "[ Settings ]\nLanguageFile=x.lng\nSingleInstance=0\n",
      "[Settings]\rLanguageFile=x.lng\rSingleInstance=0\r",
      "\xEF\xBB\xBF[Settings]\r\nLanguageFile=x.lng\r\nSingleInstance=0\r\n",
      "; note\n[Settings]\nLanguageFile=x.lng ; note\nSingleInstance=0;1\n",
      "[Settings]\n#SingleInstance=0\nLanguageFile=\"x;y\" z.lng\n",
      "[Settings]\nSingleInstance=0\nSingleInstance=1\nLanguageFile=a.lng\nLanguageFile=b.lng\n",
      "[Settings]\nSingleInstance=0\n[Other]\nX=1\n[Settings]\nLanguageFile=x.lng\n",
      "[Settings]\nLanguageFile=a.lng\n  SingleInstance = 0\n  b.lng\n",
      "[Settings]\nLanguageFile=a \\\n  b.lng\nSingleInstance=0\n",
      "[Settings]\nLanguageFile=\\x41\\102\\x\\q\\xd83d\\xde00.lng\n",
      "[Settings]\nLanguageFile=\"a\"  b \" c\"\n",
      "[Settings]\nLanguageFile=@Invalid()\nSingleInstance=@@1\n",
      "[Settings]\nLanguageFile=@String(x)\nSingleInstance=@ByteArray(0)\n",
      "[settings]\nLanguageFile=x.lng\n",
      "Settings/SingleInstance=0\n[Settings]\nLanguageFile=x.lng\n",
      "[Settings]\nSingle%49nstance=0\nLanguageFil%65=%41.lng\n",
      "[Settings]\nLanguageFile=\nSingleInstance=\n",
  };
  for (const std::string& bytes : files) {
    const CaseFile file;
    // QSettings has written nothing yet, so the folder may not exist before the raw bytes are
    // written.
    std::filesystem::create_directories(std::filesystem::path(file.Path()).parent_path());
    std::ofstream(file.Path(), std::ios::binary) << bytes;
    auto qt = file.Qt();
    SettingsFile reader(file.Path());
    EXPECT_EQ(reader.GetProfileString("Settings", "LanguageFile", "default"), QtString(*qt, "LanguageFile", "default"))
        << bytes;
    EXPECT_EQ(reader.GetProfileInt("Settings", "SingleInstance", 7), QtInt(*qt, "SingleInstance", 7)) << bytes;
  }
}
