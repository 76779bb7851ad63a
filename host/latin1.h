// The module's one conversion of its UTF-8 source texts into the Latin-1 bytes it hands to the
// host, writes into files and shows in dialogs. Done at compile time: a text with a character
// outside Latin-1 does not compile.
#pragma once

#include <cstddef>

template <std::size_t N>
struct Latin1Text {
  char bytes[N]{};
  std::size_t length = 0;

  consteval explicit Latin1Text(const char (&utf8)[N]) {
    std::size_t out = 0;
    for (std::size_t i = 0; i + 1 < N;) {
      const auto lead = static_cast<unsigned char>(utf8[i]);
      if (lead < 0x80) {
        bytes[out++] = static_cast<char>(lead);
        i += 1;
      } else if ((lead == 0xC2 || lead == 0xC3) && i + 2 < N) {
        const auto trail = static_cast<unsigned char>(utf8[i + 1]);
        if ((trail & 0xC0) != 0x80) throw "not UTF-8";
        bytes[out++] = static_cast<char>(((lead & 0x03) << 6) | (trail & 0x3F));
        i += 2;
      } else {
        throw "character outside Latin-1";
      }
    }
    length = out;
  }

  constexpr const char* c_str() const { return bytes; }
  constexpr operator const char*() const { return bytes; }
};

// latin1("Bild wählen:") is the Latin-1 text as a constant.
template <std::size_t N>
consteval Latin1Text<N> latin1(const char (&utf8)[N]) {
  return Latin1Text<N>(utf8);
}
