#pragma once
// "Open database": the dialog in which the user picks or types the database file.

#include <QDialog>
#include <memory>

namespace Ui {
class TOptions;
}

namespace orv {

class TOptions : public QDialog {
  Q_OBJECT
 public:
  explicit TOptions(QWidget* parent = nullptr);
  ~TOptions() override;

  void btn_fileClick();
  void SaveChangesClick();
  void CancelChangesClick();

  QString fileName() const;

  static constexpr const char* kHelpKeyword = "html/OpenDatabase.html";

 public slots:
  void reject() override;  // Esc and the close button: "Cancel Changes"

 private:
  std::unique_ptr<Ui::TOptions> ui;
};

}  // namespace orv
