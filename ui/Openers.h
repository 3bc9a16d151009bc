#pragma once
// How a window is shown. A modal window is a QDialog run with exec() and freed after it;
// a non-modal one is a top-level window of its own that frees itself on closing and is
// parented to its opener, so that closing the main window ends the program and takes it
// along. Windows open each other through typed opener structs (the main window's in
// app/, the quoting windows' in quoting/), which tests replace. Every window is placed on
// its screen by one rule, placeWindow (ui/WindowPlacement.h).

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

#include "ui/WindowPlacement.h"

namespace orv {

// Runs a modal window of type W and returns its result.
template <class W>
int runModal(QWidget* parent) {
  W window(parent);
  return window.exec();
}

// Shows a non-modal window of type W; it frees itself when closed.
template <class W, class... Args>
W* openNonModal(QWidget* parent, Args&&... args) {
  auto* window = new W(parent, std::forward<Args>(args)...);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowFlag(Qt::Window);
  window->show();
  return window;
}

// Enter presses no button of the window: every push button loses the default role that
// Qt dialogs would otherwise give the focused one. A window that names a default button
// sets it afterwards.
inline void withoutDefaultButtons(QWidget* window) {
  for (QPushButton* b : window->findChildren<QPushButton*>()) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
}

// A dialog of fixed size gets a title bar with only the close button: nothing to
// minimise or maximise.
inline void keepOnlyCloseButton(QWidget* dialog) {
  dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

// For a dialog whose "Close" is neither default nor cancel: Esc and Enter leave it open.
// True when the key was one of them, and so is used up.
inline bool keepOpenOnEscAndEnter(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Enter:
    case Qt::Key_Return:
      event->accept();
      return true;
    default:
      return false;
  }
}

}  // namespace orv
