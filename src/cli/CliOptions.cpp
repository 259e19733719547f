#include "cli/CliOptions.h"

#include <getopt.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <span>

#include "cli/CliOptionTable.h"
#include "core/ReadDigits.h"
#include "core/SmallFile.h"
#include "net/CookieLines.h"
#include "net/NetrcFile.h"

const char* const CliOptions::kUsage = CliOptionTable::kUsage;

namespace {

using namespace CliOptionTable;

// The table without its end mark, for the complaints' names.
constexpr std::span<const option> kNamedOptions(kOptions, std::size(kOptions) - 1);

// A count option: digits only, from `least` to `most`.
struct CountOption {
  OptionId id;
  unsigned CliOptions::*member;
  unsigned least;
  unsigned most;
};
constexpr CountOption kCounts[] = {
    {kParallel, &CliOptions::parallel, 1, CliOptions::kMaxParallel},
    {kParallelHost, &CliOptions::parallelHost, 1, CliOptions::kMaxParallelHost},
    {kRetry, &CliOptions::retries, 0, CliOptions::kMaxRetries},
    {kMaxFiles, &CliOptions::maxFiles, 1, CliOptions::kMostMaxFiles},
    {kMaxFolders, &CliOptions::maxFolders, 1, CliOptions::kMostMaxFiles},
};

// getopt_long reorders the pointers (addresses may stand between options) but never
// writes into the strings, and it wants the program's name first and a null last.
std::vector<char*> ArgumentVector(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>("quorvane-size"));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// getopt keeps its place in globals; 0 (not 1) makes GNU getopt start over completely,
// so a second command line is read as the first was.
void RestartGetopt() {
  optind = 0;
  opterr = 0;
}

const option* OptionWithId(int id) {
  const auto found = std::ranges::find(kNamedOptions, id, &option::val);
  return found == kNamedOptions.end() ? nullptr : &*found;
}

// getopt_long takes any unique beginning of a long option's name.
bool IsAmbiguous(std::string_view beginning) {
  return std::ranges::count_if(kNamedOptions, [beginning](const option& entry) {
           return std::string_view(entry.name).starts_with(beginning);
         }) > 1;
}

// What is wrong with the option getopt_long just refused ('?'): an unknown or
// ambiguous long option, a long option given a value it does not take, or an unknown letter.
std::string RefusedOption(char* const argv[]) {
  if (optopt == 0) {
    const std::string_view typed(argv[optind - 1]);
    const std::string_view name = typed.substr(0, typed.find('='));
    const char* problem = IsAmbiguous(name.substr(2)) ? "ambiguous option '" : "unrecognized option '";
    return problem + std::string(name) + "'";
  }
  if (const option* known = OptionWithId(optopt)) return "option '--" + std::string(known->name) + "' takes no value";
  return "invalid option '-" + std::string(1, static_cast<char>(optopt)) + "'";
}

// Every option that takes a value has a long name in the table (':').
std::string MissingValue() { return "option '--" + std::string(OptionWithId(optopt)->name) + "' requires a value"; }

// The name the user reads in the help for the option getopt_long just returned.
std::string NameOf(int id) { return "--" + std::string(OptionWithId(id)->name); }

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// A value quoted in a complaint, its line breaks as blanks, so the complaint stays one line.
std::string OnOneLine(std::string text) {
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return text;
}

// What keeps a certificate authorities' file from being read, if anything: curl reads it
// again for every https address, so it must be a small regular file that can be read now.
std::optional<std::string> UnfitCaFile(const std::string& path) {
  constexpr std::size_t kLargest = 1024 * 1024;
  std::string bytes;
  const SmallFileRead read = SmallFile::Read(path, kLargest, bytes);
  switch (read.status) {
    case SmallFileStatus::Read: return std::nullopt;
    case SmallFileStatus::NotRegularFile: return "not a regular file";
    case SmallFileStatus::TooLarge: return "larger than 1 MiB";
    case SmallFileStatus::CannotOpen:
    case SmallFileStatus::ReadError: break;
  }
  return std::string(std::strerror(read.error));
}

// The name of the option getopt_long just returned with a value, as it was written: its
// value is the next argument, or follows "=" or the letter in the same one.
std::string_view WrittenName(char* const argv[]) {
  const std::string_view written(argv[optind - 1] == optarg ? argv[optind - 2] : argv[optind - 1]);
  return written.substr(0, written.find('='));
}

// An option that carries a secret is taken only when written in full (or as its letter): a
// beginning that names it today may name another option tomorrow, and the secret would go
// there (as a user agent, say).
bool WrittenInFull(int id, char* const argv[]) {
  const std::string_view written = WrittenName(argv);
  return !written.starts_with("--") || written.substr(2) == OptionWithId(id)->name;
}

void Complain(std::ostream& complaints, const std::string& problem) {
  complaints << "quorvane-size: " << problem << "; Try 'quorvane-size --help' for more information.\n";
}

const CountOption* CountWithId(int id) {
  const auto found = std::ranges::find(kCounts, id, &CountOption::id);
  return found == std::end(kCounts) ? nullptr : &*found;
}

// Stores the count, or says what is wrong with it, naming the option.
bool TakeCount(const CountOption& count, const std::string& text, CliOptions& options, std::ostream& complaints) {
  const auto value = ReadDigits(text);
  if (!value || *value < count.least || *value > count.most) {
    Complain(complaints, "invalid " + NameOf(count.id) + " value '" + text + "' (" + std::to_string(count.least) +
                             " to " + std::to_string(count.most) + ")");
    return false;
  }
  options.*count.member = static_cast<unsigned>(*value);
  return true;
}

bool TakeLogin(const char* value, CliOptions& options, std::ostream& complaints) {
  const std::string_view login(value);
  if (HasLineBreak(login)) {
    Complain(complaints, "invalid --user value: it holds a line break");
    return false;
  }
  options.login = login;
  options.askPassword = login.find(':') == std::string_view::npos;
  return true;
}

// --netrc and --netrc-optional name ~/.netrc, --netrc-file its value; only the optional one
// may be missing.
bool TakeNetrc(int id, CliOptions& options, std::ostream& complaints) {
  const std::string path = id == kNetrcFile ? std::string(optarg) : NetrcFile::UserDefault();
  bool absent = false;
  const auto problem = NetrcFile::Unfit(path, &absent);
  if (!problem) {
    options.netrcFile = path;
    return true;
  }
  if (absent && id == kNetrcOptional) return true;
  const std::string what = id == kNetrcFile ? " value '" : ": '";
  Complain(complaints, "invalid " + NameOf(id) + what + OnOneLine(path) + "': " + *problem);
  return false;
}

bool TakeCookies(const char* value, CliOptions& options, std::ostream& complaints) {
  const std::string_view text(value);
  if (CookieLines::IsInline(text)) {
    if (!CookieLines::FitsALine(text)) {
      Complain(complaints, "invalid --cookie value: it holds a tab or a line break");
      return false;
    }
    options.inlineCookies = options.inlineCookies ? *options.inlineCookies + "; " + std::string(text) : std::string(text);
    return true;
  }
  std::vector<std::string> lines;
  if (const auto problem = CookieLines::ReadFile(value, lines)) {
    Complain(complaints, "invalid --cookie value '" + OnOneLine(value) + "': " + *problem);
    return false;
  }
  options.cookieLines.insert(options.cookieLines.end(), lines.begin(), lines.end());
  return true;
}

}  // namespace

