#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "TestServers.h"
#include "settings/SettingsFile.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A settings file of the test's own in a fresh folder.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override { m_folder = MakeTempFolder(); }
  void TearDown() override {
    fs::permissions(m_folder, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(m_folder);
  }
  std::string Path() const { return m_folder + "/Marrowby/Quorvane.conf"; }
  void Store(const std::string& bytes) const {
    fs::create_directories(m_folder + "/Marrowby");
    WriteAll(Path(), bytes);
  }
  // What is in the folder besides the settings file: a failed write leaves nothing behind.
  std::vector<std::string> OtherFiles() const {
    std::vector<std::string> names;
    if (!fs::is_directory(m_folder + "/Marrowby")) return names;
    for (const auto& entry : fs::directory_iterator(m_folder + "/Marrowby"))
      if (entry.path().filename() != "Quorvane.conf") names.push_back(entry.path().filename().string());
    return names;
  }

  std::string m_folder;
};

}  // namespace

TEST(SettingsFileNumbers, AreRead32BitWide) {
  struct Case {
    const char* stored;
    std::optional<std::int32_t> value;
  };
  const Case cases[] = {{"5", 5},         {"-1", -1},           {"4294967295", -1}, {"2147483648", INT32_MIN},
                        {" 12 ", 12},     {"4294967296", {}},   {"abc", {}},        {"", {}},
                        {"-2147483649", {}}, {"12abc", {}}};
  for (const auto& c : cases) EXPECT_EQ(SettingsFile::ParseInt32(c.stored), c.value) << c.stored;
}

// Files as people edit them: each oddity has one outcome, so every program reads the same.
TEST_F(SettingsFileTest, HandEditedFilesReadToOneDefinedOutcome) {
  const std::string longName(186, 'a');
  const std::string longGroup(200, 'g');
  struct Case {
    const char* name;
    std::string file;
    std::string language;  // "default" when the value is not read
    std::int32_t singleInstance;  // 7 when the value is not read
  };
  const Case cases[] = {
      {"a colon instead of '=' is no value", "[Settings]\nSingleInstance: 0\n", "default", 7},
      {"a long value runs to its line's end, whatever it holds",
       "[Settings]\nLanguageFile=" + longName + "SingleInstance=0\n", longName + "SingleInstance=0", 7},
      {"blanks around the group's name", "[ Settings ]\nLanguageFile=x.lng\n", "x.lng", 7},
      {"lone CR line ends", "[Settings]\rLanguageFile=x.lng\rSingleInstance=0\r", "x.lng", 0},
      {"CR LF line ends", "[Settings]\r\nLanguageFile=x.lng\r\nSingleInstance=0\r\n", "x.lng", 0},
      {"a byte order mark", "\xEF\xBB\xBF[Settings]\nLanguageFile=x.lng\n", "x.lng", 7},
      {"comments, also right after a value", "; mine\n[Settings]\nLanguageFile=x.lng ; note\nSingleInstance=0;1\n",
       "x.lng", 0},
      {"';' in quotes is text", "[Settings]\nLanguageFile=\"x;y.lng\"\n", "x;y.lng", 7},
      {"'#' starts no comment", "[Settings]\n#SingleInstance=0\nLanguageFile=a#b.lng\n", "a#b.lng", 7},
      {"a key twice: the last one", "[Settings]\nSingleInstance=0\nSingleInstance=1\n", "default", 1},
      {"the group twice: one group", "[Settings]\nSingleInstance=0\n[Other]\nX=1\n[Settings]\nLanguageFile=x.lng\n",
       "x.lng", 0},
      {"an indented line is a line of its own", "[Settings]\nLanguageFile=a.lng\n  SingleInstance=0\n  b.lng\n",
       "a.lng", 0},
      {"a backslash at the line's end carries the value on", "[Settings]\nLanguageFile=a\\\nb.lng\n", "ab.lng", 7},
      {"a quote left open ends with its line", "[Settings]\nLanguageFile=\"a.lng\nSingleInstance=0\n", "a.lng", 0},
      {"a very long value", "[Settings]\nLanguageFile=" + std::string(100000, 'v') + "\nSingleInstance=0\n",
       std::string(100000, 'v'), 0},
      {"NUL bytes are kept", "[Settings]\nLanguageFile=a" + std::string(1, '\0') + "b\nSingleInstance=0\n",
       std::string("a\0b", 3), 0},
      {"bytes that are no UTF-8 are kept", "[Settings]\nLanguageFile=\xFF\xC3.lng\n", "\xFF\xC3.lng", 7},
      {"group names differ in case", "[settings]\nLanguageFile=x.lng\n", "default", 7},
      {"a group line without ']'", "[Settings\nLanguageFile=x.lng\n", "x.lng", 7},
      {"a top-level key with the group in its name is another key", "Settings/SingleInstance=0\n", "default", 7},
      {"the group's own key stands over a top-level one",
       "[Settings]\nSingleInstance=1\n[General]\nSettings/SingleInstance=0\n", "default", 1},
      {"an unquoted comma makes a list: no value", "[Settings]\nLanguageFile=a,b.lng\nSingleInstance=0,1\n",
       "default", 7},
      {"typed values that are no text", "[Settings]\nLanguageFile=@Invalid()\nSingleInstance=@Rect(1 2 3 4)\n",
       "default", 7},
      {"an escaped key", "[Settings]\nSingle%49nstance=0\n", "default", 0},
      {"a quoted number", "[Settings]\nSingleInstance=\" 0 \"\n", "default", 0},
      {"a line without '='", "[Settings]\nLanguageFile\nSingleInstance=0\n", "default", 0},
      {"an empty value", "[Settings]\nLanguageFile=\nSingleInstance=\n", "", 7},
      {"a key too long for a name is left out",
       "[Settings]\n" + std::string(300, 'k') + "=1\nSingleInstance=0\n", "default", 0},
      {"keys under a group too long for a name belong to no group",
       "[Settings]\nLanguageFile=x.lng\n[" + longGroup + "]\nSingleInstance=0\n", "x.lng", 7},
      {"keys under an empty group name belong to no group", "[Settings]\nLanguageFile=x.lng\n[]\nSingleInstance=0\n",
       "x.lng", 7},
  };
  for (const Case& c : cases) {
    Store(c.file);
    SettingsFile file(Path());
    EXPECT_EQ(file.GetProfileString("Settings", "LanguageFile", "default"), c.language) << c.name;
    EXPECT_EQ(file.GetProfileInt("Settings", "SingleInstance", 7), c.singleInstance) << c.name;
  }
}

