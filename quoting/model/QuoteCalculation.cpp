#include "quoting/model/QuoteCalculation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "core/Errors.h"
#include "core/FormulaDecoder.h"
#include "core/NumberText.h"

namespace orv {
namespace {

bool needsExponent(const std::string& generalText) {
  return generalText.find_first_of("eE") != std::string::npos;
}

// Whether the general text of a value >= 0 would need an exponent. Between 1e-4 and 1e14
// it never does (its 15 digits stay within 1e-4 and 1e15), so most values are
// decided without writing that text.
bool generalTextNeedsExponent(double value) {
  if (value == 0 || (value >= 1e-4 && value < 1e14)) return false;
  return needsExponent(formatNumber(value));
}

// The formula's value, or none for anything the engine cannot make a finite number of:
// the error flag, a NaN (0/0, the logarithm of a negative number), a formula of invalid
// shape or an operand that is no number.
// `evaluation` returns the value and sets the error flag, as Evaluate.
template <class Evaluation>
std::optional<double> evaluate(Evaluation&& evaluation) {
  try {
    std::int32_t errorFlag = 0;
    const double value = evaluation(errorFlag);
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
  return generalTextNeedsExponent(value) ? formatPlain(value) : formatFixed(value, 16);
}

void QuoteCalculation::setLines(std::vector<TQRecord> lines) {
  lines_ = std::move(lines);
  linesVersion_.renew();  // the names the formulas looked up are gone
  names_.clear();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const TQRecord& l = lines_[i];
    NameLines& n = names_[l.QuoteVariableName];
    if (isInputLine(l.QuoteVarType))
      n.Inputs.emplace_back(l.QuoteWCID, i);
    else
      n.Results.push_back(i);
  }
  for (auto& [name, n] : names_) std::sort(n.Inputs.begin(), n.Inputs.end());
  sums_.clear();
  sumIndex_.clear();
  sumInclusion_.clear();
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
  const auto it = names_.find(name);
  if (it == names_.end()) return std::nullopt;
  return valueIn(it->second, center);
}

std::optional<double> QuoteCalculation::valueIn(const NameLines& lines, std::int64_t center) const {
  // The first qualifying line with a value, in line order, of either kind: an input line
  // of the center, or a result, total or price line.
  std::optional<std::size_t> first;
  const auto byCenter = [](const std::pair<std::int64_t, std::size_t>& input, std::int64_t c) { return input.first < c; };
  for (auto input = std::lower_bound(lines.Inputs.begin(), lines.Inputs.end(), center, byCenter);
       input != lines.Inputs.end() && input->first == center; ++input)
    if (lines_[input->second].HasValue) {
      first = input->second;
      break;
    }
  for (std::size_t i : lines.Results) {
    if (first && i > *first) break;
    if (lines_[i].HasValue) {
      first = i;
      break;
    }
  }
  if (!first) return std::nullopt;
  return lines_[*first].Value;
}

const QuoteCalculation::NameLines* QuoteCalculation::namesOf(const std::string& token) const {
  if (token.front() != '[' && token.front() != '{') return nullptr;
  const auto it = names_.find(TFormulaDecode::StripBrackets(token));
  return it == names_.end() ? nullptr : &it->second;
}

ValuedFormula QuoteCalculation::MakeValuedFormula(const std::string& formula, std::size_t line) const {
  TFormulaDecode decoder;
  decoder.Tokenize(formula);
  std::vector<const NameLines*> names;
  names.reserve(decoder.Tokens.size());
  for (const std::string& token : decoder.Tokens) names.push_back(namesOf(token));
  ValuedFormula out;
  valuedFormula(formula, decoder.Tokens, names, line, out, nullptr);
  return out;
}

void QuoteCalculation::valuedFormula(const std::string& formula, const TStringArray& tokens,
                                     const std::vector<const NameLines*>& names, std::size_t line, ValuedFormula& out,
                                     std::vector<TFormulaTemplate::Number>* numbers) const {
  const std::int64_t center = lines_.at(line).QuoteWCID;
  out.Text.clear();
  out.Error = false;
  out.Text.reserve(formula.size() + 64);
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const std::string& token = tokens[k];
    if (token.front() != '[' && token.front() != '{') {
      out.Text += token;
      continue;
    }
    const std::optional<double> value = names[k] ? valueIn(*names[k], center) : std::nullopt;
    if (!value) {
      out.Error = true;
      out.Text += token;
    } else {
      const Substitution& number = substitutionOf(*value);
      out.Text += number.Text;
      if (numbers) numbers->push_back({number.Text, number.Digits});
    }
  }
}

const QuoteCalculation::Substitution& QuoteCalculation::substitutionOf(double value) const {
  // The texts depend on the decimal separator too: they are kept for one at a time.
  if (substitutionSeparator_ != decimalSeparator()) {
    substitutions_.clear();
    substitutionSeparator_ = decimalSeparator();
  }
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  auto [it, added] = substitutions_.try_emplace(bits);
  if (added) {
    Substitution& s = it->second;
    s.Text = substitutionText(value);
    s.Digits = tryParseNumber(TFormulaTemplate::DigitsOf(s.Text));  // as the formula engine reads them
  }
  return it->second;
}

void QuoteCalculation::setResult(TQRecord& line, double value, bool ok) {
  // A sum of finite results can still overflow.
  ok = ok && std::isfinite(value);
  if (ok) line.Value = value;
  line.HasValue = line.LineOk = ok;
  line.Note = ok ? LineNote::None : LineNote::CalculationError;
}

const QuoteCalculation::FormulaText& QuoteCalculation::formulaText(const std::string& formula) {
  auto [it, added] = formulas_.try_emplace(formula);
  FormulaText& text = it->second;
  if (added) {
    TFormulaDecode decoder(formula);
    text.ValidShape = decoder.CheckFormula();
    text.Tokens = std::move(decoder.Tokens);  // the check split the text
    if (text.ValidShape) {
      TFormulaTemplate filled(text.Tokens);
      if (filled.KeepsTokens()) text.Filled.emplace(std::move(filled));
    }
  }
  if (text.ValidShape && !(linesVersion_ == text.NamesOfLines)) {
    text.Names.clear();
    for (const std::string& token : text.Tokens) text.Names.push_back(namesOf(token));
    text.NamesOfLines = linesVersion_.value();
  }
  return text;
}

void QuoteCalculation::calculateResult(std::size_t i) {
  // The shape is the formula's own: filled-in numbers can glue to a neighbouring token
  // («2[a]» would read as 212.5), so it is checked before they are.
  const FormulaText& formula = formulaText(lines_[i].Formula);
  if (!formula.ValidShape) {
    setResult(lines_[i], 0.0, false);
    return;
  }
  // MakeValuedFormula with the tokens kept from the check: the same trace, no new split.
  TFormulaDecode::TraceNewCalc();
  numbers_.clear();
  valuedFormula(lines_[i].Formula, formula.Tokens, formula.Names, i, valued_, &numbers_);
  if (valued_.Error) return;  // a variable without value: the line keeps its state
  // Evaluated from the formula's own postfix list with the numbers in place where they
  // keep its tokens apart: what evaluating the text gives, without splitting it again.
  const std::optional<double> value =
      formula.Filled ? evaluate([&](std::int32_t& flag) { return formula.Filled->Evaluate(valued_.Text, numbers_, flag); })
                     : evaluate([&](std::int32_t& flag) { return TFormulaDecode(valued_.Text).Evaluate(flag); });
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
    if (l.LineOk) AddValueToCe(l.QuoteCEID, l.Value, l.QuoteAdder);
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
  substitutions_.clear();  // the values of the last run, most of them gone
  sums_.clear();
  sumIndex_.clear();
  sumInclusion_.clear();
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

void QuoteCalculation::AddValueToCe(std::int64_t costElementId, double value, bool inPrice) {
  auto [it, added] = sumIndex_.try_emplace(costElementId, sums_.size());
  if (added) {
    sums_.push_back({costElementId, value});
    sumInclusion_.push_back(0);
  } else {
    sums_[it->second].Sum += value;
  }
  std::uint8_t& kinds = sumInclusion_[it->second];
  kinds = static_cast<std::uint8_t>(kinds | (inPrice ? 1u : 2u));
}

PriceInclusion QuoteCalculation::inPrice(std::size_t sumIndex) const {
  switch (sumInclusion_.at(sumIndex)) {
    case 1: return PriceInclusion::Included;
    case 2: return PriceInclusion::NotIncluded;
    default: return PriceInclusion::Partly;
  }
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
    PandLLine line{ce.Name, 0.0, std::nullopt, ce.ID};
    if (const int s = FindSumItem(ce.ID); s >= 0) line.Amount = sums_[static_cast<std::size_t>(s)].Sum;
    // A price of 0 has no shares; an unused cost element has the share 0.
    if (price != 0) line.Share = line.Amount == 0 ? 0.0 : line.Amount / price;
    block.push_back(std::move(line));
  }
  pandL_ = std::move(block);
  return *pandL_;
}

}  // namespace orv
