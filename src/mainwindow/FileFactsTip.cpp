#include "mainwindow/FileFactsTip.h"

#include <ctime>

#include "core/TrimBlanks.h"
#include "texts/LanguageTable.h"
#include "texts/NumberTemplate.h"

namespace {

std::string LocalTime(std::int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm local{};
  char text[32];
  if (!localtime_r(&time, &local) || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) == 0) return {};
  return text;
}

}  // namespace

std::vector<std::string> FileFactsTipLines(const AnswerFacts& facts, const LanguageTable& texts) {
  std::vector<std::string> lines;
  const auto add = [&](std::uint32_t id, const char* builtIn, const std::string& value) {
    if (!value.empty()) lines.push_back(FillTemplate(texts.Text(id, builtIn), 's', {value}));
  };
  if (facts.fileName) add(kFileNameTipId, kFileNameTipBuiltIn, *facts.fileName);
  if (facts.contentType) add(kMediaTypeTipId, kMediaTypeTipBuiltIn, std::string(TrimBlanks(*facts.contentType)));
  if (facts.lastModified) add(kLastModifiedTipId, kLastModifiedTipBuiltIn, LocalTime(*facts.lastModified));
  if (facts.acceptsRanges) {
    const bool resumable = *facts.acceptsRanges;
    lines.push_back(texts.Text(resumable ? kResumableTipId : kNotResumableTipId,
                               resumable ? kResumableTipBuiltIn : kNotResumableTipBuiltIn));
  }
  if (facts.redirected) add(kRedirectedTipId, kRedirectedTipBuiltIn, facts.finalAddress);
  return lines;
}
