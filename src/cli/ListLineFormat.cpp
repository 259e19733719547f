/*
 * Turns one query report into a list line. JsonLine fills an ordered JSON object key by key, so
 * the keys come out in that order, with absent facts as null. The dumped text then goes through
 * WithExactSize, which puts a size beyond 64 bits in as its exact digits. TsvLine hands straight
 * to ListLine::Tsv.
 */
#include "cli/ListLineFormat.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "query/ListLine.h"
#include "texts/FileSizeFormat.h"
#include "texts/TimeText.h"

namespace {

using Json = nlohmann::ordered_json;

template <typename T>
Json OrNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// All bits set: the largest 64-bit value.
constexpr std::uint64_t kMost64 = ~std::uint64_t{0};

// The library writes numbers of 64 bits at most, and a double would round a folder's
// total past that: such a size is written as null, then put in as its exact digits. A
// quote inside a string is always escaped, so the key's own `"size":null` is the only one.
std::string WithExactSize(std::string line, const std::optional<ByteTotal>& size) {
  // An absent size, or one that fits, is already in the line as null or as the number.
  if (!size || *size <= kMost64) return line;
  static const std::string kNullSize = "\"size\":null";
  const auto at = line.find(kNullSize);
  // If the key is not found, the line stays as it was.
  if (at != std::string::npos) line.replace(at, kNullSize.size(), "\"size\":" + ExactDigits(*size));
  return line;
}

}  // namespace

const char* OutcomeName(SizeQueryOutcome outcome) {
  switch (outcome) {
    case SizeQueryOutcome::SizeShown: return "size";
    case SizeQueryOutcome::BadAddress: return "bad-address";
    case SizeQueryOutcome::OtherService: return "not-asked";
    case SizeQueryOutcome::Folder: return "folder";
    case SizeQueryOutcome::Page: return "page";
    // Refused and NoSize both come out as "no-size", as does any value not listed.
    case SizeQueryOutcome::Refused:
    case SizeQueryOutcome::NoSize: break;
  }
  return "no-size";
}

std::string IsoUtcTime(std::int64_t seconds) { return UtcTimeText(seconds, "%Y-%m-%dT%H:%M:%SZ"); }

std::string TsvLine(const std::string& address, const SizeQueryReport& report, bool human) {
  return ListLine::Tsv(address, report, human);
}

std::string JsonLine(const std::string& address, const SizeQueryReport& report) {
  const AnswerFacts& facts = report.facts;
  Json line;
  line["address"] = address;
  // An empty final address is null rather than "".
  line["final_address"] = facts.finalAddress.empty() ? Json(nullptr) : Json(facts.finalAddress);
  // Sizes beyond 64 bits stay null here; WithExactSize fills them in.
  line["size"] = report.size && *report.size <= kMost64 ? Json(static_cast<std::uint64_t>(*report.size)) : Json(nullptr);
  line["verdict"] = report.verdict ? Json(report.verdictText) : Json(nullptr);
  line["verdict_id"] = report.verdict ? Json(static_cast<std::uint32_t>(*report.verdict)) : Json(nullptr);
  line["outcome"] = OutcomeName(report.outcome);
  line["status"] = OrNull(facts.replyCode);
  line["content_type"] = OrNull(facts.contentType);
  const std::string modified = facts.lastModified ? IsoUtcTime(*facts.lastModified) : std::string();
  // A text that comes out empty is null too, like an absent time.
  line["last_modified"] = modified.empty() ? Json(nullptr) : Json(modified);
  line["accepts_ranges"] = OrNull(facts.acceptsRanges);
  line["content_encoding"] = OrNull(facts.contentEncoding);
  line["file_name"] = OrNull(facts.fileName);
  // These keys appear only when the report has a page length or a folder.
  if (report.pageLength) line["length"] = *report.pageLength;
  if (const auto& folder = report.folder) {
    line["files"] = folder->files;
    line["folders"] = folder->folders;
    line["without_size"] = folder->withoutSize;
    line["partial"] = folder->partial;
  }
  // An indent of -1 gives one line. Invalid UTF-8 is replaced with U+FFFD instead of making the
  // dump throw.
  return WithExactSize(line.dump(-1, ' ', false, Json::error_handler_t::replace), report.size);
}
