#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "cli/CliOptionTable.h"
#include "cli/CliOptions.h"

namespace {

std::optional<CliOptions> Parse(const std::vector<std::string>& arguments) {
  std::ostringstream complaints;
  auto options = CliOptions::Parse(arguments, complaints);
  EXPECT_EQ(complaints.str(), "") << ::testing::PrintToString(arguments);
  return options;
}

}  // namespace

TEST(CliOptions, CountsTakeDigitsWithinTheirRange) {
  struct Case {
    std::string option, value;
    std::optional<unsigned> count;  // nothing: a wrong command line
  };
  const Case cases[] = {
      {"--parallel", "1", 1u},         {"--parallel", "256", 256u},     {"--parallel", "16", 16u},
      {"--parallel", "0", {}},         {"--parallel", "257", {}},       {"--parallel", "999", {}},
      {"--parallel", "x", {}},         {"--parallel", "", {}},          {"--parallel", "-1", {}},
      {"--parallel", "+4", {}},        {"--parallel", "4 ", {}},        {"--parallel", "99999999999", {}},
      {"--parallel-host", "1", 1u},    {"--parallel-host", "64", 64u},  {"--parallel-host", "6", 6u},
      {"--parallel-host", "0", {}},    {"--parallel-host", "65", {}},   {"--parallel-host", "", {}},
      {"--parallel-host", "two", {}},  {"--parallel-host", "-6", {}},   {"--parallel-host", "6.5", {}},
      {"--parallel-host", "18446744073709551622", {}},
      {"--max-files", "1", 1u},        {"--max-files", "4294967295", 4294967295u},
      {"--max-files", "0", {}},        {"--max-files", "4294967296", {}}, {"--max-files", "1e6", {}},
      {"--max-folders", "1", 1u},      {"--max-folders", "4294967295", 4294967295u},
      {"--max-folders", "0", {}},      {"--max-folders", "4294967296", {}}, {"--max-folders", "-5", {}},
  };
  for (const Case& c : cases) {
    std::ostringstream complaints;
    const auto options = CliOptions::Parse({c.option, c.value, "http://a/"}, complaints);
    ASSERT_EQ(options.has_value(), c.count.has_value()) << c.option << " '" << c.value << "'";
    if (!options) {
      EXPECT_NE(complaints.str().find("invalid " + c.option + " value '" + c.value + "'"), std::string::npos)
          << complaints.str();
      continue;
    }
    const unsigned taken = c.option == "--parallel"        ? options->parallel
                           : c.option == "--parallel-host" ? options->parallelHost
                           : c.option == "--max-files"     ? options->maxFiles
                                                           : options->maxFolders;
    EXPECT_EQ(taken, *c.count);
  }
  EXPECT_EQ(Parse({"http://a/"})->parallel, CliOptions::kDefaultParallel);
  EXPECT_EQ(Parse({"http://a/"})->parallelHost, 6u);
  EXPECT_EQ(Parse({"http://a/"})->maxFiles, 1000000u);
  EXPECT_EQ(Parse({"http://a/"})->maxFolders, 100000u);
  EXPECT_FALSE(Parse({"http://a/"})->recursive);
  EXPECT_TRUE(Parse({"-r", "http://a/"})->recursive);
  EXPECT_TRUE(Parse({"http://a/", "--recursive"})->recursive);
}

