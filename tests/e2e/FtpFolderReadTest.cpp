// An FTP folder's listing read on a list's shared transfers, against pyftpdlib made to
// misbehave: what counts as the folder's entries.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "TestServers.h"
#include "net/FtpConnection.h"
#include "net/FtpFolderEntries.h"
#include "net/InternetSession.h"
#include "net/SharedTransfers.h"

namespace {

using namespace std::chrono_literals;

class FtpFolderRead : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = MakeTempFolder();
    std::filesystem::create_directories(m_folder + "/root");
    for (const char* name : {"a", "b", "c"}) std::ofstream(m_folder + "/root/" + name) << "123";
  }
  void TearDown() override { std::filesystem::remove_all(m_folder); }

  static InternetOptions Quick() {
    InternetOptions options;
    options.stallTimeout = 5s;
    options.queryDeadline = 20s;
    return options;
  }

  // Reads "/" as a folder walk does: a session of its own on the shared transfers.
  static FtpFolderEntries::Listing ReadRoot(const TestServer& server, SharedTransfers& shared) {
    InternetSession session(Quick(), nullptr, &shared);
    try {
      const auto connection = session.GetFtpConnection("127.0.0.1", "", "", static_cast<std::uint16_t>(server.Port()));
      return FtpFolderEntries(*connection).Read("/");
    } catch (const std::exception&) {
      return {};
    }
  }

  std::string m_folder;
};

}  // namespace

// A name listed twice is one entry of the folder, counted once.
TEST_F(FtpFolderRead, ANameListedTwiceIsOneEntry) {
  const std::string canned = m_folder + "/listing";
  std::ofstream(canned, std::ios::binary) << "-rw-r--r-- 1 u g 10 Jan 01 00:00 twice\r\n"
                                             "-rw-r--r-- 1 u g 20 Jan 01 00:00 once\r\n"
                                             "-rw-r--r-- 1 u g 10 Jan 01 00:00 twice\r\n"
                                             "drwxr-xr-x 2 u g 0 Jan 01 00:00 sub\r\n"
                                             "drwxr-xr-x 2 u g 0 Jan 01 00:00 sub\r\n";
  const auto server = TestServer::Ftp(m_folder + "/root", {"--canned-list", canned});
  SharedTransfers shared(1, 1);
  const auto listing = ReadRoot(*server, shared);
  ASSERT_TRUE(listing.read);
  std::vector<std::string> names;
  for (const auto& entry : listing.entries) names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::string>{"twice", "once", "sub"}));
}

// A listing whose data connection never came is never an empty folder: one that came
// empty once is asked again on the same login, and one the server never served is not read:
// it did not come in time, or (when the server's 226 is seen before the wait ends) the
// server's word is no listing.
TEST_F(FtpFolderRead, AListingNeverServedIsNoEmptyFolder) {
  struct Case {
    const char* mode;
    bool read;
    std::size_t entries;
    std::optional<bool> timedOut;  // unset where it depends on when the 226 is seen
  };
  for (const Case& c : {Case{"first-empty", true, 3, false}, Case{"never-connect", false, 0, true},
                        Case{"never-connect-226", false, 0, std::nullopt}}) {
    const auto server = TestServer::Ftp(m_folder + "/root", {"--list-mode", c.mode});
    SharedTransfers shared(1, 1);
    const auto listing = ReadRoot(*server, shared);
    EXPECT_EQ(listing.read, c.read) << c.mode;
    EXPECT_EQ(listing.entries.size(), c.entries) << c.mode;
    if (c.timedOut) EXPECT_EQ(listing.timedOut, *c.timedOut) << c.mode;
  }
}
