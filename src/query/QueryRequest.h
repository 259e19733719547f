#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "net/InternetOptions.h"

// What a query is asked with: the user's choices and the bounds of its work. A plain value,
// settled where the query starts (the window's UI thread, the terminal's command line) and
// read by the query as it stands, so a query never asks a window for a setting. The window
// and quorvane-size start from the same defaults.
struct QueryRequest {
  // A folder is read 16 folders or files at once, at most 6 connections to one server (as
  // browsers keep them).
  static constexpr unsigned kDefaultParallel = 16;
  static constexpr unsigned kDefaultParallelPerHost = 6;
  static constexpr std::uint64_t kDefaultMaxFiles = 1'000'000;
  // A tenth of the files: ten files to a folder is a small one, and a hundred thousand
  // pages is about what a real tree has at the most (a whole distribution's mirror).
  static constexpr std::uint64_t kDefaultMaxFolders = 100'000;

  InternetOptions connection;
  // https addresses are asked like http ones.
  bool askHttps = false;
  // A size the server did not say is asked once more in another way: a byte range over
  // HTTP, SIZE over FTP.
  bool askSizeOtherWays = false;
  // An address that names a folder is walked and the sizes of the files below it added up,
  // rather than given the folder verdict.
  bool addUpFolders = false;
  // A web page sent where a file was asked for (IsPageForAFile) has its length taken as
  // the size, rather than no size and the page verdict.
  bool pagesAreSizes = false;
  // A 401 or 407 says that a login is needed (where the window says a request error).
  bool tellLoginNeeded = false;
  // Login files the window's query reads as it starts (quorvane-size reads its own from the
  // command line into `connection`): a .netrc, used where it is there, and a cookie file,
  // which must be. One that cannot be read is named instead of asking (LoginFiles).
  std::optional<std::string> netrcFileIfThere;
  std::optional<std::string> cookieFile;
  std::optional<std::string> unreadableFile;
  std::uint64_t maxFiles = kDefaultMaxFiles;
  std::uint64_t maxFolders = kDefaultMaxFolders;
  // Folders or files of one walk asked at once, and connections to one server.
  unsigned parallel = kDefaultParallel;
  unsigned parallelPerHost = kDefaultParallelPerHost;
};
