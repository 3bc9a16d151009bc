#include "core/FormulaDecoder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>

#include "core/Database.h"
#include "core/Errors.h"
#include "core/NumberText.h"

namespace orv {
namespace {

// The classes of the tokenizer, a table of every byte (it looks at each byte twice).
enum : std::uint8_t { kWord = 1, kDelimiter = 2 };

constexpr std::array<std::uint8_t, 256> kCharClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  // Word characters make up numbers and names.
  classes['.'] = kWord;
  for (int c = '0'; c <= '9'; ++c) classes[static_cast<std::size_t>(c)] = kWord;
  for (int c = 'A'; c <= 'Z'; ++c) classes[static_cast<std::size_t>(c)] = kWord;
  for (int c = 'a'; c <= 'z'; ++c) classes[static_cast<std::size_t>(c)] = kWord;
  // The nine bytes before which a word ends. The closing "]" and "}" are not among them,
  // so a word runs on across them («a]b» is one token).
  for (char c : {'(', ')', '*', '+', '-', '/', '[', '^', '{'}) classes[static_cast<unsigned char>(c)] = kDelimiter;
  return classes;
}();

bool isWordChar(char c) { return kCharClasses[static_cast<unsigned char>(c)] == kWord; }
bool isDelimiter(char c) { return kCharClasses[static_cast<unsigned char>(c)] == kDelimiter; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

enum class Function { None, Sin, Cos, Tan, Log, Neg };

// The function a token names, in any letter case; None for every other token.
Function functionOf(std::string_view s) {
  if (s.size() != 3) return Function::None;
  const char a = lower(s[0]), b = lower(s[1]), c = lower(s[2]);
  if (a == 's' && b == 'i' && c == 'n') return Function::Sin;
  if (a == 'c' && b == 'o' && c == 's') return Function::Cos;
  if (a == 't' && b == 'a' && c == 'n') return Function::Tan;
  if (a == 'l' && b == 'o' && c == 'g') return Function::Log;
  if (a == 'n' && b == 'e' && c == 'g') return Function::Neg;
  return Function::None;
}

double apply(Function f, double x) {
  switch (f) {
    case Function::Sin: return std::sin(x);  // radians
    case Function::Cos: return std::cos(x);
    case Function::Tan: return std::tan(x);
    case Function::Log: return std::log(x);  // natural logarithm
    default: return -x;                      // neg
  }
}

double apply(char op, double a, double b) {
  switch (op) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    case '/': return a / b;
    default: return std::pow(a, b);  // '^'
  }
}

// Whether the stack entry `top` goes to the output before operator `op` is pushed:
// functions always; operators that bind more tightly, or as tightly when `op` groups from
// the left; never "(".
bool popsBefore(std::string_view top, std::string_view op) {
  if (TFormulaDecode::IsFunction(top)) return true;
  if (!TFormulaDecode::IsOperator(top)) return false;
  const std::int32_t above = TFormulaDecode::Precedence(top), below = TFormulaDecode::Precedence(op);
  return TFormulaDecode::IsRightAssociative(op) ? above > below : above >= below;
}

bool isBracketed(std::string_view s) {
  return s.size() > 2 && ((s.front() == '[' && s.back() == ']') || (s.front() == '{' && s.back() == '}'));
}

// The shape check as a count of the values a postfix walk would hold: a function needs
// one value before it, an operator two (and leaves one), and exactly one must remain.
bool shapeIsValid(const std::vector<std::string_view>& postfix) {
  std::size_t values = 0;
  for (std::string_view t : postfix) {
    if (TFormulaDecode::IsFunction(t)) {
      if (values < 1) return false;
    } else if (TFormulaDecode::IsOperator(t)) {
      if (values < 2) return false;
      --values;
    } else {
      ++values;
    }
  }
  return values == 1;
}

// Every step result goes through its text, so it keeps 15 significant digits.
double throughText(double r) { return readBackNumber(r); }

// The postfix order of `tokens` by the shunting-yard method, as views into them.
std::vector<std::string_view> postfixOf(const TStringArray& tokens) {
  std::vector<std::string_view> output;
  output.reserve(tokens.size());
  std::vector<std::string_view> stack;  // functions, operators and "("
  stack.reserve(tokens.size());
  for (const std::string& t : tokens) {
    if (TFormulaDecode::IsFunction(t)) {
      stack.push_back(t);
    } else if (TFormulaDecode::IsOperator(t)) {
      while (!stack.empty() && popsBefore(stack.back(), t)) {
        output.push_back(stack.back());
        stack.pop_back();
      }
      stack.push_back(t);
    } else if (t == "(") {
      stack.push_back(t);
    } else if (t == ")") {
      while (!stack.empty() && stack.back() != "(") {
        output.push_back(stack.back());
        stack.pop_back();
      }
      // A surplus ")" finds no "(" and has no further effect.
      if (!stack.empty()) {
        stack.pop_back();
        if (!stack.empty() && TFormulaDecode::IsFunction(stack.back())) {
          output.push_back(stack.back());
          stack.pop_back();
        }
      }
    } else {
      output.push_back(t);
    }
  }
  // An unmatched "(" lands in the output too, where it counts as an operand.
  while (!stack.empty()) {
    output.push_back(stack.back());
    stack.pop_back();
  }
  return output;
}

// The two trace lines of a conversion to postfix. The postfix entries are pieces of the
// formula's text or numbers the program wrote, so the formula alone is looked at: in the
// usual case, printable ASCII, both lines are taken as they are.
void tracePostfix(std::string_view formula, const std::vector<std::string_view>& postfix) {
  const TraceText text = isPrintableAscii(formula) ? TraceText::Printable : TraceText::Unchecked;
  TraceLine(text) << "Original formula: " << formula;
  TraceLine rpn(text);
  rpn << "RPN formula: ";
  for (std::size_t i = 0; i < postfix.size(); ++i) (i ? rpn << " " : rpn) << postfix[i];
}

// Evaluate's walk over the postfix list of `formula`. `read`, when given, holds for each
// entry of the list the value of an operand read before (none for any other entry).
double evaluatePostfix(std::string_view formula, const std::vector<std::string_view>& postfix,
                       std::int32_t& errorFlag, const std::vector<std::optional<double>>* read = nullptr) {
  errorFlag = 0;
  // On a failed shape the walk below would take operands that are not there.
  if (!shapeIsValid(postfix)) throw FormulaError("Formula \"" + visibleText(formula) + "\" is not valid");

  // The walk's values. An operand stays text until a step takes it (or it is the result),
  // so a conversion error names the token that a left-to-right walk over the texts
  // reaches first: «xyz» in «abc+xyz*2».
  struct Operand {
    std::string_view text;  // empty once the value is a step result (no token is empty)
    double number;
  };
  auto numberOf = [](const Operand& v) { return v.text.empty() ? v.number : parseNumber(v.text); };
  // Kept from one walk to the next, as the lists of TFormulaTemplate::Evaluate are.
  thread_local std::vector<Operand> values;
  values.clear();
  for (std::size_t i = 0; i < postfix.size(); ++i) {
    const std::string_view t = postfix[i];
    double r;
    if (const Function f = functionOf(t); f != Function::None) {
      r = apply(f, numberOf(values.back()));
      values.pop_back();
    } else if (TFormulaDecode::IsOperator(t)) {
      const double a = numberOf(values[values.size() - 2]);
      const double b = numberOf(values.back());
      r = apply(t[0], a, b);
      values.resize(values.size() - 2);
    } else {
      // An operand read before is no text to read again.
      if (read && (*read)[i]) values.push_back({std::string_view(), *(*read)[i]});
      else values.push_back({t, 0.0});
      continue;
    }
    // Only infinities raise the flag; a NaN (0/0, log of a negative) runs on to the result.
    if (std::isinf(r)) errorFlag = 1;
    values.push_back({std::string_view(), throughText(r)});
  }
  return numberOf(values.front());
}

}  // namespace