TEST(CliOptions, OneAddressAloneIsNoList) {
  struct Case {
    std::vector<std::string> arguments;
    bool valid;
    bool list;
  };
  const Case cases[] = {
      {{"http://a/"}, true, false},
      {{"--json", "http://a/"}, true, false},
      {{"http://a/", "http://b/"}, true, true},
      {{"--input", "-"}, true, true},
      {{"--input", "list", "http://a/"}, true, true},
      {{"--total", "http://a/"}, true, true},
      {{"--", "--input"}, true, false},
      {{}, false, false},
      {{"--input"}, false, false},
      {{"--input", "a", "--input", "b"}, false, false},
      {{"--parallel"}, false, false},
      {{"--json"}, false, false},
  };
  for (const Case& c : cases) {
    std::ostringstream complaints;
    const auto options = CliOptions::Parse(c.arguments, complaints);
    ASSERT_EQ(options.has_value(), c.valid) << ::testing::PrintToString(c.arguments);
    if (options) EXPECT_EQ(options->IsList(), c.list) << ::testing::PrintToString(c.arguments);
  }
  EXPECT_TRUE(CliOptions::AsksQuiet({"--bogus", "--quiet"}));
  EXPECT_TRUE(CliOptions::AsksQuiet({"http://a/", "--quiet", "--parallel"}));
  EXPECT_FALSE(CliOptions::AsksQuiet({"--", "--quiet"}));
  EXPECT_FALSE(CliOptions::AsksQuiet({"--language", "--quiet", "http://a/"})) << "a value, not the option";
}

TEST(CliOptions, ValuesAndAddressesStandWhereverTheUserPutsThem) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> addresses;
    std::optional<std::string> languageFile, inputFile;
    unsigned parallel = CliOptions::kDefaultParallel;
    bool json = false;
  };
  const Case cases[] = {
      {{"--language", "de.lng", "a"}, {"a"}, "de.lng", {}},
      {{"--language=de.lng", "a"}, {"a"}, "de.lng", {}},
      {{"--language=", "a"}, {"a"}, "", {}},
      {{"--lang=de.lng", "a"}, {"a"}, "de.lng", {}},  // a unique beginning of the name
      {{"--input", "-"}, {}, {}, "-"},
      {{"a", "--input=list", "b"}, {"a", "b"}, {}, "list"},
      {{"--parallel", "4", "a"}, {"a"}, {}, {}, 4},
      {{"a", "--parallel=4"}, {"a"}, {}, {}, 4},
      // a value is taken as given, even one that looks like an option
      {{"--language", "--json", "a"}, {"a"}, "--json", {}},
      {{"a", "--json", "b", "--human", "c"}, {"a", "b", "c"}, {}, {}, CliOptions::kDefaultParallel, true},
      {{"-"}, {"-"}, {}, {}},
      {{"a", "--", "-b", "--json", "--"}, {"a", "-b", "--json", "--"}, {}, {}},
      {{"--", "--input", "x"}, {"--input", "x"}, {}, {}},
  };
  for (const Case& c : cases) {
    const auto options = Parse(c.arguments);
    ASSERT_TRUE(options) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(options->addresses, c.addresses) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(options->languageFile, c.languageFile) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(options->inputFile, c.inputFile) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(options->parallel, c.parallel) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(options->json, c.json) << ::testing::PrintToString(c.arguments);
  }
}

TEST(CliOptions, EverySwitchHasItsMeaning) {
  const auto all = Parse({"--no-group", "--https", "--human", "--fallback", "--json", "--total", "--quiet", "a"});
  ASSERT_TRUE(all);
  EXPECT_FALSE(all->groupDigits);
  EXPECT_TRUE(all->askHttps && all->human && all->askSizeOtherWays && all->json && all->total && all->quiet);
  EXPECT_FALSE(all->help || all->version);
  const auto none = Parse({"a"});
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->groupDigits);
  EXPECT_FALSE(none->askHttps || none->human || none->askSizeOtherWays || none->json || none->total || none->quiet);

  struct Case {
    std::vector<std::string> arguments;
    bool help, version;
  };
  const Case cases[] = {
      {{"-h"}, true, false},        {{"--help"}, true, false}, {{"-V"}, false, true},
      {{"--version"}, false, true}, {{"-hV"}, true, true},     {{"-V", "-h"}, true, true},
  };
  // Each after a command line that getopt left in the middle of a bundle of letters:
  // its place there must not carry over.
  const std::vector<std::string> interrupted = {"-xV"};
  for (const Case& c : cases) {
    std::ostringstream ignored;
    EXPECT_FALSE(CliOptions::Parse(interrupted, ignored));
    const auto options = Parse(c.arguments);
    ASSERT_TRUE(options) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(options->help, c.help) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(options->version, c.version) << ::testing::PrintToString(c.arguments);
  }
}

