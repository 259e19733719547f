#pragma once

#include <string>
#include <string_view>

// A control's text as it reads aloud: "&" marks the access key of the letter after it and is
// dropped, "&&" is one "&" ("&URL:" reads "URL:", "Save && go" reads "Save & go").
std::string WithoutAccessKey(std::string_view text);
