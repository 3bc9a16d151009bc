#pragma once
// The program's own command line: --version and --help, nothing else. Qt's options
// (-platform, -style, -reverse, ...) belong to Qt: QApplication takes them out of the
// arguments, and only what it leaves is the program's.

#include <optional>
#include <string>

namespace orv {

// Answers the command line, or returns nothing when the program is to start.
// Called twice: before QApplication exists it answers only --version and --help, which
// need no display (anything else may still be Qt's); once QApplication has taken its
// own options out, any argument left that is neither of the two prints the usage on
// standard error and gives exit status 2. The first of the two options wins; an unknown
// argument before it is an error. The answer is the exit status.
std::optional<int> answerCommandLine(int& argc, char** argv, bool qtOptionsTaken);

// The per-user configuration folder that the environment names (XDG_CONFIG_HOME, else
// the home folder's .config), ending with "/": where the settings file lives.
std::string userConfigFolder();

}  // namespace orv