// Whatever bytes a language file's name has, what is written reads back exactly, and does
// so again after another value is saved over the file.
TEST_F(SettingsFileTest, WrittenNamesReadBackExactly) {
  std::string everyByte;
  for (int byte = 0; byte < 256; ++byte) everyByte += static_cast<char>(byte);
  const std::string names[] = {
      "plain.lng",
      "",
      "one, two.lng",
      "semi;colon",
      "eq=sign",
      " lead",
      "trail ",
      "  ",
      "say \"hi\".lng",
      "back\\slash",
      "ends in a backslash\\",
      "@at",
      "@@",
      "@String(x)",
      "@Invalid()",
      std::string("nul\0x", 5),
      std::string("\0" "1a", 3),
      "\x01" "aF9",
      "tab\tnl\ncr\rbell\a",
      "#hash;[group]=",
      "Русский язык.lng",
      "\xFF\xFE not UTF-8 \xC3",
      "\xED\xA0\x80 an encoded half",
      std::string(255, 'n'),
      std::string(1000, '\\'),
      std::string(300, ',') + std::string(300, '"'),
      everyByte,
  };
  for (const std::string& name : names) {
    {
      SettingsFile writer(Path());
      writer.WriteProfileString("Settings", "LanguageFile", name);
      EXPECT_EQ(writer.GetProfileString("Settings", "LanguageFile", "-"), name) << "before the commit";
      ASSERT_TRUE(writer.Commit());
    }
    EXPECT_EQ(SettingsFile(Path()).GetProfileString("Settings", "LanguageFile", "-"), name);
    {
      SettingsFile writer(Path());
      writer.WriteProfileInt("Settings", "SingleInstance", 0);
      ASSERT_TRUE(writer.Commit());
    }
    SettingsFile reader(Path());
    EXPECT_EQ(reader.GetProfileString("Settings", "LanguageFile", "-"), name) << "kept by a later save";
    EXPECT_EQ(reader.GetProfileInt("Settings", "SingleInstance", 7), 0);
  }
}

TEST_F(SettingsFileTest, AWriteKeepsWhatItDoesNotKnow) {
  Store("; the user's note\n[Other]\nList=a, b\nQuoted=\"x;y\"\n[Settings]\nUnknown=@Rect(1 2 3 4)\n"
        "LanguageFile=old.lng\n[General]\nTop=1\n");
  SettingsFile writer(Path());
  // Written by another program after this one read the file.
  Store(ReadAll(Path()) + "[Later]\nL=1\n");
  writer.WriteProfileString("Settings", "LanguageFile", "new.lng");
  ASSERT_TRUE(writer.Commit());
  EXPECT_EQ(ReadAll(Path()),
            "[General]\nTop=1\n\n[Other]\nList=a, b\nQuoted=\"x;y\"\n\n[Settings]\nUnknown=@Rect(1 2 3 4)\n"
            "LanguageFile=new.lng\n\n[Later]\nL=1\n");
}

TEST_F(SettingsFileTest, AMissingFolderIsMade) {
  SettingsFile writer(Path());
  EXPECT_EQ(writer.GetProfileInt("Settings", "xWindowPos", 7), 7);
  writer.WriteProfileInt("Settings", "xWindowPos", -50);
  ASSERT_TRUE(writer.Commit());
  EXPECT_EQ(ReadAll(Path()), "[Settings]\nxWindowPos=-50\n");
  EXPECT_TRUE(OtherFiles().empty());
}

