#pragma once
// The calculation of one quote: every cost element result from its formula, the center
// totals, the price, the sum of every cost element and the profit-and-loss block.
//
// It owns the quote's lines. A run visits them in order: a result line's formula gets
// every variable replaced by the value of the line of that name (input lines of its own
// center, result, total and price lines of any center), the formula engine evaluates the
// number-only text, and the line becomes valid with the result or invalid
// (LineNote::CalculationError). A formula of invalid shape makes the line invalid before
// anything is filled in. A line with a variable that has no value is left as it was, so
// a stored result survives a missing input. A center total adds the included
// results of its center and the price adds the totals; one invalid line they take makes
// them invalid. Every valid result, included or not, goes into its cost element's sum.
//
// The quote worksheet (one quote):
//   QuoteCalculation calc(std::move(loaded.Lines));
//   if (calc.runCalculation()) calc.GeneratePandL(readCostElements(db));
//   ... the user types a value into a manual line:
//   if (calc.setManualValue(line, value)) { /* unsaved */ }
//   ... "Calculate Quote": the same two calls; then QuoteSheet rewrites the sheet.
// The package worksheet runs every quote and generates the blocks only when all of them
// returned true. The scenario view runs every quote and builds its own blocks from
// sums(), FindSumItem and GetPrice.
//
// Nothing here touches the database, throws for a formula, or writes a cell: QuoteSheet
// writes the lines and pandL() into a Worksheet.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/FormulaDecoder.h"
#include "quoting/model/QuoteLines.h"

namespace orv {

// One cost element of a profit-and-loss block.
struct PandLLine {
  std::string Name;
  double Amount = 0;            // the cost element's sum; 0 when it has none
  std::optional<double> Share;  // Amount / price as a fraction; none when the price is 0
  std::int64_t CostElementID = 0;
};

// Whether the results summed into a cost element count in the price: every one of them
// (their positions add to the center total), none, or some.
enum class PriceInclusion : std::uint8_t { Included, NotIncluded, Partly };
using PandLBlock = std::vector<PandLLine>;

// A formula with its variables replaced by numbers; Error when one had no value.
struct ValuedFormula {
  std::string Text;
  bool Error = false;
};

class QuoteCalculation {
 public:
  QuoteCalculation() = default;
  explicit QuoteCalculation(std::vector<TQRecord> lines) { setLines(std::move(lines)); }

  // Replaces the lines (a load or a reload). The profit-and-loss block of the last valid
  // run stays until a run with a valid price replaces it.
  void setLines(std::vector<TQRecord> lines);
  const std::vector<TQRecord>& lines() const { return lines_; }

  // A typed value for a manual input line (type 1). True when it changes the line: the
  // line had no value, or another one. False, changing nothing, for an equal value, for
  // another kind of line and for an index outside the lines.
  bool setManualValue(std::size_t line, double value);

  // Calculates every line in order and rebuilds the sums. True when the quote has a price
  // line and every price line came out valid: the caller then calls GeneratePandL.
  bool runCalculation();

  // The run's building blocks, public for the package and scenario windows and for tests.
  // The value of `name` as seen from center `center`; none when no line qualifies or
  // none of them has a value. Found through a hash, not a scan of the lines.
  std::optional<double> findVarValue(const std::string& name, std::int64_t center) const;
  // The formula of line `line` with every variable token replaced by its value.
  ValuedFormula MakeValuedFormula(const std::string& formula, std::size_t line) const;

  // The sums of the last run, one per cost element in the order first added.
  const std::vector<TSRecord>& sums() const { return sums_; }
  // The index of the cost element in sums(), -1 when it has no valid result.
  int FindSumItem(std::int64_t costElementId) const;
  // Whether the results in sums()[sumIndex] count in the price.
  PriceInclusion inPrice(std::size_t sumIndex) const;
  // The value of the last price line, -1 when there is none.
  double GetPrice() const;

  // Builds the block of the present sums over the price, one line per cost element in the
  // order given (all of them, used by the model or not), and keeps it as pandL().
  const PandLBlock& GeneratePandL(const std::vector<CostElementName>& costElements);
  // The block of the last valid run, shown below the lines; none before the first.
  const std::optional<PandLBlock>& pandL() const { return pandL_; }

