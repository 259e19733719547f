#pragma once

#include <cstdint>
#include <optional>
#include <string>

class LanguageTable;

// The status texts of a size query, by string ID.
namespace SizeQueryMessages {

enum Id : std::uint32_t {
  kBadAddress = 1002,
  kConnecting = 1003,
  kConnectionFailed = 1004,
  kConnected = 1005,
  kNotFound = 1006,
  kNotSupported = 1007,
  kRequestError = 1008,
  kServerError = 1009,
  kUnknownError = 1010,
  kUnknownErrorCode = 1011,  // template: the status code
  kAnswerReceived = 1012,
  kSizeQueryError = 1013,    // template: the error code
  kAskingAnotherWay = 1014,  // the server gave no size; asking it in another way
  kFolder = 1015,            // the address names a folder, which has no size
  kReadingFolder = 1016,     // a folder is walked and its files added up
  kFolderTotal = 1017,       // template: the number of files added up
  kFolderTotalWithout = 1018,  // template: how many files (or folders) gave no size
  kFolderTotalPartial = 1019,  // template: the file bound the walk stopped at
  kAddingUp = 1020,            // template: files found and bytes so far, "%s" each (FormatWalkProgress)
  kFolderTotalFolderBound = 1021,  // template: the folder bound the walk stopped at
  kFolderTooLarge = 1022,          // the folder's page or listing is too large to read
  kFolderTooSlow = 1023,           // the folder's page or listing did not come in time
  kNotAFolderIndex = 1024,         // a web page, but no folder's index: not walked
  kWebPage = 1025,                 // template: the length of the page sent where a file was asked for
  kAnswerCompressed = 1026,        // template (%s): how the body was compressed; the length is as sent
  kLoginNeeded = 1027,             // template: the status (401 the server's, 407 the proxy's)
  kFileNotRead = 1028,             // template (%s): a login or cookie file that cannot be read
  kLastMessage = kFileNotRead,
};

// The built-in (Russian) text of a message.
const std::string& BuiltInText(Id id);
// The language table's text for `id`, else the built-in one.
std::string Text(const LanguageTable& texts, Id id);

struct HttpVerdict {
  Id message;
  bool failed;  // the size must not be shown
};

// Chooses the final message of an HTTP query from what the answer's head gave.
HttpVerdict ChooseHttpVerdict(std::optional<std::uint32_t> statusCode, bool hasLength);

}  // namespace SizeQueryMessages
