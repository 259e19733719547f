#include "mainwindow/AccessKeyText.h"

std::string WithoutAccessKey(std::string_view text) {
  std::string read;
  read.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && ++i == text.size()) break;  // a mark with no letter after it
    read += text[i];
  }
  return read;
}
