#include "app/CostElementSetup.h"

#include <QStyle>
#include <algorithm>
#include <optional>

#include "core/Globals.h"
#include "ui/ErrorReport.h"
#include "ui_CostElementSetup.h"

namespace orv {
namespace {

// The element's position; nothing when the row no longer exists.
std::optional<qint64> orderOf(Database& db, qint64 id) {
  const auto row = db.queryOne("SELECT CostElementOrder FROM CostElement WHERE CostElementID=:id", {{":id", id}});
  if (!row) return std::nullopt;
  return row->integer("CostElementOrder");
}

}  // namespace

TCostElements::TCostElements(QWidget* parent) : BaseDataList(parent), ui(std::make_unique<Ui::TCostElements>()) {
  ui->setupUi(this);
  ui->btn_up->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  ui->btn_down->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  connect(ui->btn_up, &QToolButton::clicked, this, [this] { btn_upClick(); });
  connect(ui->btn_down, &QToolButton::clicked, this, [this] { btn_downClick(); });

  BaseDataSetup s;
  s.listSql = "SELECT * FROM CostElement ORDER BY CostElementOrder";
  s.keyField = "CostElementID";
  s.nameField = "CostElementName";
  s.columns = {
      {.title = "No.", .field = "CostElementOrder", .width = 48, .alignment = Qt::AlignCenter,
       .sortSql = "select * from CostElement order by CostElementOrder ASC"},
      {.title = "Cost Element", .field = "CostElementName", .width = 520,
       .sortSql = "select * from CostElement order by CostElementName COLLATE NOCASE ASC"},
  };
  s.selection = GridSelection::CurrentRow;

  // The insert and the delete keep the order and are SaveNewElement and Delete below.
  s.nameExistsSql = "SELECT 1 FROM CostElement WHERE CostElementName=:name LIMIT 1";
  s.updateSql = "UPDATE CostElement SET CostElementName=:name WHERE CostElementID=:id";
  s.inUseSql = {"SELECT 1 FROM ModelWC WHERE ModelWCCostElement=:id LIMIT 1",
                "SELECT 1 FROM Quote WHERE QuoteCEID=:id LIMIT 1",
                "SELECT 1 FROM CalcVariable WHERE CalcVarCE=:id LIMIT 1"};

  s.existsCaption = "Cost Name Exists";
  s.existsText = "This cost element name already exists!";
  s.overwriteText =
      "Do you realy want to owerwrite this cost name? The action is not reversible and will change all effected "
      "quote models and quotes.";
  s.deleteText = "Do you realy want to delete the selected cost element(s)? Data cannot be restored!";

  s.closeIsDefaultAndCancel = true;
  s.centerOnScreen = false;
  s.helpKeyword = kHelpKeyword;
  setUp(ui->CostGrid, std::move(s));
}

TCostElements::~TCostElements() = default;

void TCostElements::currentRowChanged(int) {
  ui->btn_delete->setEnabled(!rows().empty());
  CheckMoveButtons();
}

void TCostElements::CheckMoveButtons() {
  const int row = currentRow();
  if (row < 0) {
    ui->btn_up->setEnabled(false);
    ui->btn_down->setEnabled(false);
    return;
  }
  // The list holds every element, so its largest order is the table's.
  qint64 maxOrder = 0;
  for (const Row& r : rows()) maxOrder = std::max(maxOrder, qint64(r.integer("CostElementOrder")));
  const qint64 order = rows()[size_t(row)].integer("CostElementOrder");
  ui->btn_up->setEnabled(order != 1);
  ui->btn_down->setEnabled(order != maxOrder);
}

void TCostElements::SaveNewElement() {
  const std::string name = ui->ed_name->text().toStdString();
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
  const std::optional<qint64> order = orderOf(db, id);
  if (!order) return;
  Transaction t(db);
  db.exec("DELETE FROM CostElement WHERE CostElementID=:costid", {{":costid", id}});
  db.exec("UPDATE CostElement SET CostElementOrder=CostElementOrder-1 WHERE CostElementOrder>:curorder",
          {{":curorder", *order}});
  t.commit();
}

void TCostElements::btn_upClick() {
  guarded([this] { moveElement(-1); });
}

void TCostElements::btn_downClick() {
  guarded([this] { moveElement(+1); });
}

// Exchanges the current element with its neighbour `step` positions away (-1 up, +1
// down). Without such a neighbour nothing changes, so the order stays 1..N.
void TCostElements::moveElement(int step) {
  const int row = currentRow();
  if (row < 0) return;
  const qint64 id = rows()[size_t(row)].integer("CostElementID");
  writeAndReload(
      [&] {
        Database db = GlobalSettings.openDatabase();
        Transaction t(db);
        const std::optional<qint64> order = orderOf(db, id);
        if (!order) return;
        const qint64 neighbour = *order + step;
        if (!db.queryOne("SELECT 1 FROM CostElement WHERE CostElementOrder=:curorder", {{":curorder", neighbour}}))
          return;
        // The neighbour takes the element's place, then the element takes the neighbour's.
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