std::optional<CliOptions> CliOptions::Parse(const std::vector<std::string>& arguments, std::ostream& complaints) {
  auto argv = ArgumentVector(arguments);
  const int argc = static_cast<int>(argv.size() - 1);
  RestartGetopt();
  CliOptions options;
  for (int id; (id = getopt_long(argc, argv.data(), kShortOptions, kOptions, nullptr)) != -1;) {
    if (const CountOption* count = CountWithId(id)) {
      if (!TakeCount(*count, optarg, options, complaints)) return std::nullopt;
      continue;
    }
    switch (id) {
      case kHelp: options.help = true; break;
      case kVersion: options.version = true; break;
      case kLanguage: options.languageFile = optarg; break;
      case kNoGroup: options.groupDigits = false; break;
      case kHttps: options.askHttps = true; break;
      case kHuman: options.human = true; break;
      case kFallback: options.askSizeOtherWays = true; break;
      case kPages: options.pagesAreSizes = true; break;
      case kInsecure: options.insecure = true; break;
      case kCacert:
        if (const auto problem = UnfitCaFile(optarg)) {
          Complain(complaints, "invalid --cacert value '" + OnOneLine(optarg) + "': " + *problem);
          return std::nullopt;
        }
        options.caFile = optarg;
        break;
      case kUser:
      case kCookie:
        if (!WrittenInFull(id, argv.data())) {
          Complain(complaints, "option '" + std::string(WrittenName(argv.data())) + "' must be written in full (" +
                                   NameOf(id) + ")");
          return std::nullopt;
        }
        if (!(id == kUser ? TakeLogin(optarg, options, complaints) : TakeCookies(optarg, options, complaints)))
          return std::nullopt;
        break;
      case kNetrc:
      case kNetrcOptional:
      case kNetrcFile:
        if (!TakeNetrc(id, options, complaints)) return std::nullopt;
        break;
      case kJson: options.json = true; break;
      case kTotal: options.total = true; break;
      case kQuiet: options.quiet = true; break;
      case kMaxTime:
      case kConnectTimeout: {
        const auto time = ParseSeconds(optarg);
        if (!time) {
          Complain(complaints, "invalid " + NameOf(id) + " value '" + optarg + "' (seconds, above 0, at most " +
                                   std::to_string(kLongestTime.count()) + ")");
          return std::nullopt;
        }
        (id == kMaxTime ? options.maxTime : options.connectTimeout) = *time;
        break;
      }
      case kRecursive: options.recursive = true; break;
      case kProxy:
      case kNoproxy:
      case kUserAgent:
        if (HasLineBreak(optarg)) {
          Complain(complaints, "invalid " + NameOf(id) + " value: it holds a line break");
          return std::nullopt;
        }
        (id == kProxy ? options.proxy : id == kNoproxy ? options.noProxy : options.userAgent) = optarg;
        break;
      case kHeader:
        if (!IsHeader(optarg)) {
          Complain(complaints, "invalid --header '" + OnOneLine(optarg) +
                                   "' (\"Name: value\", without line breaks)");
          return std::nullopt;
        }
        options.headers.emplace_back(optarg);
        break;
      case kInput:
        if (options.inputFile) {
          Complain(complaints, "option '--input' given more than once");
          return std::nullopt;
        }
        options.inputFile = optarg;
        break;
      case ':': Complain(complaints, MissingValue()); return std::nullopt;
      default: Complain(complaints, RefusedOption(argv.data())); return std::nullopt;
    }
  }
  // Whatever getopt_long did not take, in the order given, and all that follows "--".
  options.addresses.assign(argv.begin() + optind, argv.end() - 1);
  if (options.addresses.empty() && !options.inputFile && !options.help && !options.version) {
    Complain(complaints, "missing address");
    return std::nullopt;
  }
  return options;
}

