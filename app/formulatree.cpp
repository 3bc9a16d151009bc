/*
 * Draws the two position markers, builds the check tree and maps a chosen node back to its
 * numbers. SetUpTree walks the entries in order and opens a new center node whenever WCID differs
 * from the previous entry's. It records each position node in Nodes with its center and position
 * numbers. Double-clicks reach the dialog through an event filter on the tree's viewport and are
 * tested against the label rectangle. Both double-clicks and Enter end in choosePosition, which
 * looks the item up in Nodes and closes with OK.
 */
#include "app/formulatree.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>

#include "ui/ErrorReport.h"
#include "ui/Help.h"
#include "ui/KeyboardRules.h"
#include "ui/ModalResult.h"
#include "ui/WindowPlacement.h"
#include "ui_formulatree.h"

namespace orv {
namespace {

constexpr int kMarkerSize = 16;

// A disc of 16 x 16 pixels; the failing marker carries a white diagonal cross.
QIcon marker(const QColor& fill, bool cross) {
  QPixmap pixmap(kMarkerSize, kMarkerSize);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(fill.darker(130), 1));
  p.setBrush(fill);
  // The disc is inset by 1.5 pixels, spanning 1.5 to 14.5, so the one-pixel darker outline stays
  // inside the 16-pixel pixmap.
  p.drawEllipse(QRectF(1.5, 1.5, kMarkerSize - 3, kMarkerSize - 3));
  if (cross) {
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    // Both strokes run between 5 and 11 on each axis, crossing at the centre point (8, 8).
    p.drawLine(QPointF(5, 5), QPointF(11, 11));
    p.drawLine(QPointF(11, 5), QPointF(5, 11));
  }
  return QIcon(pixmap);
}

}  // namespace

TModelTree::TModelTree(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TModelTree>()) {
  ui->setupUi(this);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setHelpKeyword(this, kHelpKeyword);
  // The order must match markers_: index 0 is the green disc for a passing formula, index 1 the
  // red crossed disc for a failing one.
  markers_[0] = marker(QColor(0, 160, 0), false);
  markers_[1] = marker(QColor(220, 0, 0), true);
  // Mouse events of an item view arrive at its viewport, not at the view itself, so the filter
  // watches the viewport.
  ui->ModelTreeView->viewport()->installEventFilter(this);
  // Enter on a position's node chooses it, as a double-click on its label does.
  onEnterOnRow(ui->ModelTreeView,
               [this](const QModelIndex&) { guarded([this] { choosePosition(ui->ModelTreeView->currentItem()); }); });
  connect(ui->btn_Cancel, &QPushButton::clicked, this, &TModelTree::btn_CancelClick);
  placeWindow(this);
}

TModelTree::~TModelTree() = default;

QTreeWidget* TModelTree::tree() const { return ui->ModelTreeView; }

void TModelTree::SetUpTree(const std::vector<TQuoteErrorList>& entries, int last) {
  QTreeWidget* view = ui->ModelTreeView;
  view->clear();
  // view->clear() deletes the old items, so the stale node pointers must go as well.
  Nodes.clear();
  auto* root = new QTreeWidgetItem(view, {QString::fromLatin1(kRootText)});
  QTreeWidgetItem* center = nullptr;
  std::int64_t previousCenter = 0;
  int centerNumber = 0;
  int positionNumber = 0;
  // Bounded by last and by the entry count, so a last beyond the list cannot read past its end.
  for (int i = 0; i <= last && i < int(entries.size()); ++i) {
    const TQuoteErrorList& e = entries[size_t(i)];
    // Only consecutive entries share a node. For example, WCIDs 5, 5, 7, 5 give centers 1, 1, 2
    // and 3, with position numbers 1, 2, 1 and 1.
    if (!center || e.WCID != previousCenter) {
      previousCenter = e.WCID;
      ++centerNumber;
      positionNumber = 0;
      center = new QTreeWidgetItem(root, {QString::fromStdString(e.WCName) + QStringLiteral("..")});
    }
    auto* node = new QTreeWidgetItem(center, {QString::fromStdString(e.CEName)});
    ++positionNumber;
    Nodes.push_back({node, centerNumber, positionNumber});
    node->setIcon(0, markers_[e.HasError ? 1 : 0]);
  }
  view->expandAll();
}

QRect TModelTree::labelRect(QTreeWidgetItem* item) const {
  QTreeWidget* view = ui->ModelTreeView;
  QStyleOptionViewItem option;
  option.initFrom(view->viewport());
  option.rect = view->visualItemRect(item);
  option.font = view->font();
  option.fontMetrics = QFontMetrics(option.font);
  option.text = item->text(0);
  option.features = QStyleOptionViewItem::HasDisplay;
  option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  option.decorationPosition = QStyleOptionViewItem::Left;
  option.decorationAlignment = Qt::AlignCenter;
  option.decorationSize = view->iconSize();
  if (!item->icon(0).isNull()) {
    option.features |= QStyleOptionViewItem::HasDecoration;
    option.icon = item->icon(0);
  }
  QRect text = view->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
  // The style gives the text the rest of the row; the label ends where its text does.
  const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  // For example, a text 80 pixels wide with a margin of 3 gives a label 86 pixels wide, unless the
  // style's rectangle is narrower.
  text.setWidth(qMin(text.width(), option.fontMetrics.horizontalAdvance(option.text) + 2 * margin));
  return text;
}

void TModelTree::ModelTreeViewDblClick(const QPoint& pos) {
  guarded([&] {
    QTreeWidgetItem* item = ui->ModelTreeView->itemAt(pos);
    // itemAt gives null below the last row; a hit on the marker or on the blank rest of the row
    // falls outside the label rectangle.
    if (item && labelRect(item).contains(pos)) choosePosition(item);
  });
}

void TModelTree::choosePosition(QTreeWidgetItem* item) {
  // The root and center nodes are not in Nodes, so choosing them finds nothing and the dialog
  // stays open.
  for (const nodeData& n : Nodes) {
    if (n.Node != item) continue;
    SelectedWCIndex = n.WCIndex;
    SelectedCEIndex = n.CEIndex;
    done(mrOK);
    return;
  }
}

void TModelTree::btn_CancelClick() { done(mrCancel); }

// Esc and the title bar close with mrCancel, the same result the Cancel button gives.
void TModelTree::reject() { done(mrCancel); }

bool TModelTree::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui->ModelTreeView->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
    ModelTreeViewDblClick(pos);
  }
  // The event is always passed on, so the view still handles the double-click as it normally does.
  return QDialog::eventFilter(watched, event);
}

}  // namespace orv
