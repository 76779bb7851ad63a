#include "ui/default_file_name.h"

std::string defaultFileName(const char* imageFileName, const char* extension) {
  std::string name = imageFileName != nullptr ? imageFileName : "";
  // The last "." of the whole text, even one in a folder name.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return name;
  name.resize(dot);
  name += extension;
  return name;
}
