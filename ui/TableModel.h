#pragma once
// A small read-only table model for the grids: rows of display texts filled from one
// query (rows materialised), an integer key per row, a bold title row. Hints are
// GridHints' business, unless every cell's text is to be its tooltip.

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

namespace orv {

class TableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  struct Column {
    QString title;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
  };

  explicit TableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  void setColumns(std::vector<Column> columns);
  // Every cell's text as its own tooltip (lists whose every cell may be long).
  void setTextTips(bool on) { textTips_ = on; }
  // Replaces every row; `keys` is empty or holds one key per row.
  void setRows(std::vector<QStringList> rows, std::vector<qint64> keys = {});

  qint64 key(int row) const { return row >= 0 && row < int(keys_.size()) ? keys_[size_t(row)] : 0; }
  int rowOfKey(qint64 key) const;
  QString text(int row, int column) const;

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : int(columns_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<Column> columns_;
  std::vector<QStringList> rows_;
  std::vector<qint64> keys_;
  bool textTips_ = false;
};

}  // namespace orv
