/*
 * Turns a server answer's facts into tip lines in a fixed order, each text from the language table
 * or its built-in default.
 */
#include "mainwindow/FileFactsTip.h"

#include "core/TrimBlanks.h"
#include "texts/LanguageTable.h"
#include "texts/NumberTemplate.h"
#include "texts/TimeText.h"

std::vector<std::string> FileFactsTipLines(const AnswerFacts& facts, const LanguageTable& texts) {
  std::vector<std::string> lines;
  const auto add = [&](const FileFactsTipText& line, const std::string& value) {
    // An empty value, such as a blank-only media type after trimming, gives no line.
    if (!value.empty()) lines.push_back(FillTemplate(texts.Text(line.id, line.builtIn), 's', {value}));
  };
  if (facts.fileName) add(kFileNameTip, *facts.fileName);
  if (facts.contentType) add(kMediaTypeTip, std::string(TrimBlanks(*facts.contentType)));
  if (facts.lastModified) add(kLastModifiedTip, LocalTimeText(*facts.lastModified, "%Y-%m-%d %H:%M"));
  if (facts.acceptsRanges) {
    // Present either way it gives a line; these two texts have no %s to fill.
    const FileFactsTipText& line = *facts.acceptsRanges ? kResumableTip : kNotResumableTip;
    lines.push_back(texts.Text(line.id, line.builtIn));
  }
  if (facts.redirected) add(kRedirectedTip, facts.finalAddress);
  return lines;
}