InternetOptions CliOptions::Connection() const {
  InternetOptions connection;
  if (maxTime) connection.queryDeadline = *maxTime;
  if (connectTimeout) connection.connectTimeout = *connectTimeout;
  if (userAgent) connection.userAgent = *userAgent;
  connection.headers = headers;
  connection.proxy = proxy;
  connection.noProxy = noProxy;
  connection.retries = retries;
  connection.verifyCertificates = !insecure;
  connection.caFile = caFile;
  connection.login = login;
  connection.netrcFile = netrcFile;
  if (!cookieLines.empty()) connection.cookieLines = std::make_shared<const std::vector<std::string>>(cookieLines);
  connection.inlineCookies = inlineCookies;
  return connection;
}

QueryRequest CliOptions::Request() const {
  QueryRequest request;
  request.connection = Connection();
  request.askHttps = askHttps;
  request.askSizeOtherWays = askSizeOtherWays;
  request.pagesAreSizes = pagesAreSizes;
  // A terminal's user can give a login (or see that one is needed); the window keeps its verdicts.
  request.tellLoginNeeded = true;
  request.addUpFolders = recursive;
  request.maxFiles = maxFiles;
  request.maxFolders = maxFolders;
  request.parallel = parallel;
  request.parallelPerHost = parallelHost;
  return request;
}

