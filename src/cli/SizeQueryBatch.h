#pragma once

#include <string>

#include "cli/AddressLines.h"
#include "cli/ListTotal.h"
#include "query/ListQueries.h"
#include "query/QueryRequest.h"

class LanguageTable;
class ProgressLine;

// Asks a list of addresses side by side (ListQueries) and prints a line for each on standard
// output, in the order they were given, as soon as it and all before it are answered.
// A line that standard output refuses ends the list there: nothing more is asked or
// written, and the transfers under way are cancelled.
class SizeQueryBatch {
 public:
  struct Format {
    bool json = false;
    bool human = false;  // sizes in binary units
    bool total = false;  // a last line with the sum
    bool tellNotAsked = true;  // a line on standard error for each address not asked
  };

  SizeQueryBatch(unsigned parallel, unsigned perHost, Format format, const LanguageTable& texts,
                 const QueryRequest& request, ProgressLine& progress);

  // Gives the next address; waits while too many given ones are not yet printed.
  // False once the output is lost: the list has ended, give no more.
  bool Add(AddressLines::Line line) { return m_queries.Add(std::move(line.address), line.overlong); }
  // Waits until every given address is printed, then prints the total if asked for.
  // True when every address got a size (and the output took every line).
  bool Finish();
  // For the end of the process from another thread: takes the output (so that no line is
  // cut and none follows; 50 ms at most), then cancels every transfer. Never gives it back.
  void Interrupt();
  // Standard output's reader has gone: nothing more is asked or written, as when a line
  // met the same, and the run goes on to its end. Any thread may call it.
  void ReaderGone() { m_queries.End(); }

 private:
  // One answer, in order: its line. False when the output takes no more.
  bool PrintLine(const std::string& address, const SizeQueryReport& report);
  bool WriteLine(const std::string& line);
  void TellNotAsked(const std::string& address);

  const Format m_format;
  ProgressLine& m_progress;
  ListTotal m_total;
  // Last: its workers, which print, end before what they print with.
  ListQueries m_queries;
};