// The table is made from the option files; an option given a file but no meaning here would
// be refused as if it did not exist.
TEST(CliOptions, EveryOptionOfTheTableIsUnderstood) {
  for (const option* entry = CliOptionTable::kOptions; entry->name != nullptr; ++entry) {
    const std::string name = "--" + std::string(entry->name);
    const std::string given = entry->has_arg == required_argument ? name + "=1" : name;
    std::ostringstream complaints;
    const bool taken = CliOptions::Parse({given, "http://a/"}, complaints).has_value();
    // A value of "1" may be wrong for the option, but then the complaint names the option.
    if (!taken) EXPECT_TRUE(complaints.str().starts_with("quorvane-size: invalid " + name)) << complaints.str();
  }
}

// One line that names what is wrong and points to --help; never the whole usage.
TEST(CliOptions, AWrongCommandLineGetsOneLineNamingTheProblem) {
  struct Case {
    std::vector<std::string> arguments;
    std::string problem;
  };
  const Case cases[] = {
      {{"--bogus", "a"}, "unrecognized option '--bogus'"},
      {{"a", "--bogus=1"}, "unrecognized option '--bogus'"},
      {{"--h", "a"}, "ambiguous option '--h'"},
      {{"--json=1", "a"}, "option '--json' takes no value"},
      {{"--help=1"}, "option '--help' takes no value"},
      {{"-z", "a"}, "invalid option '-z'"},
      {{"-hz"}, "invalid option '-z'"},
      {{"a", "-x"}, "option '--proxy' requires a value"},
      {{"--retry", "11", "a"}, "invalid --retry value '11' (0 to 10)"},
      {{"-m", "0", "a"}, "invalid --max-time value '0' (seconds, above 0, at most 86400)"},
      {{"--input"}, "option '--input' requires a value"},
      {{"a", "--language"}, "option '--language' requires a value"},
      {{"a", "--parallel"}, "option '--parallel' requires a value"},
      {{"--parallel", "0", "a"}, "invalid --parallel value '0' (1 to 256)"},
      {{"--input", "a", "--input=b"}, "option '--input' given more than once"},
      {{}, "missing address"},
      {{"--json", "--"}, "missing address"},
  };
  for (const Case& c : cases) {
    std::ostringstream complaints;
    EXPECT_FALSE(CliOptions::Parse(c.arguments, complaints)) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(complaints.str(),
              "quorvane-size: " + c.problem + "; Try 'quorvane-size --help' for more information.\n");
  }
}

TEST(CliOptions, SecondsTakeDecimalFractionsAboveZero) {
  struct Case {
    std::string text;
    std::optional<long> milliseconds;  // nothing: refused
  };
  const Case cases[] = {
      {"2", 2000},       {"0.5", 500},      {".25", 250},     {"1.0001", 1001}, {"0.0001", 1},
      {"86400", 86'400'000}, {"10.250", 10'250},
      {"0", {}},         {"0.000", {}},     {"", {}},         {".", {}},        {"1.", {}},
      {"-1", {}},        {"+1", {}},        {"1e3", {}},      {"1,5", {}},      {" 1", {}},
      {"86400.001", {}}, {"99999999999999999999", {}},        {"0x10", {}},     {"1.2.3", {}},
  };
  for (const Case& c : cases) {
    const auto parsed = CliOptions::ParseSeconds(c.text);
    ASSERT_EQ(parsed.has_value(), c.milliseconds.has_value()) << "'" << c.text << "'";
    if (parsed) EXPECT_EQ(parsed->count(), *c.milliseconds) << "'" << c.text << "'";
  }
}

TEST(CliOptions, AHeaderIsANameAColonAndNoLineBreak) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"Authorization: Bearer abc", true}, {"X-Empty:", true}, {"Referer:http://a/", true},
      {"x!#$%&'*+-.^_`|~9: v", true},      {"Value: with\ttab", true},
      {"NoColon", false},                  {": no name", false}, {"Two words: v", false},
      {"X: a\r\nInjected: b", false},      {"X: a\nb", false},   {"X: a\r", false},
      {std::string("X: a\0b", 6), false},  {"(X): v", false},    {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CliOptions::IsHeader(c.text), c.valid) << ::testing::PrintToString(c.text);
}

