// quorvane-size: the size query from a terminal, on the same code as the window.
#include <curl/curl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

#include "texts/VersionText.h"
#include "cli/AddressLines.h"
#include "cli/CliOptions.h"
#include "cli/CliSizeView.h"
#include "cli/DescriptorBudget.h"
#include "cli/ListLineFormat.h"
#include "cli/NotAskedLine.h"
#include "cli/OutputWatch.h"
#include "cli/PasswordPrompt.h"
#include "cli/ProgressLine.h"
#include "cli/SizeQueryBatch.h"
#include "cli/StandardOutput.h"
#include "cli/StopSignals.h"
#include "cli/WalkProgressView.h"
#include "cli/WindowLanguage.h"
#include "texts/LanguageTable.h"
#include "net/SharedTransfers.h"
#include "query/FolderSizeQuery.h"
#include "query/FolderWalk.h"
#include "query/QuerySizeThread.h"

namespace {

int ExitStatus(SizeQueryOutcome outcome) {
  switch (outcome) {
    case SizeQueryOutcome::SizeShown: return 0;
    case SizeQueryOutcome::BadAddress: return 2;
    case SizeQueryOutcome::OtherService: return 3;
    case SizeQueryOutcome::Refused:
    case SizeQueryOutcome::NoSize:
    case SizeQueryOutcome::Folder:
    case SizeQueryOutcome::Page: break;
  }
  return 1;
}

// 130 for SIGINT, 143 for SIGTERM, as a shell reports a program they ended.
[[noreturn]] void EndBySignal(int signal) { _exit(128 + signal); }

std::ostream& Nowhere() {
  static std::ostream nowhere(nullptr);
  return nowhere;
}

// A folder walked and added up, its files asked side by side on one shared multi handle,
// with "N files, X so far" on a terminal's standard error; any other address as ever.
SizeQueryOutcome AskAddingUpFolders(const CliOptions& options, const LanguageTable& texts, CliSizeView& view) {
  ProgressLine line(!options.quiet && isatty(STDERR_FILENO), ProgressLine::TerminalTakesEscapes(std::getenv("TERM")));
  WalkProgressView progress(line);
  QueryRequest request = options.Request();
  request.parallel = DescriptorBudget::Raise(request.parallel);
  SharedTransfers transfers(request.parallel, request.parallelPerHost);
  FolderWalk walk(request, transfers, texts, progress);
  return QueryAddingUpFolders(view, request, walk);
}

// One address: narrated step by step, answered as the size alone or as one JSON line.
int AskOne(const CliOptions& options, const LanguageTable& texts) {
  auto view = std::make_shared<CliSizeView>(options, texts, options.quiet ? Nowhere() : std::cerr, !options.json);
  const StopSignals::Handling stop([view](int signal) {
    view->CancelQuery();
    EndBySignal(signal);
  });
  // A walk writes nothing until its end: a reader that goes away meanwhile ends it.
  std::optional<OutputWatch> readerGone;
  if (options.recursive) readerGone.emplace([view] { view->CancelQuery(); });
  const SizeQueryOutcome outcome = options.recursive ? AskAddingUpFolders(options, texts, *view)
                                                      : QuerySizeThread(*view, options.Request());
  if (outcome == SizeQueryOutcome::OtherService && !options.quiet) std::cerr << NotAskedLine(options.addresses.front());
  if (options.json && view->Report()) StandardOutput::Write(JsonLine(options.addresses.front(), *view->Report()) + '\n');
  return ExitStatus(outcome);
}

int AskList(const CliOptions& options, const LanguageTable& texts) {
  ProgressLine progress(!options.quiet && isatty(STDERR_FILENO), ProgressLine::TerminalTakesEscapes(std::getenv("TERM")));
  SizeQueryBatch batch(DescriptorBudget::Raise(options.parallel), options.parallelHost,
                       {options.json, options.human, options.total, !options.quiet}, texts,
                       options.Request(), progress);
  const StopSignals::Handling stop([&batch](int signal) {
    batch.Interrupt();
    EndBySignal(signal);
  });
  // A list's lines show that its reader went away; a walk's line comes only at its end.
  std::optional<OutputWatch> readerGone;
  if (options.recursive) readerGone.emplace([&batch] { batch.ReaderGone(); });
  int input = -1;
  if (options.inputFile && (input = AddressLines::Open(*options.inputFile)) < 0) {
    if (!options.quiet) std::cerr << "quorvane-size: " << *options.inputFile << ": " << std::strerror(errno) << "\n";
    return 2;
  }
  bool goesOn = true;
  for (const auto& address : options.addresses)
    if (!(goesOn = batch.Add({address, false}))) break;
  int readError = 0;
  if (input >= 0 && goesOn) {
    AddressLines lines(input);
    while (auto line = lines.Next())
      if (!batch.Add(std::move(*line))) break;
    readError = lines.ReadError();
  }
  const bool allSized = batch.Finish();
  if (readError) {
    if (!options.quiet) std::cerr << "quorvane-size: " << *options.inputFile << ": " << std::strerror(readError) << "\n";
    return 2;
  }
  return allSized ? 0 : 1;
}

// As the window's settings name a language: a file of its Language folder, or <main>; a
// name with a "/" is a path.
void LoadNamedLanguage(const std::string& name, LanguageTable& texts) {
  if (name.find('/') != std::string::npos) {
    texts.LoadFromPath(name, false);
    return;
  }
  texts.SetLanguageFolder(WindowLanguage::LanguageFolder());
  texts.LoadLanguageFile(name, false);
}

int Run(const CliOptions& options) {
  if (options.help) {
    StandardOutput::Write(CliOptions::kUsage);
    return 0;
  }
  if (options.version) {
    StandardOutput::Write("quorvane-size " + GetVersionText() + '\n');
    return 0;
  }
  // The user's character set, as the window has it through Qt: libcurl converts
  // an international host name (IDN) from the locale's encoding, and in the "C"
  // locale it cannot. Only the character set: numbers and texts stay as they are.
  std::setlocale(LC_CTYPE, "");
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return 1;

  LanguageTable texts;
  const bool quiet = options.quiet;
  texts.SetMissingFileHandler([quiet](const std::string& message) {
    if (!quiet) std::cerr << CliSizeView::OneLine(message) << std::endl;
  });
  if (options.languageFile) {
    LoadNamedLanguage(*options.languageFile, texts);
  } else {
    WindowLanguage::Load(texts);
  }

  // Said once, before anything is asked: a user who typed -k long ago should still know.
  if (options.insecure && !options.quiet)
    std::cerr << "quorvane-size: --insecure: https certificates are not verified" << std::endl;
  const int status = options.IsList() ? AskList(options, texts) : AskOne(options, texts);
  curl_global_cleanup();
  return status;
}

// An output that took not all it was given fails the run, whatever the queries found.
// A reader that went away (EPIPE, with SIGPIPE ignored) is told nothing: it chose to
// stop, as it does when SIGPIPE ends the run silently.
int WithOutputChecked(int status, bool quiet) {
  const int error = StandardOutput::Close();
  if (error == 0) return status;
  if (!quiet && error != EPIPE) std::cerr << "quorvane-size: write error: " << std::strerror(error) << std::endl;
  return StandardOutput::kWriteErrorStatus;
}

// The password --user left out, asked on the terminal; false (said on standard error) when
// there is none to ask or none was typed.
bool CompleteLogin(CliOptions& options) {
  if (!options.askPassword) return true;
  if (!PasswordPrompt::CanAsk()) {
    if (!options.quiet)
      std::cerr << "quorvane-size: --user gives no password, and standard input is no terminal to ask for one; "
                   "give USER:PASSWORD, or use --netrc-file\n";
    return false;
  }
  PasswordPrompt prompt;
  const StopSignals::Handling stop([&prompt](int signal) {
    prompt.RestoreEcho();
    EndBySignal(signal);
  });
  const auto password = prompt.Ask("Enter the password for '" + CliSizeView::OneLine(*options.login) + "': ");
  if (!password) {
    if (!options.quiet) std::cerr << "quorvane-size: no password was typed\n";
    return false;
  }
  *options.login += ':' + *password;
  options.askPassword = false;
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  // First of all, so that a signal during start-up, too, ends the run as any other
  // does; every thread started later leaves the two to the stop thread.
  StopSignals::Block();
  StopSignals::Listen();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  CliOptions::BlankPasswords(argc, argv);
  const bool quiet = CliOptions::AsksQuiet(arguments);
  auto options = CliOptions::Parse(arguments, quiet ? Nowhere() : std::cerr);
  if (!options || !CompleteLogin(*options)) return 2;
  return WithOutputChecked(Run(*options), quiet);
}
