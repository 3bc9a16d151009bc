/*
 * Answers --help and --version before the main window exists. answerCommandLine looks at the
 * arguments in order and stops at the first of the two, printing to standard output. Once Qt has
 * removed its own options, an unknown argument is reported on standard error. usage builds the
 * help text from the settings file's path and the help folder. userConfigFolder passes
 * XDG_CONFIG_HOME, the home folder and the application name to configFolder.
 */
#include "app/CommandLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <cstdio>
#include <cstdlib>

#include "core/Globals.h"
#include "ui/Help.h"

namespace orv {
namespace {

QString usage() {
  // A fresh TGlobals with only ConfigDir set is enough for iniPath to name the settings file.
  TGlobals settings;
  settings.ConfigDir = userConfigFolder();
  const QString settingsFile = QString::fromStdString(settings.iniPath());
  return QStringLiteral(
             "Usage: orvalstrand [--help | --version] [Qt options]\n"
             "\n"
             "Costing of manufacturing quotes. Without options the program opens its main window.\n"
             "\n"
             "  --help     print this help and exit\n"
             "  --version  print the name and version and exit\n"
             "\n"
             "Qt's own options work as in every Qt program, for example -platform offscreen.\n"
             "\n"
             "Settings file: %1\n"
             "               ($XDG_CONFIG_HOME/Orvalstrand/, else ~/.config/Orvalstrand/)\n"
             "Help pages:    %2\n"
             "               (F1 opens them in the web browser)\n")
      .arg(QDir::toNativeSeparators(settingsFile), QDir::toNativeSeparators(helpFolder()));
}

void print(std::FILE* stream, const QString& text) {
  // The text is converted to the local 8-bit encoding for the C stream, and flushed at once
  // because the caller then exits with the returned status.
  std::fputs(text.toLocal8Bit().constData(), stream);
  std::fflush(stream);
}

}  // namespace

std::optional<int> answerCommandLine(int& argc, char** argv, bool qtOptionsTaken) {
  for (int i = 1; i < argc; ++i) {
    const QString argument = QString::fromLocal8Bit(argv[i]);
    const bool version = argument == QLatin1String("--version");
    if (!version && argument != QLatin1String("--help")) {
      if (!qtOptionsTaken) return std::nullopt;  // perhaps Qt's: asked again once Qt has read its own
      print(stderr, QStringLiteral("orvalstrand: unknown argument \"%1\"\n\n").arg(argument) + usage());
      // Status 2 marks a bad command line, unlike the 0 of a granted --help or --version.
      return 2;
    }
    // The help folder is found beside the program, which needs an application object;
    // one without a display does.
    std::optional<QCoreApplication> core;
    // Only --help needs an application object, and only when none exists yet; the optional
    // destroys the one made here when the function returns.
    if (!version && !QCoreApplication::instance()) core.emplace(argc, argv);
    print(stdout, version ? QStringLiteral("Orvalstrand " ORV_VERSION "\n") : usage());
    return 0;
  }
  return std::nullopt;
}

std::string userConfigFolder() {
  return configFolder(std::getenv("XDG_CONFIG_HOME"), QDir::homePath().toUtf8().constData(),
                      QCoreApplication::applicationName().toStdString());
}

}  // namespace orv
