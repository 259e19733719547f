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
    {nullptr, 0, nullptr, 0},
};
// The table without its end mark, for the complaints' names.
constexpr std::span<const option> kNamedOptions(kOptions, std::size(kOptions) - 1);
// The leading ':' makes a missing value ':' rather than '?', so the two complaints differ.
constexpr const char* kShortOptions = ":hV";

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

// Only a long option takes a value, so optopt names one of the table's (':').
std::string MissingValue() { return "option '--" + std::string(OptionWithId(optopt)->name) + "' requires a value"; }

void Complain(std::ostream& complaints, const std::string& problem) {
  complaints << "quorvane-size: " << problem << "; Try 'quorvane-size --help' for more information.\n";
}

// A count from 1 to `most`, digits only; else a complaint that names the option.
std::optional<unsigned> ParseCount(const char* option, const std::string& text, unsigned most,
                                   std::ostream& complaints) {
  const auto value = ReadDigits(text);
  if (!value || *value < 1 || *value > most) {
    Complain(complaints, "invalid --" + std::string(option) + " value '" + text + "' (1 to " + std::to_string(most) + ")");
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

bool CliOptions::AsksQuiet(const std::vector<std::string>& arguments) {
  auto argv = ArgumentVector(arguments);
  const int argc = static_cast<int>(argv.size() - 1);
  RestartGetopt();
  // getopt_long goes on past an option it refuses, so a wrong command line is searched whole.
  for (int id; (id = getopt_long(argc, argv.data(), kShortOptions, kOptions, nullptr)) != -1;)
    if (id == kQuiet) return true;
  return false;
}
