#include "cadhost/dxf/writer.h"

#include <cerrno>
#include <unistd.h>

namespace cadhost {

void appendTag(std::string& out, const Tag& tag) {
  out.append(tag.codeData, tag.codeSize);
  out.append((tag.lineEnds & Tag::kCodeCrLf) ? "\r\n" : "\n");
  out.append(tag.valueData, tag.valueSize);
  if ((tag.lineEnds & Tag::kValueNoLineEnd) == 0) out.append((tag.lineEnds & Tag::kValueCrLf) ? "\r\n" : "\n");
}

std::string formatGroupCode(int code) {
  std::string text = std::to_string(code);
  if (text.size() < 3) text.insert(0, 3 - text.size(), ' ');
  return text;
}

bool writeAll(int fd, std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

} // namespace cadhost
