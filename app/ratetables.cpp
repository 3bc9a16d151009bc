#include "app/ratetables.h"

#include <QDate>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <cmath>
#include <optional>
#include <string>

#include "core/Database.h"
#include "core/Errors.h"
#include "core/Globals.h"
#include "core/NumberText.h"
#include "ui/ErrorReport.h"
#include "ui/Help.h"
#include "ui/ModalResult.h"
#include "ui/TableModel.h"
#include "ui_ratetables.h"

namespace orv {
namespace {

// The variables of type "Rate Table", each with the period(s) valid on :RateDate.
constexpr const char* kRatesSql =
    "SELECT * FROM Variables LEFT JOIN VariableTable ON VariableID=VariableTableVarID "
    "AND (VariableTableDateFrom<=:RateDate) "
    "AND (VariableTableDateTo>:RateDate OR VariableTableDateTo ISNULL OR VariableTableDateTo='') "
    "WHERE VariableType=0 ORDER BY VariableName ASC";

// A rate value: a finite number in the locale format. Infinity and NaN are no rates
// (SQLite would store NaN as Null).
std::optional<double> rateNumber(const QString& text) {
  const auto v = tryParseNumber(text.toStdString());
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

constexpr int kNameColumnMaxWidth = 360;

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

QChar separator() { return QLatin1Char(decimalSeparator()); }

// Keys that move through the date edit or step it to another whole date: the keyboard's
// way to choose a date, since typing is dropped.
bool isDateNavigationKey(int key) {
  switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      return true;
    default:
      return false;
  }
}

QString valueText(const TRateData& r) {
  return r.ValueIsNull ? QString() : QString::fromStdString(formatNumber(r.Value));
}

// SaveRateValue: a new period of `variableId` from `from` to `to` (empty: open).
void SaveRateValue(Database& db, const std::string& from, const std::string& to, std::int32_t variableId,
                   double value) {
  db.exec(
      "INSERT INTO VariableTable (VariableTableDateFrom, VariableTableDateTo, VariableTableVarID, "
      "VariableTableVarValue) VALUES (:DateFrom, :DateTo, :VarID, :Value)",
      {{":DateFrom", from}, {":DateTo", to}, {":VarID", variableId}, {":Value", value}});
}

void UpdateRateValue(Database& db, std::int32_t periodId, double value) {
  db.exec("UPDATE VariableTable SET VariableTableVarValue=:Value WHERE VariableTableID=:ID",
          {{":Value", value}, {":ID", periodId}});
}

void UpdateDateTo(Database& db, std::int32_t periodId, const std::string& dateTo) {
  db.exec("UPDATE VariableTable SET VariableTableDateTo=:DateTo WHERE VariableTableID=:ID",
          {{":DateTo", dateTo}, {":ID", periodId}});
}

// The earliest start of a period of the variable after `date`; empty when none. Before
// the first period this is the first start; for a variable without periods it is empty.
std::string nextRateStart(Database& db, std::int32_t variableId, const std::string& date) {
  auto row = db.queryOne(
      "SELECT Min(VariableTableDateFrom) AS NextDate FROM VariableTable "
      "WHERE VariableTableVarID=:VarID AND VariableTableDateFrom>:RateDate",
      {{":VarID", variableId}, {":RateDate", date}});
  return row ? row->text("NextDate") : std::string();
}

}  // namespace

TRateForm::TRateForm(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TRateForm>()) {
  ui->setupUi(this);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setHelpKeyword(this, kHelpKeyword);

  // Centred on the screen, not over the main window.
  if (QScreen* s = parent ? parent->screen() : screen()) {
    const QRect area = s->availableGeometry();
    resize(qBound(minimumWidth(), width(), qMax(minimumWidth(), area.width())),
           qBound(minimumHeight(), height(), qMax(minimumHeight(), area.height())));
    move(area.center() - QPoint(width() / 2, height() / 2));
  }

  model_ = new TableModel(this);
  const Qt::Alignment centred = Qt::AlignCenter;
  model_->setColumns({{QStringLiteral("Rate name")},
                      {QStringLiteral("Rate Value"), centred},
                      {QStringLiteral("Valid From"), centred},
                      {QStringLiteral("Valid Until"), centred}});
  ui->RateGrid->setModel(model_);
  QHeaderView* titles = ui->RateGrid->horizontalHeader();
  QFont bold = titles->font();
  bold.setBold(true);
  titles->setFont(bold);
  titles->setDefaultAlignment(Qt::AlignCenter);
  titles->setStretchLastSection(true);
  for (int c = 1; c < 4; ++c) ui->RateGrid->setColumnWidth(c, 160);

  // The date comes from the calendar, or steps with the arrow keys: no typing.
  ui->RateDate->setDate(QDate::currentDate());
  ui->RateDate->installEventFilter(this);
  if (auto* dateText = ui->RateDate->findChild<QLineEdit*>()) {
    dateText->installEventFilter(this);
    dateText->setAcceptDrops(false);
    dateText_ = dateText;
  }
  ui->RateDate->setAcceptDrops(false);
  ui->RateValue->installEventFilter(this);

  connect(ui->RateDate, &QDateEdit::dateChanged, this, [this] { guarded([this] { RateDateChange(); }); });
  connect(ui->RateValue, &QLineEdit::textChanged, this,
          [this](const QString& text) { guarded([&] { RateValueChange(text); }); });
  connect(ui->btn_SaveValue, &QPushButton::clicked, this, [this] { guarded([this] { btn_SaveValueClick(); }); });
  connect(ui->btn_Close, &QPushButton::clicked, this, [this] { guarded([this] { btn_CloseClick(); }); });
  connect(ui->RateGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { guarded([&] { RateGridSelection(current.row()); }); });
  connect(ui->RateGrid, &QTableView::doubleClicked, this, [this] { guarded([this] { RateGridDblClick(); }); });

  ui->btn_SaveValue->setEnabled(false);
  ReadRateTable();
}

TRateForm::~TRateForm() = default;

QString TRateForm::rateDateText() const { return ui->RateDate->date().toString(QStringLiteral("yyyy-MM-dd")); }

void TRateForm::ReadRateTable() {
  const std::string d = rateDateText().toStdString();
  Rates.clear();
  const Rows rows = GlobalSettings.openDatabase().query(kRatesSql, {{":RateDate", d}});
  Rates.reserve(rows.size());
  for (const Row& row : rows) {
    TRateData r;
    r.VariableTableID = std::int32_t(row.integer("VariableTableID"));  // 0 when Null
    r.VariableID = std::int32_t(row.integer("VariableID"));
    r.Name = QString::fromStdString(row.text("VariableName"));
    r.DateFrom = QString::fromStdString(row.text("VariableTableDateFrom"));
    r.DateTo = QString::fromStdString(row.text("VariableTableDateTo"));
    r.ValueIsNull = row.isNull("VariableTableVarValue");
    r.Value = row.real("VariableTableVarValue");
    Rates.push_back(std::move(r));
  }
  FillRateTable();
  ui->RateValue->setEnabled(false);
}

void TRateForm::FillRateTable() {
  std::vector<QStringList> rows;
  rows.reserve(Rates.size());
  for (const TRateData& r : Rates) rows.push_back({r.Name, valueText(r), r.DateFrom, r.DateTo});
  model_->setRows(std::move(rows));
  if (!Rates.empty()) {
    // A long name must not push the values out of sight; the cell's tooltip shows it whole.
    ui->RateGrid->resizeColumnToContents(0);
    ui->RateGrid->setColumnWidth(0, qMin(ui->RateGrid->columnWidth(0), kNameColumnMaxWidth));
  }
  SelectedRate = -1;
  clearEdit();
}

void TRateForm::clearEdit() {
  ui->RateName->clear();
  ui->RateValue->clear();
  ui->btn_SaveValue->setEnabled(false);
}

void TRateForm::RateDateChange() { ReadRateTable(); }

void TRateForm::RateGridSelection(int row) {
  SelectedRate = row >= 0 && row < int(Rates.size()) ? row : -1;
  clearEdit();
  ui->RateValue->setEnabled(false);
}

void TRateForm::RateGridDblClick() {
  const int row = ui->RateGrid->currentIndex().row();
  if (row < 0 || row >= int(Rates.size())) return;
  SelectedRate = row;
  const TRateData& r = Rates[size_t(row)];
  ui->RateName->setText(r.Name);
  LastValidValue = valueText(r);
  ui->RateValue->setText(LastValidValue);
  ui->btn_SaveValue->setEnabled(false);
  ui->RateValue->setEnabled(true);
  ui->RateValue->setFocus();
}

bool TRateForm::RateValueKeyPress(QChar key) const {
  const QString text = ui->RateValue->text();
  if (key == QChar(8) || isAsciiDigit(key)) return true;
  if (key == separator()) return !text.contains(separator());
  if (key == QLatin1Char('-'))
    return !text.contains(key) && ui->RateValue->cursorPosition() == 0 && !ui->RateValue->hasSelectedText();
  return false;
}

bool TRateForm::valueKeyPasses(const QKeyEvent& event) const {
  if (event.modifiers() & Qt::ControlModifier) return true;  // shortcuts (copy, paste, undo)
  const QString text = event.text();
  if (text.isEmpty()) return true;  // caret and deletion keys type nothing
  const QChar first = text.front();
  if (first != QChar(8) && (first.unicode() < 0x20 || first.unicode() == 0x7f)) return true;  // Tab, Enter, ...
  for (QChar c : text)
    if (!RateValueKeyPress(c)) return false;
  return true;
}

void TRateForm::RateValueChange(const QString& text) {
  ui->btn_SaveValue->setEnabled(false);
  if (text.size() == 1) {
    const QChar c = text.front();
    if (c != QLatin1Char('-') && c != separator() && !isAsciiDigit(c)) {
      ui->RateValue->clear();
      return;
    }
    LastValidValue = text;
    ui->btn_SaveValue->setEnabled(isAsciiDigit(c));
  } else if (text.size() > 1) {
    if (rateNumber(text)) {
      LastValidValue = text;
      ui->btn_SaveValue->setEnabled(true);
    } else if (text != LastValidValue) {
      ui->RateValue->setText(LastValidValue);
    }
  }
}

void TRateForm::btn_SaveValueClick() {
  if (SelectedRate < 0 || SelectedRate >= int(Rates.size())) return;
  const TRateData r = Rates[size_t(SelectedRate)];
  const QString typed = ui->RateValue->text();
  const auto v = rateNumber(typed);
  if (!v) throw ConvertError("\"" + typed.toStdString() + "\" is an invalid float");
  const std::string d = rateDateText().toStdString();

  Database db = GlobalSettings.openDatabase();
  if (r.VariableTableID != 0) {
    if (r.DateFrom.toStdString() == d) {
      UpdateRateValue(db, r.VariableTableID, *v);
    } else {
      // The shortened period and its successor from d on stand or fall together.
      Transaction split(db);
      UpdateDateTo(db, r.VariableTableID, d);
      SaveRateValue(db, d, r.DateTo.toStdString(), r.VariableID, *v);
      split.commit();
    }
  } else {
    // No period is valid on d: the new one runs up to the next start after d, or stays
    // open, so that it never ends before it begins.
    SaveRateValue(db, d, nextRateStart(db, r.VariableID, d), r.VariableID, *v);
  }
  ReadRateTable();
}

void TRateForm::btn_CloseClick() { done(mrOK); }

void TRateForm::reject() { done(mrCancel); }

void TRateForm::keyPressEvent(QKeyEvent* event) {
  // Close is neither default nor cancel: Esc and Enter leave the window open.
  switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Enter:
    case Qt::Key_Return:
      event->accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

bool TRateForm::eventFilter(QObject* watched, QEvent* event) {
  bool drop = false;
  guarded([&] {
    if (watched == ui->RateValue) {
      if (event->type() == QEvent::KeyPress) drop = !valueKeyPasses(*static_cast<QKeyEvent*>(event));
      return;
    }
    if (watched == ui->RateDate || (dateText_ && watched == dateText_)) {
      switch (event->type()) {
        case QEvent::KeyPress:
          drop = !isDateNavigationKey(static_cast<QKeyEvent*>(event)->key());
          break;
        case QEvent::Wheel:
        case QEvent::InputMethod:
          drop = true;
          break;
        default:
          break;
      }
    }
  });
  return drop || QDialog::eventFilter(watched, event);
}

}  // namespace orv
