#include "quoting/model/QuoteCalculation.h"

#include <cmath>
#include <functional>

#include "core/Errors.h"
#include "core/FormulaDecoder.h"
#include "core/NumberText.h"

namespace orv {
namespace {

bool needsExponent(const std::string& generalText) {
  return generalText.find_first_of("eE") != std::string::npos;
}

// The formula's value, or none for anything the engine cannot make a finite number of:
// the error flag, a NaN (0/0, the logarithm of a negative number), a formula of invalid
// shape or an operand that is no number.
std::optional<double> evaluate(const std::string& valued) {
  try {
    std::int32_t errorFlag = 0;
    const double value = TFormulaDecode(valued).Evaluate(errorFlag);
    if (errorFlag != 0 || !std::isfinite(value)) return std::nullopt;
    return value;
  } catch (const FormulaError&) {
    return std::nullopt;
  } catch (const ConvertError&) {
    return std::nullopt;
  }
}

}  // namespace

std::string substitutionText(double value) {
  if (value < 0) {
    const std::string general = formatNumber(-value);
    return "neg(" + (needsExponent(general) ? formatPlain(-value) : general) + ")";
  }
  if (value == 0) value = 0;  // -0 would read as a minus sign
  return needsExponent(formatNumber(value)) ? formatPlain(value) : formatFixed(value, 16);
}

std::size_t QuoteCalculation::CenterNameHash::operator()(const CenterName& k) const {
  return std::hash<std::string>()(k.Name) ^ (std::hash<std::int64_t>()(k.Center) * 0x9e3779b97f4a7c15ULL);
}

void QuoteCalculation::setLines(std::vector<TQRecord> lines) {
  lines_ = std::move(lines);
  inputs_.clear();
  results_.clear();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const TQRecord& l = lines_[i];
    if (isInputLine(l.QuoteVarType))
      inputs_[CenterName{l.QuoteWCID, l.QuoteVariableName}].push_back(i);
    else
      results_[l.QuoteVariableName].push_back(i);
  }
  sums_.clear();
  sumIndex_.clear();
}

bool QuoteCalculation::setManualValue(std::size_t line, double value) {
  if (line >= lines_.size() || lines_[line].QuoteVarType != QuoteLineType::ManualInput) return false;
  TQRecord& l = lines_[line];
  if (l.HasValue && l.Value == value) return false;
  l.Value = value;
  l.HasValue = true;
  return true;
}

std::optional<double> QuoteCalculation::findVarValue(const std::string& name, std::int64_t center) const {
  // The first qualifying line with a value, in line order, of either kind.
  std::optional<std::size_t> first;
  auto firstWithValue = [&](const std::vector<std::size_t>& candidates) {
    for (std::size_t i : candidates) {
      if (first && i > *first) return;
      if (lines_[i].HasValue) {
        first = i;
        return;
      }
    }
  };
  if (auto it = inputs_.find(CenterName{center, name}); it != inputs_.end()) firstWithValue(it->second);
  if (auto it = results_.find(name); it != results_.end()) firstWithValue(it->second);
  if (!first) return std::nullopt;
  return lines_[*first].Value;
}

ValuedFormula QuoteCalculation::MakeValuedFormula(const std::string& formula, std::size_t line) const {
  const std::int64_t center = lines_.at(line).QuoteWCID;
  ValuedFormula out;
  for (const std::string& token : TFormulaDecode(formula).GetTokens()) {
    if (token.front() != '[' && token.front() != '{') {
      out.Text += token;
      continue;
    }
    const std::optional<double> value = findVarValue(TFormulaDecode::StripBrackets(token), center);
    if (!value) {
      out.Error = true;
      out.Text += token;
    } else {
      out.Text += substitutionText(*value);
    }
  }
  return out;
}

void QuoteCalculation::setResult(TQRecord& line, double value, bool ok) {
  // A sum of finite results can still overflow.
  ok = ok && std::isfinite(value);
  if (ok) line.Value = value;
  line.HasValue = line.LineOk = ok;
  line.Note = ok ? LineNote::None : LineNote::CalculationError;
}

void QuoteCalculation::calculateResult(std::size_t i) {
  const ValuedFormula valued = MakeValuedFormula(lines_[i].Formula, i);
  if (valued.Error) return;  // a variable without value: the line keeps its state
  const std::optional<double> value = evaluate(valued.Text);
  setResult(lines_[i], value.value_or(0.0), value.has_value());
}

void QuoteCalculation::calculateTotal(std::size_t i, std::size_t first) {
  double total = 0;
  bool ok = true;
  for (std::size_t j = first; j <= i; ++j) {
    const TQRecord& l = lines_[j];
    if (l.QuoteVarType != QuoteLineType::Result) continue;
    if (l.QuoteAdder) {
      if (!l.LineOk) {
        ok = false;
        break;
      }
      total += l.Value;
    }
    if (l.LineOk) AddValueToCe(l.QuoteCEID, l.Value);
  }
  setResult(lines_[i], total, ok);
}

bool QuoteCalculation::calculatePrice(std::size_t i) {
  double price = 0;
  bool ok = true;
  for (std::size_t j = 0; j <= i; ++j) {
    const TQRecord& l = lines_[j];
    if (l.QuoteVarType != QuoteLineType::CenterTotal) continue;
    if (!l.LineOk) {
      ok = false;
      break;
    }
    price += l.Value;
  }
  setResult(lines_[i], price, ok);
  return lines_[i].LineOk;
}

bool QuoteCalculation::runCalculation() {
  sums_.clear();
  sumIndex_.clear();
  std::size_t first = 0;  // the first line of the present center
  bool hasPrice = false, pricesOk = true;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    switch (lines_[i].QuoteVarType) {
      case QuoteLineType::Result: calculateResult(i); break;
      case QuoteLineType::CenterTotal:
        calculateTotal(i, first);
        first = i + 1;
        break;
      case QuoteLineType::Price:
        hasPrice = true;
        if (!calculatePrice(i)) pricesOk = false;
        break;
      default: break;  // input lines
    }
  }
  return hasPrice && pricesOk;
}

void QuoteCalculation::AddValueToCe(std::int64_t costElementId, double value) {
  auto [it, added] = sumIndex_.try_emplace(costElementId, sums_.size());
  if (added)
    sums_.push_back({costElementId, value});
  else
    sums_[it->second].Sum += value;
}

int QuoteCalculation::FindSumItem(std::int64_t costElementId) const {
  auto it = sumIndex_.find(costElementId);
  return it == sumIndex_.end() ? -1 : static_cast<int>(it->second);
}

double QuoteCalculation::GetPrice() const {
  for (auto it = lines_.rbegin(); it != lines_.rend(); ++it)
    if (it->QuoteVarType == QuoteLineType::Price) return it->Value;
  return -1;
}

const PandLBlock& QuoteCalculation::GeneratePandL(const std::vector<CostElementName>& costElements) {
  const double price = GetPrice();
  PandLBlock block;
  block.reserve(costElements.size());
  for (const CostElementName& ce : costElements) {
    PandLLine line{ce.Name, 0.0, std::nullopt};
    if (const int s = FindSumItem(ce.ID); s >= 0) line.Amount = sums_[static_cast<std::size_t>(s)].Sum;
    // A price of 0 has no shares; an unused cost element has the share 0.
    if (price != 0) line.Share = line.Amount == 0 ? 0.0 : line.Amount / price;
    block.push_back(std::move(line));
  }
  pandL_ = std::move(block);
  return *pandL_;
}

}  // namespace orv
