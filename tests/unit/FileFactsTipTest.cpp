/*
 * Checks that FileFactsTipLines turns an AnswerFacts into tip lines, one per fact the server gave,
 * in the order name, type, change time, range support, redirect target. The first test reads the
 * texts a default LanguageTable holds; the second loads a language file whose entries 10 to 15
 * replace each line's text. Both pin the time zone so the change time prints the same on any
 * machine.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "TestServers.h"
#include "TimeZoneForTest.h"
#include "mainwindow/FileFactsTip.h"
#include "texts/LanguageTable.h"

namespace {

AnswerFacts AllFacts() {
  AnswerFacts facts;
  facts.finalAddress = "http://mirror.example/pub/disc.iso";
  facts.redirected = true;
  facts.contentType = "application/x-iso9660-image";
  facts.lastModified = 1714564800;  // 2024-05-01T12:00:00Z
  facts.acceptsRanges = true;
  facts.fileName = "disc.iso";
  return facts;
}

}  // namespace

// Each fact the server gave is a line, in a fixed order; one it did not give has none.
TEST(FileFactsTip, GivesALineForEachFactTheServerGave) {
  // Three hours east of UTC turns the 12:00 UTC change time into the expected 15:00.
  const TimeZoneForTest zone(kThreeHoursEastOfUtc);
  const LanguageTable builtIn;
  AnswerFacts notRedirected = AllFacts();
  notRedirected.redirected = false;
  AnswerFacts refusesRanges;
  refusesRanges.finalAddress = "http://a/f";
  // A refusal of ranges still gives a line of its own, while a final address without redirected
  // set gives none.
  refusesRanges.acceptsRanges = false;
  AnswerFacts blankType;
  // Whitespace alone counts as no type; a type with parameters is trimmed at its ends but keeps
  // its parameters.
  blankType.contentType = "  ";
  AnswerFacts typeWithParameters;
  typeWithParameters.contentType = " text/plain; charset=utf-8 ";
  struct Case {
    const char* name;
    AnswerFacts facts;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"all of them",
       AllFacts(),
       {"Имя файла: disc.iso", "Тип: application/x-iso9660-image", "Изменён: 2024-05-01 15:00",
        "Докачка поддерживается", "Перенаправлен на: http://mirror.example/pub/disc.iso"}},
      {"the address asked needs no line",
       notRedirected,
       {"Имя файла: disc.iso", "Тип: application/x-iso9660-image", "Изменён: 2024-05-01 15:00",
        "Докачка поддерживается"}},
      {"Accept-Ranges: none", refusesRanges, {"Докачка не поддерживается"}},
      {"nothing said", AnswerFacts{}, {}},
      {"an empty media type", blankType, {}},
      {"a media type as sent", typeWithParameters, {"Тип: text/plain; charset=utf-8"}},
  };
  for (const Case& c : cases) EXPECT_EQ(FileFactsTipLines(c.facts, builtIn), c.lines) << c.name;
}

// Each line is its own text of the language file.
TEST(FileFactsTip, TakesItsTextsFromTheLanguage) {
  const TimeZoneForTest zone(kThreeHoursEastOfUtc);
  const std::string folder = MakeTempFolder();
  std::ofstream(folder + "/tip.lng") << "10=name %s\n11=type %s\n12=changed %s\n13=resumable\n14=whole only\n"
                                        "15=from %s\n";
  LanguageTable texts;
  ASSERT_TRUE(texts.LoadFromPath(folder + "/tip.lng", true));
  // The table must hold its texts after loading, since the folder is gone before they are used.
  std::filesystem::remove_all(folder);
  const std::vector<std::string> lines = {"name disc.iso", "type application/x-iso9660-image",
                                          "changed 2024-05-01 15:00", "resumable",
                                          "from http://mirror.example/pub/disc.iso"};
  EXPECT_EQ(FileFactsTipLines(AllFacts(), texts), lines);
  AnswerFacts whole;
  whole.acceptsRanges = false;
  // Entry 14 shows only when ranges are refused, in place of entry 13.
  EXPECT_EQ(FileFactsTipLines(whole, texts), std::vector<std::string>{"whole only"});
}
