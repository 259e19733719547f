#pragma once

#include <optional>
#include <string>
#include <string_view>

// Whether an answer is a web page where a file was asked for: its media type is HTML
// (text/html, application/xhtml+xml) and the address asked does not itself name a page.
// A page is named by a path that ends in "/" or whose last segment ends in .htm, .html,
// .xhtml, .shtml, .php, .asp, .aspx or .jsp (any case). A login or firewall page sent in a
// download's place is such an answer; its length is no file's size.
// `askedPath` is the path of the address the user gave (before any redirect), without its
// query; `contentType` the answer's Content-Type as sent, parameters and all.
bool IsPageForAFile(std::string_view askedPath, const std::optional<std::string>& contentType);
