#pragma once
// What the benchmarks that open windows share: no dialog may come up, since nobody is
// there to answer it, and a window counts as open once its first show has loaded it and
// it is painted.

#include <QCoreApplication>
#include <QString>
#include <QUrl>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "ui/Dialogs.h"

namespace orv::bench {

// Any dialog during a benchmark ends the program with its caption and text.
class NoDialogs final : public DialogService {
 public:
  int question(QWidget*, const QString& caption, const QString& text, DialogIcon,
               const std::vector<DialogButton>&) override {
    fail(caption, text);
  }
  void message(QWidget*, const QString& caption, const QString& text, DialogIcon) override { fail(caption, text); }
  QString openFileName(QWidget*, const QString& title, const QString&, const QString&) override { fail(title, {}); }
  QString saveFileName(QWidget*, const QString& title, const QString&, const QString&, bool, const QString&,
                       QString*) override {
    fail(title, {});
  }
  bool openUrl(const QUrl& url) override { fail(url.toString(), {}); }

 private:
  [[noreturn]] static void fail(const QString& caption, const QString& text) {
    std::cerr << QCoreApplication::applicationName().toStdString() << ": a dialog came up: " << caption.toStdString()
              << ": " << text.toStdString() << "\n";
    std::exit(1);
  }
};

// Shows the window and waits until `loaded` says its first show has loaded it, then until
// it is painted.
template <class Window, class Loaded>
void showLoaded(Window& w, Loaded&& loaded) {
  w.show();
  while (!loaded()) QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

}  // namespace orv::bench
