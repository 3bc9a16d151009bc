#include "quoting/model/CellTransfer.h"

#include <algorithm>

namespace orv {
namespace {

constexpr std::string_view kCellEnds = "\t\r\n";
// A longer pasted text is shown cut in a message.
constexpr std::size_t kShownCharacters = 40;

// The cell as a spreadsheet reads it back as one cell.
void appendCell(std::string& out, const std::string& text) {
  if (text.find_first_of("\t\r\n\"") == std::string::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// A cell in double quotes starting at `at`: its text and the place after its closing
// quote. None when the cell is not written so (no opening quote, no closing one, or
// more text after it): then its text is taken as it stands.
std::optional<std::pair<std::string, std::size_t>> quotedCell(std::string_view text, std::size_t at) {
  if (at >= text.size() || text[at] != '"') return std::nullopt;
  std::string cell;
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] != '"') {
      cell += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '"') {
      cell += '"';
      ++i;
    } else {
      ++i;
      if (i < text.size() && kCellEnds.find(text[i]) == std::string_view::npos) return std::nullopt;
      return std::pair{std::move(cell), i};
    }
  }
  return std::nullopt;
}

// A pasted text as a message quotes it: a long one cut after kShownCharacters characters.
std::string shown(const std::string& text) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (starts && ++characters > kShownCharacters) return text.substr(0, i) + "\u2026";
  }
  return text;
}

std::string counted(std::size_t n, const char* noun) {
  return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

std::string refused(const std::string& why) { return "Nothing was pasted: " + why + "."; }

}  // namespace

std::string copyCells(const Worksheet& sheet, const CellRange& range) {
  std::string out;
  for (int r = range.FirstRow; r <= range.LastRow; ++r) {
    if (r > range.FirstRow) out += '\n';
    for (int c = range.FirstColumn; c <= range.LastColumn; ++c) {
      if (c > range.FirstColumn) out += '\t';
      appendCell(out, sheet.displayText(r, c));
    }
  }
  return out;
}

std::vector<std::vector<std::string>> splitCells(std::string_view text) {
  std::vector<std::vector<std::string>> rows;
  if (text.empty()) return rows;
  std::vector<std::string> row;
  std::size_t i = 0;
  for (;;) {
    if (auto quoted = quotedCell(text, i)) {
      row.push_back(std::move(quoted->first));
      i = quoted->second;
    } else {
      const std::size_t end = std::min(text.find_first_of(kCellEnds, i), text.size());
      row.emplace_back(text.substr(i, end - i));
      i = end;
    }
    if (i == text.size()) break;
    if (text[i] == '\t') {
      ++i;
      continue;
    }
    i += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    rows.push_back(std::move(row));
    row.clear();
    if (i == text.size()) return rows;  // the line end of the last row
  }
  rows.push_back(std::move(row));
  return rows;
}

PastePlan planPaste(std::string_view text, const std::vector<std::vector<int>>& targets, PastedValueRule rule,
                    std::string_view what) {
  const std::vector<std::vector<std::string>> rows = splitCells(text);
  PastePlan plan;
  if (rows.empty()) return plan;
  if (targets.empty() || targets.front().empty()) {
    plan.Refusal = refused("the chosen cell takes no value");
    return plan;
  }
  std::size_t width = 0;
  for (const auto& row : rows) width = std::max(width, row.size());
  if (width > targets.size()) {
    plan.Refusal = refused("the pasted cells reach past the last column that takes values (" + counted(width, "column") +
                           ", " + std::to_string(targets.size()) + " from here)");
    return plan;
  }
  for (std::size_t c = 0; c < width; ++c) {
    if (rows.size() <= targets[c].size()) continue;
    plan.Refusal = refused("the pasted cells reach past the last cell that takes a value (" + counted(rows.size(), "row") +
                           ", " + counted(targets[c].size(), "cell") + " from here" +
                           (width > 1 ? " in column " + std::to_string(c + 1) : std::string()) + ")");
    return plan;
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < width; ++c) {
      // A row shorter than the others lacks cells: they are empty.
      const std::string cell = c < rows[r].size() ? rows[r][c] : std::string();
      const std::optional<double> value = rule(cell);
      if (!value) {
        const std::string where = "row " + std::to_string(r + 1) + (width > 1 ? ", column " + std::to_string(c + 1) : "");
        plan.Values.clear();
        plan.Refusal = refused((cell.empty() ? "the empty cell in " + where : "\"" + shown(cell) + "\" in " + where) +
                               " is not a valid " + std::string(what));
        return plan;
      }
      plan.Values.push_back({c, targets[c][r], *value});
    }
  }
  return plan;
}

}  // namespace orv