bool TFormulaDecode::IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool TFormulaDecode::IsDigit(char c) { return c >= '0' && c <= '9'; }

bool TFormulaDecode::IsVariable(std::string_view s) {
  if (!isBracketed(s) || !IsLetter(s[1])) return false;
  for (std::size_t i = 1; i + 1 < s.size(); ++i) {
    const char c = s[i];
    if (!IsLetter(c) && !IsDigit(c) && c != '_' && c != ' ' && c != '(' && c != ')') return false;
  }
  return true;
}

bool TFormulaDecode::IsOperator(std::string_view s) {
  return s.size() == 1 && (s[0] == '+' || s[0] == '-' || s[0] == '*' || s[0] == '/' || s[0] == '^');
}

bool TFormulaDecode::IsFunction(std::string_view s) { return functionOf(s) != Function::None; }

std::int32_t TFormulaDecode::Precedence(std::string_view s) {
  if (s.size() != 1) return 0;
  switch (s[0]) {
    case '+':
    case '-': return 1;
    case '*':
    case '/': return 2;
    case '^': return 3;
    default: return 0;
  }
}

bool TFormulaDecode::IsRightAssociative(std::string_view s) { return s == "^"; }

void TFormulaDecode::TraceNewCalc() { DebugTrace("******** NEW CALC *******", TraceText::Printable); }