// Files a reader could wait on for ever or read without end give the defaults, and are
// never written over.
TEST_F(SettingsFileTest, OnlyAbsentOrSmallRegularFilesAreReadOrWritten) {
  const std::string over = "[Settings]\nLanguageFile=big.lng\n";
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    bool read;
  };
  const Case cases[] = {
      {"a FIFO nobody writes to", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, false},
      {"a folder", [](const std::string& path) { fs::create_directory(path); }, false},
      {"a file over the bound",
       [&over](const std::string& path) {
         WriteAll(path, over);
         fs::resize_file(path, SettingsFile::kMaxFileBytes + 1);
       },
       false},
      {"a file at the bound",
       [&over](const std::string& path) {
         WriteAll(path, over);
         fs::resize_file(path, SettingsFile::kMaxFileBytes);
       },
       true},
  };
  for (const Case& c : cases) {
    fs::remove_all(m_folder + "/Marrowby");
    fs::create_directories(m_folder + "/Marrowby");
    c.make(Path());
    const auto type = fs::status(Path()).type();
    SettingsFile file(Path());
    EXPECT_EQ(file.GetProfileString("Settings", "LanguageFile", "default"), c.read ? "big.lng" : "default") << c.name;
    if (c.read) continue;
    file.WriteProfileString("Settings", "LanguageFile", "x.lng");
    EXPECT_FALSE(file.Commit()) << c.name;
    EXPECT_EQ(fs::status(Path()).type(), type) << c.name;
    EXPECT_TRUE(OtherFiles().empty()) << c.name;
  }
}

TEST_F(SettingsFileTest, ASaveThatWouldPassTheBoundIsRefused) {
  Store("[Settings]\nLanguageFile=old.lng\n");
  SettingsFile writer(Path());
  writer.WriteProfileString("Settings", "LanguageFile", std::string(SettingsFile::kMaxFileBytes, 'x'));
  EXPECT_FALSE(writer.Commit());
  EXPECT_EQ(ReadAll(Path()), "[Settings]\nLanguageFile=old.lng\n");
}

// A write that fails half-way (here: the file size limit, which binds root as well) leaves
// the old file whole and no new one beside it.
TEST_F(SettingsFileTest, AFailedWriteLeavesTheOldFile) {
  const std::string old = "[Settings]\nLanguageFile=old.lng\n";
  Store(old);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{200, 200};
    setrlimit(RLIMIT_FSIZE, &limit);
    SettingsFile writer(Path());
    writer.WriteProfileString("Settings", "LanguageFile", std::string(1000, 'n'));
    _exit(writer.Commit() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the failure is reported";
  EXPECT_EQ(ReadAll(Path()), old);
  EXPECT_TRUE(OtherFiles().empty());
}

TEST_F(SettingsFileTest, AFolderThatCannotBeWrittenIsAFailure) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  const std::string old = "[Settings]\nLanguageFile=old.lng\n";
  Store(old);
  fs::permissions(m_folder + "/Marrowby", fs::perms::owner_read | fs::perms::owner_exec);
  SettingsFile writer(Path());
  writer.WriteProfileString("Settings", "LanguageFile", "new.lng");
  EXPECT_FALSE(writer.Commit());
  fs::permissions(m_folder + "/Marrowby", fs::perms::owner_all);
  EXPECT_EQ(ReadAll(Path()), old);
}

TEST_F(SettingsFileTest, AFolderInTheWayIsAFailure) {
  fs::create_directories(m_folder);
  WriteAll(m_folder + "/Marrowby", "a file where the folder should be");
  SettingsFile writer(Path());
  writer.WriteProfileString("Settings", "LanguageFile", "new.lng");
  EXPECT_FALSE(writer.Commit());
  EXPECT_EQ(ReadAll(m_folder + "/Marrowby"), "a file where the folder should be");
}

TEST(SettingsFileLocation, FollowsTheUsersConfigurationFolder) {
  struct Case {
    const char* config;
    const char* home;
    const char* path;
  };
  const Case cases[] = {
      {"/cfg", "/home/u", "/cfg/Marrowby/Quorvane.conf"},
      {nullptr, "/home/u", "/home/u/.config/Marrowby/Quorvane.conf"},
      {"", "/home/u", "/home/u/.config/Marrowby/Quorvane.conf"},
      {"relative", "/home/u", "/home/u/.config/Marrowby/Quorvane.conf"},
  };
  const std::string savedConfig = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
  const bool hadConfig = getenv("XDG_CONFIG_HOME") != nullptr;
  const std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
  for (const Case& c : cases) {
    if (c.config)
      setenv("XDG_CONFIG_HOME", c.config, 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", c.home, 1);
    EXPECT_EQ(SettingsFile::ProgramFilePath(), c.path) << (c.config ? c.config : "(unset)");
  }
  if (hadConfig)
    setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", savedHome.c_str(), 1);
}
