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

  static constexpr const char* kUsage =
      "Usage: quorvane-size [OPTION]... ADDRESS...\n"
      "       quorvane-size [OPTION]... --input FILE [ADDRESS]...\n"
      "       quorvane-size --version | --help\n"
      "Asks an HTTP or FTP server how large the file at ADDRESS is, without downloading it.\n"
      "One address: progress goes to standard error, one line per step, and the size to\n"
      "standard output.\n"
      "More than one address, --input or --total: a list. Each address gets one line on\n"
      "standard output, in the order given, as soon as it and all before it are answered:\n"
      "  SIZE<TAB>VERDICT<TAB>ADDRESS\n"
      "SIZE is the byte count without blanks, empty when there is none (sort -n, cut -f1);\n"
      "VERDICT is the last status text, empty when the address was not asked (another\n"
      "scheme); ADDRESS is the address as given, the rest of the line (cut -f3-). Up to\n"
      "--parallel addresses are asked at once; on a terminal, standard error shows how far\n"
      "the list has come.\n"
      "  --input FILE     read addresses from FILE, one a line (\"-\": standard input); blanks\n"
      "                   around a line and a byte-order mark before the first are dropped;\n"
      "                   blank lines and lines beginning with \"#\" are skipped; a line over\n"
      "                   64 KiB is a bad address\n"
      "  --parallel N     ask at most N addresses at once, 1 to 256 (default 16); fewer when\n"
      "                   the limit on open files leaves room for fewer\n"
      "  --parallel-host N\n"
      "                   open at most N connections to one server at once, 1 to 64\n"
      "                   (default 6); the addresses of a list share their connections: a\n"
      "                   web server is asked with HEAD on a kept connection, and once\n"
      "                   more as one address alone is asked when that answer is no\n"
      "                   plain success with a length; transfers to an HTTP/2 server share\n"
      "                   one connection; an FTP login serves the server's next file\n"
      "  -r, --recursive  add folders up: an FTP folder, or an http(s) address ending in \"/\"\n"
      "                   whose answer is a folder's index page (nginx, Apache, lighttpd,\n"
      "                   Python's http.server; another page is not walked), is walked\n"
      "                   with everything below it and\n"
      "                   its total printed as a size; folders are read side by side\n"
      "                   (--parallel, --parallel-host), each once, at most 64 levels\n"
      "                   deep; symbolic links on FTP are not followed; a size the page\n"
      "                   rounds (\"2.9M\") or leaves out is asked of the file itself;\n"
      "                   --max-time holds for each page, listing and file, not for the\n"
      "                   walk as a whole; a file's address is asked as without it; a\n"
      "                   folder whose page (32 MiB) or listing (8 MiB) is too large, or\n"
      "                   too slow, is told so, with no size\n"
      "  --max-files N    with -r, stop a walk after N files (default 1000000): its total\n"
      "                   is then partial, and the verdict says so\n"
      "  --max-folders N  with -r, stop a walk after N folders (default 100000), counting\n"
      "                   those waiting to be read: its total is then partial\n"
      "  --json           one JSON object a line instead (also for one address): address,\n"
      "                   final_address, size, verdict, verdict_id, outcome (size, no-size,\n"
      "                   folder, bad-address, not-asked), status (HTTP status or FTP\n"
      "                   reply), content_type, last_modified (UTC), accepts_ranges; null\n"
      "                   where there is none; with -r, a folder's line adds files,\n"
      "                   folders, without_size (files, or folders, whose size could not\n"
      "                   be learnt: the total leaves them out) and partial\n"
      "  --total          add a last line: SUM<TAB>COUNT<TAB>total, the sizes found added up\n"
      "                   and the number of addresses without a size (with --json:\n"
      "                   {\"total\":SUM,\"without_size\":COUNT,\"addresses\":N})\n"
      "  --human          write sizes in binary units too: \"4.66 GiB (5 000 000 000 bytes)\";\n"
      "                   in a list, SIZE is \"4.66 GiB\"\n"
      "  --no-group       write the size without blanks between groups of three digits\n"
      "  -m, --max-time SECONDS\n"
      "                   ask each address for at most this long (fractions allowed), its\n"
      "                   redirects, --fallback, --retry and their waits included; past it\n"
      "                   the address gets the verdict of a connection that timed out\n"
      "                   (without it: a minute)\n"
      "  --connect-timeout SECONDS\n"
      "                   wait at most this long for a connection (without it: 30 s)\n"
      "  --retry N        ask an address again, up to N times (0 to 10, default 0), when the\n"
      "                   server answered 408, 429, 500, 502, 503 or 504, or the connection\n"
      "                   failed or timed out; first waiting as long as the server's\n"
      "                   Retry-After says (seconds or a date; one over a minute: the\n"
      "                   verdict stands), otherwise 1 s, 2 s, 4 s...; a wait that would\n"
      "                   pass --max-time leaves the verdict too. In a list, a waiting\n"
      "                   address holds no connection, and a server's Retry-After holds\n"
      "                   back its other addresses as well\n"
      "  -x, --proxy URL  ask through this proxy, whatever the environment says (\"\": none)\n"
      "  --noproxy LIST   reach these hosts without a proxy (comma-separated, as curl's)\n"
      "  -A, --user-agent TEXT\n"
      "                   introduce the requests as TEXT (default \"Quorvane\")\n"
      "  -H, --header \"NAME: VALUE\"\n"
      "                   send this header with every HTTP request (repeatable; \"NAME:\"\n"
      "                   takes away one curl would send); a header with a line break,\n"
      "                   or without a name and a colon, is refused\n"
      "  --https          ask https addresses too (certificates are verified; CURL_CA_BUNDLE\n"
      "                   or SSL_CERT_FILE names another authority bundle)\n"
      "  --fallback       when the server does not say the size, ask once more in another\n"
      "                   way: a request for the first byte (HTTP), SIZE (FTP); only with\n"
      "                   this option, whatever the window's setting\n"
      "  --language NAME  use the texts of this language file: a name from the window's\n"
      "                   Language folder, as its settings list them (QVN_eng.lng), a path\n"
      "                   (any name with a \"/\"), or <main> for the built-in texts; without\n"
      "                   it, the language file the window is set to use\n"
      "  --quiet          write nothing to standard error\n"
      "  -V, --version    show the version\n"
      "  -h, --help       show this text\n"
      "  --               only addresses follow, even those that begin with \"-\"\n"
      "Exit status: 0 every address got a size (with -r: every file of a folder too),\n"
      "1 at least one did not, 2 a bad command line\n"
      "or input file (or one address that is no address), 3 one address that is neither an\n"
      "http nor an ftp one, nor an https one with --https (nothing is asked; standard error\n"
      "says why, as it does for each such address of a list); 4 standard\n"
      "output could not be written (a full disk; a reader that went away, told only by the\n"
      "status): a list stops there; 130 and 143 when SIGINT or SIGTERM ended the run.\n";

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
};
