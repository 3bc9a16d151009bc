#pragma once
// The main window: background picture and the main menu from which every action of
// the program starts. On its first show it runs the database file check.

#include <QMainWindow>
#include <memory>

#include "ui/Help.h"

namespace Ui {
class TWMain;
}
class QAction;

namespace orv {

class TWMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit TWMain(QWidget* parent = nullptr);
  ~TWMain() override;

  // The database file check: makes sure a database file is set and exists, asking
  // the start-up question while it is not, and gives the file the indexes it lacks
  // when it may be written. Sets the caption.
  void CheckBaseDirs();
  // Asks for a database file and gives it every table; the settings name the file
  // only once all tables exist.
  void CreateBaseTables();

  // The first-show work: the database file check, once per window.
  void load();

  // True once the user chose to quit at the start-up question.
  bool Terminated() const { return terminated_; }

  static constexpr const char* kHelpKeyword = "html/MainPage.html";

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The menu's handlers; each runs its body guarded.
  void M_EditQuoteClick();
  void M_CreateDatabaseClick();
  void M_OpenDatabaseClick();
  void bindMenu();
  void updateCaption();

  std::unique_ptr<Ui::TWMain> ui;
  bool FirstActivationDone = false;
  bool checking_ = false;
  bool terminated_ = false;
};

}  // namespace orv
