/*
 * Sorts clipboard text into a verdict. Oversize text is rejected, and text equal to the URL box is
 * returned as is. Other text is taken only when it parses as an asked address.
 */
#include "query/CaptureFromClipboard.h"

#include "net/ParsedUrl.h"
#include "query/QuerySizeThread.h"

ClipboardCapture CaptureFromClipboard(const std::string& clipboardText, const std::string& urlBoxText,
                                      bool askHttps) {
  if (clipboardText.size() > kMaxAddressBytes) return {ClipboardCapture::Verdict::Reject, {}};
  std::string address = CompleteQueryAddress(clipboardText);
  if (address.size() > kMaxAddressBytes) return {ClipboardCapture::Verdict::Reject, {}};
  if (address == urlBoxText) return {ClipboardCapture::Verdict::SameAsUrlBox, std::move(address)};
  const bool asked = IsAskedAddress(address, askHttps);
  return {asked ? ClipboardCapture::Verdict::Take : ClipboardCapture::Verdict::Reject, std::move(address)};
}

bool IsAskedAddress(const std::string& address, bool askHttps) {
  const auto parsed = ParsedUrl::Parse(address);
  return parsed && (parsed->service == ServiceType::Http || parsed->service == ServiceType::Ftp ||
                    (parsed->service == ServiceType::Https && askHttps));
}
