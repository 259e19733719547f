#include <gtest/gtest.h>

#include "net/FtpFileFind.h"

// A path's listing shows the file itself (named as the path's last segment, or as the
// whole path) or what a folder holds; only the first entry is ever read.
TEST(FtpFolderListing, TellsAFolderFromTheFileItself) {
  const auto file = [](const char* name) { return std::optional(FtpListEntry{name, 5, false}); };
  const auto folder = [](const char* name) { return std::optional(FtpListEntry{name, 4096, true}); };
  struct Case {
    const char* path;
    std::optional<FtpListEntry> first;
    bool isFolder;
  };
  const Case cases[] = {
      // the file itself, in the forms servers list it
      {"/pub/a.txt", file("a.txt"), false},
      {"/pub/a.txt", file("pub/a.txt"), false},
      {"/pub/a.txt", file("/pub/a.txt"), false},
      {"/my file.txt", file("my file.txt"), false},
      {"/pub/link", file("link"), false},
      // a bare name like the folder's own cannot be told from a file of that name
      {"/pub", file("pub"), false},
      // what a folder holds: a file named otherwise, in either form, or any folder
      {"/pub", file("a.txt"), true},
      {"/pub", file("pub/a.txt"), true},
      {"/pub", file("/pub/a.txt"), true},
      {"/pub/a.txt", file("b.txt"), true},
      {"/pub", folder("sub"), true},
      {"/pub/sub", folder("sub"), true},
      {"/pub", folder("."), true},
      // a path ending in "/" names a folder, whatever it holds
      {"/pub/", file("a.txt"), true},
      {"/pub/", std::nullopt, true},
      {"/", std::nullopt, true},
      {"/pub/a.txt/", file("a.txt"), true},
      // no entry and no "/": nothing shows a folder
      {"/empty", std::nullopt, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FtpFileFind::ListsAFolder(c.path, c.first), c.isFolder)
        << c.path << " listing " << (c.first ? c.first->name : "nothing");
}
