/*
 * Measures the formatted text with a first vsnprintf call, then prints it into the enlarged
 * string.
 */
#include "files/text_format.h"

#include <cstdarg>
#include <cstdio>

void appendFormat(std::string& out, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list again;
  // The measuring call uses up arguments, so the printing call needs its own copy.
  va_copy(again, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  if (length > 0) {
    const std::size_t at = out.size();
    // The extra byte takes vsnprintf's terminator and is cut off again below.
    out.resize(at + static_cast<std::size_t>(length) + 1);
    std::vsnprintf(out.data() + at, static_cast<std::size_t>(length) + 1, format, again);
    out.resize(at + static_cast<std::size_t>(length));
  }
  va_end(again);
}
