/*
 * Builds the line for an address that was not asked, with the reason chosen by whether the address
 * parses as https.
 */
#include "cli/NotAskedLine.h"

#include "cli/CliSizeView.h"
#include "net/ParsedUrl.h"

std::string NotAskedLine(const std::string& address) {
  const auto url = ParsedUrl::Parse(address);
  // An address that does not parse gets the general reason.
  const char* why = url && url->service == ServiceType::Https
                        ? "https addresses are asked only with --https"
                        : "only http and ftp addresses are asked (https ones with --https)";
  return "quorvane-size: " + CliSizeView::OneLine(address) + ": not asked: " + why + "\n";
}
