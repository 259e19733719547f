#include "cli/CliOptions.h"

#include <getopt.h>

#include <algorithm>
#include <ostream>
#include <span>

#include "core/ReadDigits.h"

namespace {

// What getopt_long returns for each option: the short form's letter where there is
// one, a number past every character for the long-only ones.
enum OptionId : int {
  kHelp = 'h',
  kVersion = 'V',
  kLanguage = 256,
  kNoGroup,
  kHttps,
  kHuman,
  kFallback,
  kJson,
  kTotal,
  kQuiet,
  kParallel,
  kParallelHost,
  kInput,
  kMaxTime = 'm',
  kProxy = 'x',
  kUserAgent = 'A',
  kHeader = 'H',
  kRecursive = 'r',
  kConnectTimeout = 512,
  kNoProxy,
  kRetry,
  kMaxFiles,
  kMaxFolders,
};

constexpr option kOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"language", required_argument, nullptr, kLanguage},
    {"no-group", no_argument, nullptr, kNoGroup},
    {"https", no_argument, nullptr, kHttps},
    {"human", no_argument, nullptr, kHuman},
    {"fallback", no_argument, nullptr, kFallback},
    {"json", no_argument, nullptr, kJson},
    {"total", no_argument, nullptr, kTotal},
    {"quiet", no_argument, nullptr, kQuiet},
    {"parallel", required_argument, nullptr, kParallel},
    {"parallel-host", required_argument, nullptr, kParallelHost},
    {"input", required_argument, nullptr, kInput},
    {"max-time", required_argument, nullptr, kMaxTime},
    {"connect-timeout", required_argument, nullptr, kConnectTimeout},
    {"retry", required_argument, nullptr, kRetry},
    {"proxy", required_argument, nullptr, kProxy},
    {"noproxy", required_argument, nullptr, kNoProxy},
    {"user-agent", required_argument, nullptr, kUserAgent},
    {"header", required_argument, nullptr, kHeader},
    {"recursive", no_argument, nullptr, kRecursive},
    {"max-files", required_argument, nullptr, kMaxFiles},
    {"max-folders", required_argument, nullptr, kMaxFolders},
    {nullptr, 0, nullptr, 0},
};
// The table without its end mark, for the complaints' names.
constexpr std::span<const option> kNamedOptions(kOptions, std::size(kOptions) - 1);
// The leading ':' makes a missing value ':' rather than '?', so the two complaints differ.
constexpr const char* kShortOptions = ":hVm:x:A:H:r";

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

void Complain(std::ostream& complaints, const std::string& problem) {
  complaints << "quorvane-size: " << problem << "; Try 'quorvane-size --help' for more information.\n";
}

// A count from `least` to `most`, digits only; else a complaint that names the option.
std::optional<unsigned> ParseCount(const char* option, const std::string& text, unsigned most,
                                   std::ostream& complaints, unsigned least = 1) {
  const auto value = ReadDigits(text);
  if (!value || *value < least || *value > most) {
    Complain(complaints, "invalid --" + std::string(option) + " value '" + text + "' (" + std::to_string(least) + " to " + std::to_string(most) + ")");
    return std::nullopt;
  }
  return static_cast<unsigned>(*value);
}

}  // namespace

std::optional<CliOptions> CliOptions::Parse(const std::vector<std::string>& arguments, std::ostream& complaints) {
  auto argv = ArgumentVector(arguments);
  const int argc = static_cast<int>(argv.size() - 1);
  RestartGetopt();
  CliOptions options;
  for (int id; (id = getopt_long(argc, argv.data(), kShortOptions, kOptions, nullptr)) != -1;) {
    switch (id) {
      case kHelp: options.help = true; break;
      case kVersion: options.version = true; break;
      case kLanguage: options.languageFile = optarg; break;
      case kNoGroup: options.groupDigits = false; break;
      case kHttps: options.askHttps = true; break;
      case kHuman: options.human = true; break;
      case kFallback: options.askSizeOtherWays = true; break;
      case kJson: options.json = true; break;
      case kTotal: options.total = true; break;
      case kQuiet: options.quiet = true; break;
      case kParallel: {
        const auto parallel = ParseCount("parallel", optarg, kMaxParallel, complaints);
        if (!parallel) return std::nullopt;
        options.parallel = *parallel;
        break;
      }
      case kParallelHost: {
        const auto perHost = ParseCount("parallel-host", optarg, kMaxParallelHost, complaints);
        if (!perHost) return std::nullopt;
        options.parallelHost = *perHost;
        break;
      }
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
      case kRetry: {
        const auto retries = ParseCount("retry", optarg, kMaxRetries, complaints, 0);
        if (!retries) return std::nullopt;
        options.retries = *retries;
        break;
      }
      case kRecursive: options.recursive = true; break;
      case kMaxFiles:
      case kMaxFolders: {
        const auto bound = ParseCount(id == kMaxFiles ? "max-files" : "max-folders", optarg, kMostMaxFiles, complaints);
        if (!bound) return std::nullopt;
        (id == kMaxFiles ? options.maxFiles : options.maxFolders) = *bound;
        break;
      }
      case kProxy:
      case kNoProxy:
      case kUserAgent:
        if (HasLineBreak(optarg)) {
          Complain(complaints, "invalid " + NameOf(id) + " value: it holds a line break");
          return std::nullopt;
        }
        (id == kProxy ? options.proxy : id == kNoProxy ? options.noProxy : options.userAgent) = optarg;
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
  return connection;
}

QueryRequest CliOptions::Request() const {
  QueryRequest request;
  request.connection = Connection();
  request.askHttps = askHttps;
  request.askSizeOtherWays = askSizeOtherWays;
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
