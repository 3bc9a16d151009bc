#pragma once
// The frame of one volume scenario, on its tab of "Setup Volumes": the scenario's name
// and default volume, the package's quotes that are not in it, and its own quotes with
// their volumes, added, removed and ordered by eight arrow buttons. Every change is
// written at once, each in its own transaction; the lists are read by the frame's own
// VolumeID.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quoting/model/VolumeScenarios.h"

class QLineEdit;

namespace Ui {
class TFrmVolume;
}

namespace orv {

class Database;

// Lets a frame retitle its tab without knowing the window that holds it. The window
// owns its frames and outlives them; a frame keeps a plain pointer to it.
class TFrmDelegate {
 public:
  virtual ~TFrmDelegate() = default;
  virtual void SetTabCaption(const QString& text, int tabIndex) = 0;
};

class TFrmVolume : public QWidget {
  Q_OBJECT
 public:
  explicit TFrmVolume(QWidget* parent = nullptr);
  ~TFrmVolume() override;

  // Shows a scenario; VolumeID -1 is a new one, whose row is written here (on the
  // connection of the window's action). A failed insert is reported and leaves the
  // frame disabled with VolumeID -1, so nothing is ever written for it.
  void Init(Database& db, TFrmDelegate* delegate, qint64 volumeId, const QString& name, qint64 package,
            int position, double defaultVolume);
  qint64 GetVolID() const { return VolID; }
  // The tab moved to `position` (the window has stored the new orders): retitles it.
  void UpdateScenarioNumber(int position);

  void GetInAndNotIn(Database& db);
  void FillUpList();
  void FillUpVolumeList();
  void CheckButtons();
  void CreateNewScenario(Database& db, const QString& name, double defaultVolume);

  // Handlers; each runs its body guarded (the moves in moveCurrent, the ends of editing
  // in storeScenario).
  void QuoteListSelectionChange();
  void btn_AddClick();
  void btn_AddAllClick();
  void btn_RemoveClick();
  void btn_RemoveAllClick();
  void btn_ToTopClick() { moveCurrent(QuoteMove::ToTop); }
  void btn_UpClick() { moveCurrent(QuoteMove::Up); }
  void btn_DownClick() { moveCurrent(QuoteMove::Down); }
  void btn_ToBottomClick() { moveCurrent(QuoteMove::ToBottom); }
  // The change check of the default volume edit and of the volume cells.
  void ed_GenVolumeChange(QLineEdit* sender);
  // Key filters: true when the typed character may pass.
  bool ed_GenVolumeKeyPress(QChar key) const;
  bool InternalKeyPress(const QLineEdit& cell, QChar key) const;
  void ed_GenVolumeEditingDone() { storeScenario(); }
  void ed_VolumeNameEditingDone() { storeScenario(); }
  // A volume cell editor opens; the edit of `row` ends with `text`.
  void QuoteVolumesSelectEditor(QLineEdit* editor);
  void QuoteVolumesEditingDone(int row, const QString& text);
  // Ctrl+V of cells from a spreadsheet: one column of volumes for the quotes from the
  // current row downward, each read as a typed volume. Written at once, as a typed volume
  // is, in one transaction; a refused text or more rows than quotes below writes nothing
  // and is named in a message.
  void pasteVolumes(const QString& text);
  // Ends an edit that is still open (the window is closing).
  void finishEditing();

  // The scenario quote whose row is current; -1 for none.
  int currentQuote() const;

  TFrmDelegate* Delegate = nullptr;
  qint64 PackageID = -1;
  int ScenarioOrder = 0;  // the position of the frame's tab
  qint64 VolID = -1;
  int SelectedQuote = -1;  // index into QuotesNotIn, -1 for none
  std::vector<TQuotesData> QuotesNotIn;
  std::vector<TQuotesData> QuotesIn;  // entry k is the quote at order k, shown in row k
  QString LastValidVolume;            // shared by the default volume edit and the cells

  static constexpr const char* kHelpKeyword = "html/VolumesAndPnLs.html";

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh(Database& db, int row);
  void moveCurrent(QuoteMove move);
  // The default volume of the edit; refused with a message when it is no volume.
  std::optional<double> defaultVolume();
  void storeScenario();
  void showVolume(int row, double volume);

  std::unique_ptr<Ui::TFrmVolume> ui;
  std::string databasePath_;  // the file the frame was opened on
  QString storedName_;        // the name as stored, which the tab shows
  QPointer<QLineEdit> cellEditor_;
  bool storing_ = false;  // a store is running (its message must not start another)
};

}  // namespace orv
