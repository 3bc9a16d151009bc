#include "app/CostElementSetup.h"

#include <QStyle>
#include <algorithm>

#include "core/Globals.h"
#include "ui/ErrorReport.h"
#include "ui_CostElementSetup.h"

namespace orv {
namespace {

qint64 orderOf(Database& db, qint64 id, bool& found) {
  const auto row = db.queryOne("SELECT CostElementOrder FROM CostElement WHERE CostElementID=:id", {{":id", id}});
  found = row.has_value();
  return found ? row->integer("CostElementOrder") : 0;
}

}  // namespace

TCostElements::TCostElements(QWidget* parent) : BaseDataList(parent), ui(std::make_unique<Ui::TCostElements>()) {
  ui->setupUi(this);
  ui->btn_up->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  ui->btn_down->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  connect(ui->btn_up, &QToolButton::clicked, this, [this] { btn_upClick(); });
  connect(ui->btn_down, &QToolButton::clicked, this, [this] { btn_downClick(); });

  BaseDataSetup s;
  s.listSql = QStringLiteral("SELECT * FROM CostElement ORDER BY CostElementOrder");
  s.keyField = QStringLiteral("CostElementID");
  s.nameField = QStringLiteral("CostElementName");
  s.columns = {
      {QStringLiteral("No."), QStringLiteral("CostElementOrder"), 48, Qt::AlignCenter, false,
       QStringLiteral("select * from CostElement order by CostElementOrder ASC")},
      {QStringLiteral("Cost Element"), QStringLiteral("CostElementName"), 520, Qt::AlignLeft | Qt::AlignVCenter,
       false, QStringLiteral("select * from CostElement order by CostElementName COLLATE NOCASE ASC")},
  };
  s.selection = GridSelection::CurrentRow;

  s.nameExistsSql = QStringLiteral("SELECT 1 FROM CostElement WHERE CostElementName=:name LIMIT 1");
  s.updateSql = QStringLiteral("UPDATE CostElement SET CostElementName=:name WHERE CostElementID=:id");
  s.inUseSql = {QStringLiteral("SELECT 1 FROM ModelWC WHERE ModelWCCostElement=:id LIMIT 1"),
                QStringLiteral("SELECT 1 FROM Quote WHERE QuoteCEID=:id LIMIT 1"),
                QStringLiteral("SELECT 1 FROM CalcVariable WHERE CalcVarCE=:id LIMIT 1")};

  s.existsCaption = QStringLiteral("Cost Name Exists");
  s.existsText = QStringLiteral("This cost element name already exists!");
  s.overwriteText = QStringLiteral(
      "Do you realy want to owerwrite this cost name? The action is not reversible and will change all effected "
      "quote models and quotes.");
  s.deleteText = QStringLiteral("Do you realy want to delete the selected cost element(s)? Data cannot be restored!");

  s.closeResult = mrCancel;
  s.closeIsDefaultAndCancel = true;
  s.centerOnScreen = false;
  s.helpKeyword = QString::fromLatin1(kHelpKeyword);

  setUp({ui->ed_name, nullptr, ui->btn_add, ui->btn_savedited, ui->btn_delete, ui->btn_close, ui->CostGrid},
        std::move(s));
}

TCostElements::~TCostElements() = default;

void TCostElements::currentRowChanged(int) {
  ui->btn_delete->setEnabled(!rows().empty());
  CheckMoveButtons();
}

void TCostElements::CheckMoveButtons() {
  const int row = currentRow();
  if (rows().empty() || row < 0) {
    ui->btn_up->setEnabled(false);
    ui->btn_down->setEnabled(false);
    return;
  }
  // The list holds every element, so its largest order is the table's.
  std::int64_t maxOrder = 0;
  for (const Row& r : rows()) maxOrder = std::max(maxOrder, r.integer("CostElementOrder"));
  const qint64 order = rows()[size_t(row)].integer("CostElementOrder");
  ui->btn_up->setEnabled(order != 1);
  ui->btn_down->setEnabled(order != maxOrder);
}

void TCostElements::SaveNewElement() {
  const std::string name = widgets().name->text().toStdString();
  writeAndReload([&] {
    Database db = GlobalSettings.openDatabase();
    const auto max = db.queryOne("SELECT Max(CostElementOrder) as MaxOrder FROM CostElement");
    const qint64 order = (max ? max->integer("MaxOrder") : 0) + 1;
    Transaction t(db);
    db.exec("INSERT INTO CostElement (CostElementOrder, CostElementName) VALUES (:order, :element)",
            {{":order", order}, {":element", name}});
    t.commit();
  });
  resetAfterChange(ResetAfter::Add);
}

void TCostElements::Delete(qint64 id) {
  Database db = GlobalSettings.openDatabase();
  bool found = false;
  const qint64 order = orderOf(db, id, found);
  if (!found) return;
  Transaction t(db);
  db.exec("DELETE FROM CostElement WHERE CostElementID=:costid", {{":costid", id}});
  db.exec("UPDATE CostElement SET CostElementOrder=CostElementOrder-1 WHERE CostElementOrder>:curorder",
          {{":curorder", order}});
  t.commit();
}

void TCostElements::btn_upClick() {
  guarded([this] { moveElement(-1); });
}

void TCostElements::btn_downClick() {
  guarded([this] { moveElement(+1); });
}

void TCostElements::moveElement(int step) {
  const int row = currentRow();
  if (row < 0) return;
  const qint64 id = rows()[size_t(row)].integer("CostElementID");
  qint64 neighbour = 0;
  {
    // Without a neighbour at the new position the move is refused, so the order stays 1..N.
    Database db = GlobalSettings.openDatabase();
    bool found = false;
    neighbour = orderOf(db, id, found) + step;
    if (!found || neighbour < 1) return;
    if (!db.queryOne("SELECT 1 FROM CostElement WHERE CostElementOrder=:curorder LIMIT 1",
                     {{":curorder", neighbour}}))
      return;
  }
  writeAndReload(
      [&] {
        Database db = GlobalSettings.openDatabase();
        Transaction t(db);
        if (step > 0) {
          db.exec("UPDATE CostElement SET CostElementOrder=CostElementOrder-1 WHERE CostElementOrder=:curorder",
                  {{":curorder", neighbour}});
          db.exec("UPDATE CostElement SET CostElementOrder=CostElementOrder+1 WHERE CostElementID=:curID",
                  {{":curID", id}});
        } else {
          db.exec("UPDATE CostElement SET CostElementOrder=CostElementOrder+1 WHERE CostElementOrder=:curorder",
                  {{":curorder", neighbour}});
          db.exec("UPDATE CostElement SET CostElementOrder=CostElementOrder-1 WHERE CostElementID=:curID",
                  {{":curID", id}});
        }
        t.commit();
      },
      id);
}

}  // namespace orv
