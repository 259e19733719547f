#include <gtest/gtest.h>

#include <sstream>

#include "cli/CliOptions.h"

namespace {

std::optional<CliOptions> Parse(const std::vector<std::string>& arguments) {
  std::ostringstream complaints;
  auto options = CliOptions::Parse(arguments, complaints);
  EXPECT_EQ(complaints.str(), "") << ::testing::PrintToString(arguments);
  return options;
}

}  // namespace

TEST(CliOptions, ParallelCountsTakeDigitsWithinTheirRange) {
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
    EXPECT_EQ(c.option == "--parallel" ? options->parallel : options->parallelHost, *c.count);
  }
  EXPECT_EQ(Parse({"http://a/"})->parallel, CliOptions::kDefaultParallel);
  EXPECT_EQ(Parse({"http://a/"})->parallelHost, 6u);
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
      {{"-x", "a"}, "invalid option '-x'"},
      {{"-hx"}, "invalid option '-x'"},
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
