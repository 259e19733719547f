#pragma once

// What both copied-link fuzz targets hold every list to: it keeps its bounds, names each
// address once, and names only addresses a query asks, unchanged by the choice of https but
// for the https addresses themselves.
#include <libxml/xmlstring.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "net/ParsedUrl.h"
#include "query/CaptureFromClipboard.h"
#include "query/CopiedLinks.h"

namespace copied_links_checks {

[[noreturn]] inline void Fail(const char* what, const std::string& address) {
  std::fprintf(stderr, "invariant broken: %s: %s\n", what, address.c_str());
  std::abort();
}

inline bool HasBlankOrControlByte(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f) return true;
  }
  return false;
}

inline void CheckAddress(const std::string& address, bool askHttps) {
  if (address.size() > kMaxAddressBytes) Fail("longer than the URL box takes", address);
  if (HasBlankOrControlByte(address)) Fail("a blank or control byte", address);
  if (!xmlCheckUTF8(reinterpret_cast<const xmlChar*>(address.c_str()))) Fail("no valid UTF-8", address);
  const auto parsed = ParsedUrl::Parse(address);
  if (!parsed) Fail("no address a query reads", address);
  const bool asked = parsed->service == ServiceType::Http || parsed->service == ServiceType::Ftp ||
                     (parsed->service == ServiceType::Https && askHttps);
  if (!asked) Fail("a scheme that is not asked", address);
}

inline void CheckList(const CopiedLinkList& list, bool askHttps) {
  if (list.addresses.size() > CopiedLinks::kMostLinks) Fail("more than the bound", "");
  if (list.leftOut > 0 && list.addresses.size() < CopiedLinks::kMostLinks) Fail("left out below the bound", "");
  if (list.leftOut > CopiedLinks::kMostWeighed - CopiedLinks::kMostLinks) Fail("counted past its bound", "");
  std::set<std::string> seen;
  for (const std::string& address : list.addresses) {
    CheckAddress(address, askHttps);
    if (!seen.insert(address).second) Fail("listed twice", address);
  }
}

// Without https the list is the one with https, less its https addresses (when no bound cut
// either short, for a bound counts what the other list leaves out).
inline void CheckHttpsChoice(const CopiedLinkList& without, const CopiedLinkList& with) {
  if (without.readInPart || with.readInPart || with.leftOut > 0) return;
  std::vector<std::string> expected;
  for (const std::string& address : with.addresses)
    if (!address.starts_with("https://")) expected.push_back(address);
  if (expected != without.addresses) Fail("https changed what else is listed", "");
}

inline void CheckBothChoices(std::string_view copy, CopiedLinkList (*read)(std::string_view, bool)) {
  const CopiedLinkList without = read(copy, false);
  const CopiedLinkList with = read(copy, true);
  CheckList(without, false);
  CheckList(with, true);
  CheckHttpsChoice(without, with);
}

}  // namespace copied_links_checks
