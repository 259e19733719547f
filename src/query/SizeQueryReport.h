#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/ByteTotal.h"
#include "net/AnswerFacts.h"
#include "query/FolderTally.h"
#include "query/SizeQueryMessages.h"

enum class SizeQueryOutcome {
  Refused,       // another query was running; nothing changed
  BadAddress,    // the address could not be parsed
  OtherService,  // neither http nor ftp: no request was made
  SizeShown,
  NoSize,        // the query ran and ended without a size
  Folder,        // the address names a folder: no size, and not a failure to find one
  Page,          // a web page came where a file was asked for: no size
};

// How one query ended, all in one place: what the status line and the size box were
// left showing, and what else the server said.
struct SizeQueryReport {
  SizeQueryOutcome outcome = SizeQueryOutcome::Refused;
  std::optional<SizeQueryMessages::Id> verdict;  // the last message shown; none when nothing was asked
  std::string verdictText;                       // that message as shown, numbers filled in
  std::optional<ByteTotal> size;                 // the size shown, if one was (a folder's total may pass 64 bits)
  std::optional<std::uint64_t> pageLength;       // the length of a web page that came for a file (Page)
  AnswerFacts facts;
  std::optional<FolderTally> folder;             // what a folder's walk found (the size is its total)
};