TEST(CliOptions, RequestOptionsBecomeHowEachAddressIsAsked) {
  const auto options = Parse({"-m", "2.5", "--connect-timeout=0.75", "--retry", "3", "-x", "http://proxy:3128",
                              "--noproxy", "localhost,.lan", "-A", "probe/1", "-H", "A: 1", "--header", "B: 2",
                              "http://a/"});
  ASSERT_TRUE(options);
  const InternetOptions connection = options->Connection();
  EXPECT_EQ(connection.queryDeadline.count(), 2500);
  EXPECT_EQ(connection.connectTimeout.count(), 750);
  EXPECT_EQ(connection.retries, 3u);
  EXPECT_EQ(connection.proxy, "http://proxy:3128");
  EXPECT_EQ(connection.noProxy, "localhost,.lan");
  EXPECT_EQ(connection.userAgent, "probe/1");
  EXPECT_EQ(connection.headers, (std::vector<std::string>{"A: 1", "B: 2"}));

  // Logins and cookies, read where curl will take them; a password left out is to be asked.
  const std::string cookieFile = ::testing::TempDir() + "/cli-cookies.txt";
  {
    std::ofstream(cookieFile) << "a.test\tFALSE\t/\tFALSE\t0\tsid\t1\n";
  }
  const auto logins = Parse({"-u", "me:pa:ss", "-b", "x=1", "--cookie", cookieFile, "-b", "y=2", "http://a/"});
  ASSERT_TRUE(logins);
  const InternetOptions withLogins = logins->Connection();
  EXPECT_EQ(withLogins.login, "me:pa:ss");
  EXPECT_FALSE(logins->askPassword);
  EXPECT_EQ(withLogins.inlineCookies, "x=1; y=2");
  ASSERT_TRUE(withLogins.cookieLines);
  EXPECT_EQ(*withLogins.cookieLines, std::vector<std::string>{"a.test\tFALSE\t/\tFALSE\t0\tsid\t1"});
  EXPECT_TRUE(Parse({"--user", "me", "http://a/"})->askPassword);

  const InternetOptions defaults = Parse({"http://a/"})->Connection();
  EXPECT_FALSE(defaults.login || defaults.netrcFile || defaults.cookieLines || defaults.inlineCookies);
  EXPECT_EQ(defaults.queryDeadline, InternetOptions{}.queryDeadline);
  EXPECT_EQ(defaults.retries, 0u);
  EXPECT_FALSE(defaults.proxy);
  EXPECT_EQ(defaults.userAgent, "Quorvane");

  const std::vector<std::vector<std::string>> wrong = {
      {"--retry", "11", "http://a/"},   {"--retry", "-1", "http://a/"}, {"-m", "0", "http://a/"},
      {"-m", "soon", "http://a/"},      {"--connect-timeout", "", "http://a/"},
      {"-H", "X a", "http://a/"},       {"-H", "X: a\r\nY: b", "http://a/"},
      {"-A", "a\nb", "http://a/"},      {"-x", "http://p/\r\n", "http://a/"}, {"http://a/", "-H"},
  };
  for (const auto& arguments : wrong) {
    std::ostringstream complaints;
    EXPECT_FALSE(CliOptions::Parse(arguments, complaints)) << ::testing::PrintToString(arguments);
    const std::string said = complaints.str();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
}
