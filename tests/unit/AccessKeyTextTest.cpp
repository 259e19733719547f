#include <gtest/gtest.h>

#include "mainwindow/AccessKeyText.h"

TEST(AccessKeyText, TheMarkIsDroppedAndADoubledOneIsKept) {
  struct Case {
    const char *text, *read;
  };
  const Case cases[] = {
      {"&URL:", "URL:"},   {"Ask for the file size", "Ask for the file size"},
      {"Ask &https addresses too", "Ask https addresses too"},
      {"Save && go", "Save & go"}, {"&&&Both", "&Both"}, {"end&", "end"}, {"&", ""}, {"", ""},
      {"&Размер:", "Размер:"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithoutAccessKey(c.text), c.read) << c.text;
}