std::optional<std::chrono::milliseconds> CliOptions::ParseSeconds(const std::string& text) {
  const std::string_view value(text);
  const auto point = value.find('.');
  const std::string_view whole = value.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : value.substr(point + 1);
  if (point != std::string_view::npos && fraction.empty()) return std::nullopt;
  if (whole.empty() && fraction.empty()) return std::nullopt;
  const auto seconds = whole.empty() ? std::optional<std::uint64_t>(0) : ReadDigits(whole);
  if (!seconds || *seconds > static_cast<std::uint64_t>(kLongestTime.count())) return std::nullopt;
  // Milliseconds from the fraction, rounded up: "0.0001" still waits a little.
  std::uint64_t thousandths = 0;
  bool rest = false;
  for (std::size_t i = 0; i < fraction.size(); ++i) {
    if (fraction[i] < '0' || fraction[i] > '9') return std::nullopt;
    if (i < 3)
      thousandths = thousandths * 10 + static_cast<std::uint64_t>(fraction[i] - '0');
    else
      rest = rest || fraction[i] != '0';
  }
  for (std::size_t i = fraction.size(); i < 3; ++i) thousandths *= 10;
  const std::uint64_t milliseconds = *seconds * 1000 + thousandths + (rest ? 1 : 0);
  if (milliseconds == 0 || milliseconds > static_cast<std::uint64_t>(kLongestTime.count()) * 1000) return std::nullopt;
  return std::chrono::milliseconds(static_cast<std::int64_t>(milliseconds));
}

bool CliOptions::IsHeader(const std::string& text) {
  if (text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) return false;
  const auto colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  // A token (RFC 9110): what may stand in a field's name.
  static constexpr std::string_view kTokenMarks = "!#$%&'*+-.^_`|~";
  return std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           kTokenMarks.find(c) != std::string_view::npos;
  });
}

bool CliOptions::AsksQuiet(const std::vector<std::string>& arguments) {
  auto argv = ArgumentVector(arguments);
  const int argc = static_cast<int>(argv.size() - 1);
  RestartGetopt();
  // getopt_long goes on past an option it refuses, so a wrong command line is searched whole.
  for (int id; (id = getopt_long(argc, argv.data(), kShortOptions, kOptions, nullptr)) != -1;)
    if (id == kQuiet) return true;
  return false;
}

void CliOptions::BlankPasswords(int argc, char* argv[]) {
  // getopt_long reorders a copy of the pointers; the strings it points into are the
  // process's own.
  std::vector<char*> pointers(argv, argv + argc);
  pointers.push_back(nullptr);
  RestartGetopt();
  for (int id; (id = getopt_long(argc, pointers.data(), kShortOptions, kOptions, nullptr)) != -1;) {
    if (id != kUser || !optarg) continue;
    if (char* colon = std::strchr(optarg, ':')) std::memset(colon + 1, ' ', std::strlen(colon + 1));
  }
}
