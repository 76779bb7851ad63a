// cadhost: a small CAD host program.
#include <clocale>
#include <string>
#include <vector>

#include "cadhost/app/program.h"

int main(int argc, char** argv) {
  // Like any program, cadhost adopts the user's locale; its own number input and output do not
  // depend on it.
  std::setlocale(LC_ALL, "");
  return cadhost::runProgram(std::vector<std::string>(argv + 1, argv + argc));
}
