#pragma once
// The formula engine: one formula text per instance.
//
// A formula is infix arithmetic over numbers, variable tokens («[Name]», «{Name}»), the
// operators + - * / ^, parentheses and the functions sin, cos, tan, log, neg. The text is
// a byte string; only ASCII letters are letters. Tokenize splits it without dropping a
// byte, ToRPN converts to postfix, CheckFormula checks the shape, and Evaluate computes a
// formula whose variable tokens have already been replaced by numbers. Every step of an
// evaluation goes through the number text of core/NumberText (15 significant digits).
//
// Trace: each Tokenize writes "******** NEW CALC *******"; each ToRPN (and so each
// Evaluate and CheckFormula) adds "Original formula: <text>" and "RPN formula: <postfix>".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/DebugTrace.h"
#include "core/VariableType.h"

namespace orv {
class Database;
}

namespace orv {

// A token list: infix tokens, postfix tokens, and the lists handed to callers.
using TStringArray = std::vector<std::string>;

// What VarInfoByName returns; the defaults are the "not found" record.
struct TVarInfo {
  std::int64_t VariableID = -1;
  std::string VariableName = "Missing variable";
  std::string VariableDescription = "Missing variable";
  orv::VariableType VariableType = orv::VariableType::Missing;
};

// One variable token used by a model (filled by the quote builder).
struct TVariables {
  std::int64_t VariableID = -1;
  orv::VariableType VariableType = orv::VariableType::Missing;
  std::string Token;  // as written, brackets included
  std::int64_t ModelID = 0;
  std::int64_t WCID = 0;
  std::int64_t CEID = 0;
};

class TFormulaDecode {
 public:
  // The formula given at creation; nothing changes it afterwards.
  std::string Formula;
  // The token list of the last Tokenize call; empty before the first.
  TStringArray Tokens;

  explicit TFormulaDecode(std::string formula = {}) : Formula(std::move(formula)) {}
  // Same as the constructor: stores the text, does not tokenize.
  static TFormulaDecode Create(std::string formula) { return TFormulaDecode(std::move(formula)); }

  // Classifiers: whole strings only («+ » is no operator, «sin » no function).
  static bool IsLetter(char c);  // 'A'..'Z', 'a'..'z'
  static bool IsDigit(char c);   // '0'..'9'
  static bool IsVariable(std::string_view s);
  static bool IsOperator(std::string_view s);
  static bool IsFunction(std::string_view s);  // sin cos tan log neg, any letter case
  static std::int32_t Precedence(std::string_view s);  // + - : 1, * / : 2, ^ : 3, else 0
  static bool IsRightAssociative(std::string_view s);  // only "^"

  // Writes the NEW CALC trace line and replaces Tokens by the tokens of `text`.
  void Tokenize(std::string_view text);
  // The trace line of Tokenize alone, for a caller that takes a text's tokens from an
  // earlier Tokenize of the same text instead of splitting it again.
  static void TraceNewCalc();
  // Tokenizes Formula and returns a copy of Tokens.
  TStringArray GetTokens();
  // Removes one enclosing pair «[...]» or «{...}» (length > 2); else returns s unchanged.
  static std::string StripBrackets(std::string_view s);

  // Postfix list of Formula (Tokens then holds its infix tokens); writes the trace lines.
  TStringArray ToRPN();
  // Value of Formula. `errorFlag` becomes 1 when some step gave an infinite value, else
  // 0; NaN steps leave it 0. Throws FormulaError naming the formula when its shape is
  // invalid (the case CheckFormula answers false), ConvertError naming a token that is
  // not a number.
  double Evaluate(std::int32_t& errorFlag);
  // True when Formula has a valid shape. Never throws for any text.
  bool CheckFormula();
  // Removes `count` tokens from `index` on (clamped to the list).
  static void DeleteTokens(TStringArray& list, std::size_t index, std::size_t count);

  // Looks up a variable in table Variables by its name; one pair of brackets is stripped
  // first; exact, case-sensitive match. Not found gives the default TVarInfo. Database
  // failures throw DbError.
  static TVarInfo VarInfoByName(Database& db, std::string_view name);

 private:
  // ToRPN's list as views into Tokens, without copies of the tokens.
  std::vector<std::string_view> postfix();
};

// A formula whose variable tokens get numbers, again and again (a result line of a quote,
// calculation after calculation): split and converted to postfix once. Evaluate of a
// filled-in text gives what TFormulaDecode(text).Evaluate gives, and writes the same three
// trace lines, without splitting and converting that text again.
class TFormulaTemplate {
 public:
  // `tokens`: the tokens of a formula (Tokenize's list).
  explicit TFormulaTemplate(TStringArray tokens);

  // Whether numbers in place of the variable tokens stay tokens of their own, so that a
  // filled-in text splits as the template does: no variable token has a word or another
  // variable token right before it, or anything but a delimiter right after it («2[a]»,
  // «[a] *» and «[a][b]» are not kept apart). Only then may Evaluate be used.
  bool KeepsTokens() const { return keepsTokens_; }

  // A number filled in: its text, that of a number ("12.5", "0,25") or of a negative one
  // ("neg(2.5)"), and the value of its digits as parseNumber reads them (of "neg(2.5)",
  // 2.5), when known.
  struct Number {
    std::string_view Text;
    std::optional<double> Digits;
  };

  // The digits of a number's text: of "neg(2.5)", "2.5"; of any other, the text itself.
  static std::string_view DigitsOf(std::string_view number);

  // Evaluate of `text`: the template's tokens with `numbers[i]` in place of its i-th
  // variable token. Throws as Evaluate throws; a number of any other form is evaluated
  // from the text itself.
  double Evaluate(std::string_view text, const std::vector<Number>& numbers, std::int32_t& errorFlag) const;

 private:
  TStringArray tokens_;
  std::vector<std::size_t> postfix_;  // indexes into tokens_
  std::vector<int> variable_;         // per token: its place among the variable tokens, or -1
  bool keepsTokens_ = true;
};

}  // namespace orv