 private:
  // The lines of one name: its input lines with their centers, by center and then in
  // line order, and its result, total and price lines in line order.
  struct NameLines {
    std::vector<std::pair<std::int64_t, std::size_t>> Inputs;
    std::vector<std::size_t> Results;
  };
  // A formula text as met by the runs: checked and split once, not once per line and run,
  // and its variables' names looked up once for the present lines.
  struct FormulaText {
    bool ValidShape = false;
    TStringArray Tokens;
    std::optional<TFormulaTemplate> Filled;  // when numbers keep its tokens apart
    std::vector<const NameLines*> Names;  // per token: its variable's lines, or null
    std::uint64_t NamesOfLines = 0;       // the lines those are of (linesVersion_)
  };

  // The formula text of a result line, checked and split on its first sight, its names
  // looked up for the present lines.
  const FormulaText& formulaText(const std::string& formula);
  // The lines of the name of a variable token; null when no line has the name.
  const NameLines* namesOf(const std::string& token) const;
  // findVarValue among the lines of one name.
  std::optional<double> valueIn(const NameLines& lines, std::int64_t center) const;
  // MakeValuedFormula of a formula split into `tokens`, with the lines of each token's
  // name (null for a token that is no variable or whose name no line has), into `out`;
  // `numbers`, when given, gets the text of each number filled in, in order.
  void valuedFormula(const std::string& formula, const TStringArray& tokens,
                     const std::vector<const NameLines*>& names, std::size_t line, ValuedFormula& out,
                     std::vector<TFormulaTemplate::Number>* numbers) const;
  // The text a value becomes in valued formulas, written (and its digits read) once per
  // value and run: a value that many formulas use (a rate, a typed value) is not written
  // and read again and again.
  struct Substitution {
    std::string Text;
    std::optional<double> Digits;
  };
  const Substitution& substitutionOf(double value) const;
  void calculateResult(std::size_t line);
  void calculateTotal(std::size_t line, std::size_t first);
  bool calculatePrice(std::size_t line);
  void setResult(TQRecord& line, double value, bool ok);
  void AddValueToCe(std::int64_t costElementId, double value, bool inPrice);

  // Which lines the formulas' names were looked up in: a new one with every setLines, and
  // with every copy of a calculation, whose names are its own; a move keeps it, as the
  // names move along.
  class LinesVersion {
   public:
    LinesVersion() : value_(next()) {}
    LinesVersion(const LinesVersion&) : value_(next()) {}
    LinesVersion(LinesVersion&&) noexcept = default;
    LinesVersion& operator=(const LinesVersion&) {
      value_ = next();
      return *this;
    }
    LinesVersion& operator=(LinesVersion&&) noexcept = default;
    void renew() { value_ = next(); }
    bool operator==(std::uint64_t v) const { return value_ == v; }
    std::uint64_t value() const { return value_; }

   private:
    static std::uint64_t next() {
      static std::atomic<std::uint64_t> counter{0};
      return ++counter;
    }
    std::uint64_t value_;
  };

  std::vector<TQRecord> lines_;
  LinesVersion linesVersion_;
  // By name: a quote has far fewer names than lines, so a lookup stays within a small
  // table and two short lists, even in a quote of many thousand lines.
  std::unordered_map<std::string, NameLines> names_;
  std::vector<TSRecord> sums_;
  std::unordered_map<std::int64_t, std::size_t> sumIndex_;
  // Per sum: whether an included (bit 0) and a not included (bit 1) result went into it.
  std::vector<std::uint8_t> sumInclusion_;
  std::optional<PandLBlock> pandL_;
  std::unordered_map<std::string, FormulaText> formulas_;
  // By the value's bits, for one decimal separator.
  mutable std::unordered_map<std::uint64_t, Substitution> substitutions_;
  mutable char substitutionSeparator_ = 0;
  // The valued formula of the result being calculated and its numbers, kept from one
  // result to the next: a run of 20,000 results would take their memory and give it back
  // 20,000 times.
  ValuedFormula valued_;
  std::vector<TFormulaTemplate::Number> numbers_;
};

// The number a variable token becomes in a valued formula: a negative value as
// "neg(" + its general text + ")", since formulas have no unary minus; any other value
// with sixteen decimals (12.5 gives 12.5000000000000000). A value whose general text would
// need an exponent is written in plain fixed notation with the digits that read back
// as the same value, so a tiny value does not become 0.
std::string substitutionText(double value);

}  // namespace orv
