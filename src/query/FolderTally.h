#pragma once

#include <cstdint>

// What a walk through a folder found, so far or in the end.
struct FolderTally {
  std::uint64_t bytes = 0;        // the sizes learnt, added up
  std::uint64_t files = 0;        // files found, with a size or without
  std::uint64_t folders = 0;      // folders read, the first one included
  std::uint64_t withoutSize = 0;  // files whose size could not be learnt, and folders that could not be read
  bool partial = false;           // the walk stopped at its bound of files
  bool cancelled = false;         // the walk was cancelled before its end

  // Every file was found and its size learnt: the total is the folder's size.
  bool Complete() const { return withoutSize == 0 && !partial && !cancelled; }
};
