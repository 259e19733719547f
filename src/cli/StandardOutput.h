#pragma once

#include <string_view>

// Standard output, where a full disk or a reader that went away must fail the run, as
// in GNU tools, rather than pass as success. Every write is flushed at once, so a reader
// of a pipe gets each line as it is done and a failure is seen at the write that met it,
// while its reason is still known: stdio keeps no reason, and drops what it could not write.
class StandardOutput {
 public:
  // The exit status of a run whose output could not be written.
  static constexpr int kWriteErrorStatus = 4;

  // Writes `text` whole and flushes it; false when it could not be, now or before.
  static bool Write(std::string_view text);
  // Flushes and closes standard output at the end of the run (a file on a network file
  // system may refuse only there). The first error number of the whole run, 0 for none.
  static int Close();
  // The first write's error number, 0 while every write has succeeded.
  static int Error();
};
