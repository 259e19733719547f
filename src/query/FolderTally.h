#pragma once

#include <cstdint>

#include "core/ByteTotal.h"

// Why a folder that was found could not be read.
enum class FolderUnread {
  None,
  TooLarge,    // its page or listing outgrew the bound of what is read of one
  TooSlow,     // its page or listing did not come whole within the time given
  NotAnIndex,  // a web page, but no server's index of a folder: it is not crawled
  Missing,     // the server says there is no such folder
  Failed,      // anything else: the connection broke, the listing never came
};

// What a walk through a folder found, so far or in the end.
struct FolderTally {
  ByteTotal bytes = 0;            // the sizes learnt, added up: exact past 64 bits too
  std::uint64_t files = 0;        // files found, with a size or without
  std::uint64_t folders = 0;      // folders read, the first one included
  std::uint64_t withoutSize = 0;  // files whose size could not be learnt, and folders that could not be read
  bool partial = false;           // the walk stopped at a bound (of files, or of folders)
  std::uint64_t folderBound = 0;  // when that bound was the one of folders: its number
  bool cancelled = false;         // the walk was cancelled before its end
  // The first folder itself could not be read: nothing was added up.
  FolderUnread firstUnread = FolderUnread::None;

  // Every file was found and its size learnt: the total is the folder's size.
  bool Complete() const { return withoutSize == 0 && !partial && !cancelled && firstUnread == FolderUnread::None; }
};
