// Makes a shell's completion script from its template, with the options of both
// programs read from their option tables and --help:
//   generate_completion bash|zsh|fish TEMPLATE OUTPUT DATA_DIRECTORY DATA_FROM_PROGRAM

#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>

#include "host/completion_options.h"

int main(int argumentCount, char** arguments) {
  using tarnwell::Shell;
  const std::string_view shellName = argumentCount > 1 ? arguments[1] : "";
  if (argumentCount != 6 || (shellName != "bash" && shellName != "zsh" && shellName != "fish")) {
    std::cerr << "usage: generate_completion bash|zsh|fish TEMPLATE OUTPUT DATA_DIRECTORY DATA_FROM_PROGRAM\n";
    return 2;
  }
  const Shell shell = shellName == "zsh" ? Shell::Zsh : shellName == "fish" ? Shell::Fish : Shell::Bash;
  std::ifstream input(arguments[2]);
  std::stringstream scriptTemplate;
  scriptTemplate << input.rdbuf();
  std::ofstream output(arguments[3]);
  output << tarnwell::completionScript(scriptTemplate.str(), shell, arguments[4], arguments[5]);
  output.close();
  if (!input || !output) {
    std::cerr << "generate_completion: cannot make " << arguments[3] << " from " << arguments[2] << "\n";
    return 1;
  }
  return 0;
}