void TFormulaDecode::Tokenize(std::string_view text) {
  TraceNewCalc();
  Tokens.clear();
  Tokens.reserve(text.size() / 2 + 1);  // a token has one byte at least, and mostly more
  const std::size_t n = text.size();
  // Each token is taken whole by the rule of its first byte; nothing is dropped.
  for (std::size_t start = 0, end; start < n; start = end) {
    const char c = text[start];
    end = start + 1;
    if (isWordChar(c)) {
      // A number or name runs up to the next delimiter.
      while (end < n && !isDelimiter(text[end])) ++end;
    } else if (c == '[' || c == '{') {
      // A variable token runs to its first closing bracket, of either kind, or to the end.
      while (end < n && text[end] != ']' && text[end] != '}') ++end;
      if (end < n) ++end;
    } else {
      // An operator or parenthesis, or bytes of neither class: up to the next delimiter or
      // word character, so a blank glues to the operator before it («+ »).
      while (end < n && !isDelimiter(text[end]) && !isWordChar(text[end])) ++end;
    }
    Tokens.emplace_back(text.substr(start, end - start));
  }
}

TStringArray TFormulaDecode::GetTokens() {
  Tokenize(Formula);
  return Tokens;
}

std::string TFormulaDecode::StripBrackets(std::string_view s) {
  if (isBracketed(s)) return std::string(s.substr(1, s.size() - 2));
  return std::string(s);
}

// The postfix order of the formula's tokens (Tokens afterwards), as views into Tokens, with
// the two trace lines written: the one conversion that ToRPN, Evaluate and CheckFormula
// share.
std::vector<std::string_view> TFormulaDecode::postfix() {
  Tokenize(Formula);
  std::vector<std::string_view> output = postfixOf(Tokens);
  tracePostfix(Formula, output);
  return output;
}

TStringArray TFormulaDecode::ToRPN() {
  const std::vector<std::string_view> output = postfix();
  return TStringArray(output.begin(), output.end());
}

double TFormulaDecode::Evaluate(std::int32_t& errorFlag) { return evaluatePostfix(Formula, postfix(), errorFlag); }

bool TFormulaDecode::CheckFormula() { return shapeIsValid(postfix()); }

