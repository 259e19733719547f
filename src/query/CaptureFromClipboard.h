#pragma once

#include <cstddef>
#include <string>

// The longest text the window takes for an address, in bytes. Real addresses stay far below
// it; a text beyond it is a document copied by mistake, and a line edit holding megabytes
// costs hundreds of MiB and seconds per keystroke.
constexpr std::size_t kMaxAddressBytes = 64 * 1024;

// What the window does with a text taken from the clipboard, decided without any window.
struct ClipboardCapture {
  enum class Verdict {
    SameAsUrlBox,  // the URL box already holds it: nothing at all changes
    Take,          // an HTTP or FTP address: it goes into the URL box
    Reject,        // anything else: the status line is cleared (and the paste button says why)
  };
  Verdict verdict;
  std::string address;  // the text as it will stand in the URL box ("www." gets "http://")
};

// Whether a size query asks the address: http and ftp, https only when the user asks https
// too, as curl reads them (no blanks, no control bytes).
bool IsAskedAddress(const std::string& address, bool askHttps);

// The clipboard's text is taken as it comes: no trimming; the only change is "http://" in
// front of a text that begins with "www.". An https address is taken only when the user asks
// https addresses too. A text longer than kMaxAddressBytes is no address (its `address` is
// left empty rather than copied).
ClipboardCapture CaptureFromClipboard(const std::string& clipboardText, const std::string& urlBoxText,
                                      bool askHttps = false);
