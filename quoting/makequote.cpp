/*
 * Creates a quote header, or edits an existing one once FillUpValues has set QS_ID. The
 * constructor fills the model and package lookups from the database. Choosing a model runs a
 * completeness check through TQuoteCreator and shows its result in colour. CheckEnable gates
 * Create on name, description and a complete model, and gates Update on an existing quote as well.
 * store writes the header through SaveQuoteHeader and adopts the id it returns.
 */
#include "quoting/makequote.h"

#include <QDate>
#include <QPalette>
#include <QPushButton>

#include "core/Database.h"
#include "core/Globals.h"
#include "core/ModelPositions.h"
#include "core/buildquote.h"
#include "quoting/QuotingOpeners.h"
#include "quoting/model/PackageList.h"
#include "ui/CalendarDate.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/Help.h"
#include "ui/ModalResult.h"
#include "ui/Openers.h"
#include "ui_makequote.h"

namespace orv {
namespace {

// Used both to store the date and to read it back, so a header's date round-trips in the same
// form.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

}  // namespace

TNewQuoteForm::TNewQuoteForm(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TNewQuoteForm>()), databasePath_(GlobalSettings.DataBaseDir) {
  ui->setupUi(this);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setHelpKeyword(this, kHelpKeyword);
  withoutDefaultButtons(this);
  ui->QuoteDate->setDate(QDate::currentDate());
  keepToCalendar(ui->QuoteDate);

  connect(ui->QuoteName, &QLineEdit::textChanged, this, &TNewQuoteForm::CheckEnable);
  connect(ui->QuoteDescription, &QLineEdit::textChanged, this, &TNewQuoteForm::CheckEnable);
  connect(ui->QuoteModel, &LookupCombo::closedUp, this, [this] { QuoteModelCloseUp(); });
  connect(ui->PackageSel, &LookupCombo::closedUp, this, [this] { PackageSelCloseUp(); });
  connect(ui->AddNewPackage, &QPushButton::clicked, this, [this] { AddNewPackageClick(); });
  connect(ui->btn_createquote, &QPushButton::clicked, this, [this] { btn_createquoteClick(); });
  connect(ui->btn_updateheader, &QPushButton::clicked, this, [this] { btn_updateheaderClick(); });
  connect(ui->btn_cancel, &QPushButton::clicked, this, [this] { btn_cancelClick(); });

  guarded([this] {
    Database db = openDatabase();
    readModels(db);
    readPackages(db);
  });
  // Runs after the reads so the buttons start disabled for the empty name and description.
  CheckEnable();
}

TNewQuoteForm::~TNewQuoteForm() = default;

Database TNewQuoteForm::openDatabase() const { return Database(databasePath_); }

void TNewQuoteForm::readModels(Database& db) {
  std::vector<std::pair<qint64, QString>> list;
  for (const TListEntry& m : modelList(db)) list.emplace_back(m.ID, QString::fromStdString(m.Name));
  // The chosen model stays chosen while it is listed.
  const qint64 chosen = ui->QuoteModel->key();
  ui->QuoteModel->setEntries(list);
  // The key chosen before the reload is reapplied, so the choice survives as long as it is still
  // listed.
  ui->QuoteModel->setKey(chosen);
}

void TNewQuoteForm::readPackages(Database& db) {
  std::vector<std::pair<qint64, QString>> list;
  for (const TListEntry& p : packageChoices(db)) list.emplace_back(p.ID, QString::fromStdString(p.Name));
  const qint64 chosen = ui->PackageSel->key();
  ui->PackageSel->setEntries(list);
  ui->PackageSel->setKey(chosen);
}

// ---- header mode

void TNewQuoteForm::FillUpValues(qint64 quoteId) {
  // Set before the guarded read, so the window is in header mode even if reading fails.
  QS_ID = quoteId;
  guarded([this] {
    Database db = openDatabase();
    const auto header = readQuoteHeader(db, QS_ID);
    if (!header) return;
    ui->QuoteName->setText(QString::fromStdString(header->Name));
    ui->QuoteDescription->setText(QString::fromStdString(header->Description));
    // A model or package that is gone leaves its list on the empty entry.
    ui->QuoteModel->setKey(header->Model);
    ui->PackageSel->setKey(header->Package);
    // PackageID is read back from the combo rather than from the header, so a package that is gone
    // is not kept.
    PackageID = ui->PackageSel->key();
    const QDate date = QDate::fromString(QString::fromStdString(header->Date), kDateFormat);
    // An unreadable stored date leaves today's date, which the constructor set.
    if (date.isValid()) ui->QuoteDate->setDate(date);
  });
  // Runs after the guarded block, so the model check runs on whatever model the combo now holds,
  // or clears the label when none is chosen.
  QuoteModelCloseUp();
}

// ---- the choices

void TNewQuoteForm::QuoteModelCloseUp() {
  guarded([this] {
    ModelID = ui->QuoteModel->key();
    // Until a check has passed the model counts as not complete, also when the check fails.
    ModelComplete = false;
    showModelCheck(false);
    // A negative key means no model is chosen; the check is skipped and the label stays empty.
    if (ModelID >= 0) {
      Database db = openDatabase();
      TQuoteCreator creator;
      creator.Init(ModelID);
      ModelComplete = creator.checkQuoteModel(db);
      showModelCheck(true);
    }
  });
  CheckEnable();
}

void TNewQuoteForm::showModelCheck(bool checked) {
  QPalette palette = ui->lb_modelok->palette();
  // Only the text colour changes: green for a complete model, red otherwise. An empty label keeps
  // the last colour, which shows nothing.
  if (!checked) {
    ui->lb_modelok->clear();
  } else if (ModelComplete) {
    ui->lb_modelok->setText(QStringLiteral("Model is complete!"));
    palette.setColor(QPalette::WindowText, QColor(0x00, 0x80, 0x00));
  } else {
    ui->lb_modelok->setText(QStringLiteral("Model is not complete!"));
    palette.setColor(QPalette::WindowText, QColor(0xFF, 0x00, 0x00));
  }
  ui->lb_modelok->setPalette(palette);
}

void TNewQuoteForm::PackageSelCloseUp() {
  guarded([this] { PackageID = ui->PackageSel->key(); });
}

void TNewQuoteForm::AddNewPackageClick() {
  guarded([this] {
    // The packages window may be missing; the package list is re-read in either case.
    if (auto& open = quotingOpeners().packages) open(this);
    // Packages added there can be chosen at once; a chosen one deleted there is no
    // longer chosen.
    Database db = openDatabase();
    readPackages(db);
    PackageID = ui->PackageSel->key();
  });
}

// ---- enabling

bool TNewQuoteForm::canCreate() const {
  return !ui->QuoteName->text().isEmpty() && !ui->QuoteDescription->text().isEmpty() && ModelComplete;
}

// A stored header always names a model, and one whose lines the quote can have.
bool TNewQuoteForm::canUpdate() const { return QS_ID >= 0 && ModelID >= 0 && ModelComplete; }

void TNewQuoteForm::CheckEnable() {
  guarded([this] {
    ui->btn_createquote->setEnabled(canCreate());
    ui->btn_updateheader->setVisible(QS_ID >= 0);
    // Update is shown only for an existing quote, but its enabled state still needs a checked,
    // complete model.
    ui->btn_updateheader->setEnabled(canUpdate());
  });
}

// ---- storing

TQuoteHeader TNewQuoteForm::header() const {
  TQuoteHeader h;
  h.Name = ui->QuoteName->text().toStdString();
  h.Description = ui->QuoteDescription->text().toStdString();
  h.Date = ui->QuoteDate->date().toString(kDateFormat).toStdString();
  h.Model = ModelID;
  h.Package = PackageID;
  return h;
}

bool TNewQuoteForm::store(LineSync lines) {
  // The database is closed at the end of the inner block, before any dialog opens.
  qint64 id = -1;
  {
    Database db = openDatabase();
    id = SaveQuoteHeader(db, QS_ID, header(), lines);
  }
  // A negative id from SaveQuoteHeader means the header was not stored.
  if (id < 0) {
    Dialogs().question(this, QStringLiteral("Quote not created"),
                       QStringLiteral("The quote could not be created. Please check model and header setup!"),
                       DialogIcon::Error, {{mrClose, QStringLiteral("Close"), true}});
    return false;
  }
  // Only a committed header gives the window its quote.
  QS_ID = id;
  CheckEnable();
  return true;
}

void TNewQuoteForm::btn_createquoteClick() {
  guarded([this] {
    if (!canCreate()) return;
    // After a failed store the dialog closes with mrCancel; store has already shown its own error.
    if (!store(LineSync::Always)) {
      Dialogs().message(this, QStringLiteral("Quote not created"),
                        QStringLiteral("Quote data could not be created. Please try it again!"), DialogIcon::Warning);
      done(mrCancel);
      return;
    }
    // Answering no leaves the dialog open as the header editor, with QS_ID now set, so Update
    // becomes visible.
    if (askNoYes(this, QStringLiteral("Quote created"),
                 QStringLiteral("Quote data created. Do you want to edit the quote now?")) != mrYes)
      return;  // the window goes on as the header editor of the new quote
    if (auto& open = quotingOpeners().editQuote) open(this, QS_ID);
    done(mrOK);
  });
}

void TNewQuoteForm::btn_updateheaderClick() {
  guarded([this] {
    if (!canUpdate()) return;
    // Failure is reported inside store, so the result is not checked here.
    store(LineSync::WhenModelChanges);
  });
}

void TNewQuoteForm::btn_cancelClick() { reject(); }

void TNewQuoteForm::reject() { done(mrCancel); }

void TNewQuoteForm::showEvent(QShowEvent* event) {
  // The window is placed only on its first show, so reopening keeps wherever the user moved it.
  if (!shown_) placeWindow(this);
  shown_ = true;
  QDialog::showEvent(event);
}

}  // namespace orv
