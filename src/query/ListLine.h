#pragma once

#include <string>

#include "query/SizeQueryReport.h"

// One answered address as a line of a list, as quorvane-size prints it and the links window
// copies it, without its line end.
class ListLine {
 public:
  // SIZE<TAB>VERDICT<TAB>ADDRESS: the byte count without blanks (with `human`, in binary
  // units), empty when there is none; the verdict as one line, empty when nothing was asked;
  // the address as given, line breaks as blanks so that the line stays one line.
  static std::string Tsv(const std::string& address, const SizeQueryReport& report, bool human);
  // A text on one line: each line break (CR LF, CR or LF) a blank.
  static std::string OneLine(std::string text);
};