void TFormulaDecode::DeleteTokens(TStringArray& list, std::size_t index, std::size_t count) {
  // Clamped, so that a range past the end never reaches outside the list.
  if (index >= list.size()) return;
  const std::size_t end = count > list.size() - index ? list.size() : index + count;
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index), list.begin() + static_cast<std::ptrdiff_t>(end));
}

TVarInfo TFormulaDecode::VarInfoByName(Database& db, std::string_view name) {
  TVarInfo info;
  auto row = db.queryOne("SELECT * FROM Variables WHERE VariableName=:Name",
                                                    {{":Name", StripBrackets(name)}});
  if (!row) return info;
  info.VariableID = row->integer("VariableID");
  info.VariableName = row->text("VariableName");
  info.VariableDescription = row->text("VariableDescription");
  info.VariableType = variableTypeOf(row->integer("VariableType"));
  return info;
}

namespace {

bool isVariableToken(std::string_view token) { return token.front() == '[' || token.front() == '{'; }

// A number as a filled-in formula holds one: digits (with a separator or a point), which
// stay one token up to the next delimiter.
bool isNumberToken(std::string_view text) {
  return !text.empty() && TFormulaDecode::IsDigit(text.front()) &&
         std::none_of(text.begin(), text.end(), [](char c) { return isDelimiter(c); });
}

}  // namespace

TFormulaTemplate::TFormulaTemplate(TStringArray tokens) : tokens_(std::move(tokens)), variable_(tokens_.size(), -1) {
  int variables = 0;
  for (std::size_t k = 0; k < tokens_.size(); ++k) {
    if (!isVariableToken(tokens_[k])) continue;
    variable_[k] = variables++;
    // A word before a number would run on into it, and a number into anything after it
    // but a delimiter; a variable token before would be a number too.
    if (k > 0 && (isWordChar(tokens_[k - 1].front()) || isVariableToken(tokens_[k - 1]))) keepsTokens_ = false;
    if (k + 1 < tokens_.size() && !isDelimiter(tokens_[k + 1].front())) keepsTokens_ = false;
  }
  for (std::string_view t : postfixOf(tokens_)) {
    std::size_t k = 0;
    while (tokens_[k].data() != t.data()) ++k;  // each token has its own text
    postfix_.push_back(k);
  }
}

std::string_view TFormulaTemplate::DigitsOf(std::string_view number) {
  const bool negative = number.size() > 5 && number.substr(0, 4) == "neg(" && number.back() == ')';
  return negative ? number.substr(4, number.size() - 5) : number;
}

double TFormulaTemplate::Evaluate(std::string_view text, const std::vector<Number>& numbers,
                                  std::int32_t& errorFlag) const {
  static constexpr std::string_view kNeg = "neg";
  // The postfix list of the filled-in text: a number in place of its variable token, or
  // for «neg(2.5)» its digits and "neg", as the conversion puts them. The lists are kept
  // from one evaluation to the next: a calculation of 20,000 results would take their
  // memory and give it back 20,000 times.
  thread_local std::vector<std::string_view> postfix;
  thread_local std::vector<std::optional<double>> read;
  postfix.clear();
  read.clear();
  for (std::size_t k : postfix_) {
    if (variable_[k] < 0) {
      postfix.push_back(tokens_[k]);
      read.emplace_back();
      continue;
    }
    const Number& number = numbers.at(static_cast<std::size_t>(variable_[k]));
    const std::string_view digits = DigitsOf(number.Text);
    const bool negative = digits.size() != number.Text.size();
    if (!isNumberToken(digits)) return TFormulaDecode(std::string(text)).Evaluate(errorFlag);
    postfix.push_back(digits);
    read.push_back(number.Digits);
    if (negative) {
      postfix.push_back(kNeg);
      read.emplace_back();
    }
  }
  TFormulaDecode::TraceNewCalc();
  tracePostfix(text, postfix);
  return evaluatePostfix(text, postfix, errorFlag, &read);
}

}  // namespace orv
