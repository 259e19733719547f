#pragma once

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "net/InternetOptions.h"
#include "query/QueryRequest.h"

// quorvane-size [options] ADDRESS... | --input FILE
struct CliOptions {
  static constexpr unsigned kDefaultParallel = QueryRequest::kDefaultParallel;
  static constexpr unsigned kMaxParallel = 256;
  // Connections to one server at once, as browsers keep them.
  static constexpr unsigned kDefaultParallelHost = QueryRequest::kDefaultParallelPerHost;
  static constexpr unsigned kMaxParallelHost = 64;
  static constexpr unsigned kMaxRetries = 10;
  // The longest --max-time and --connect-timeout: a day.
  static constexpr std::chrono::seconds kLongestTime{24 * 60 * 60};
  static constexpr unsigned kMostMaxFiles = 4'294'967'295u;

  std::optional<std::string> languageFile;
  bool groupDigits = true;
  bool askHttps = false;
  bool askSizeOtherWays = false;
  bool pagesAreSizes = false;  // a web page's length is taken as the size where a file was asked for
  bool insecure = false;       // https certificates are not verified
  std::optional<std::string> caFile;  // the authorities https certificates are verified against
  // A login for the servers asked ("user:password"); without a password, `askPassword`:
  // it is to be asked on the terminal before anything is asked.
  std::optional<std::string> login;
  bool askPassword = false;
  std::optional<std::string> netrcFile;       // found fit for curl to read
  std::vector<std::string> cookieLines;       // the cookie files' cookies (CookieLines)
  std::optional<std::string> inlineCookies;   // "NAME=VALUE; ...", for each address's own host
  bool human = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> addresses;
  std::optional<std::string> inputFile;  // "-" is standard input
  unsigned parallel = kDefaultParallel;
  unsigned parallelHost = kDefaultParallelHost;
  bool json = false;
  bool total = false;
  bool quiet = false;
  std::optional<std::chrono::milliseconds> maxTime;  // the whole asking of one address
  std::optional<std::chrono::milliseconds> connectTimeout;
  std::optional<std::string> proxy;
  std::optional<std::string> noProxy;
  std::optional<std::string> userAgent;
  std::vector<std::string> headers;
  unsigned retries = 0;
  bool recursive = false;  // folders are walked and added up
  unsigned maxFiles = QueryRequest::kDefaultMaxFiles;
  unsigned maxFolders = QueryRequest::kDefaultMaxFolders;

  // How each address is asked: the defaults, with what the command line changed.
  InternetOptions Connection() const;
  QueryRequest Request() const;

  // One address on its own is narrated and answered as it always was; anything
  // else is a list: a line per address, in the order given.
  bool IsList() const { return addresses.size() != 1 || inputFile.has_value() || total; }

  // What --help prints: made with the option table from one file per option.
  static const char* const kUsage;

  // Nothing when the command line is wrong; then `complaints` gets the one line that
  // says why. A long option's value follows it as the next argument or after "=".
  static std::optional<CliOptions> Parse(const std::vector<std::string>& arguments, std::ostream& complaints);
  // A time in seconds, decimal fractions allowed ("2", "0.5", ".25"), above zero and at
  // most kLongestTime; to the millisecond, rounded up.
  static std::optional<std::chrono::milliseconds> ParseSeconds(const std::string& text);
  // A request header as the user may give one: "Name: value", the name a token, no CR,
  // LF or NUL anywhere (they would start another header).
  static bool IsHeader(const std::string& text);
  // Whether a command line asks for silence, also one that is wrong otherwise.
  static bool AsksQuiet(const std::vector<std::string>& arguments);
  // Blanks the password of every --user in the process's own argument list, so that others
  // who list processes do not see it; the user name stays.
  static void BlankPasswords(int argc, char* argv[]);
};
