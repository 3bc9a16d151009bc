#include "core/FormulaDecoder.h"

#include <array>
#include <charconv>
#include <cmath>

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

void TFormulaDecode::TraceNewCalc() { DebugTrace("******** NEW CALC *******"); }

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
  std::vector<std::string_view> output;
  output.reserve(Tokens.size());
  std::vector<std::string_view> stack;  // functions, operators and "("
  stack.reserve(Tokens.size());
  for (const std::string& t : Tokens) {
    if (IsFunction(t)) {
      stack.push_back(t);
    } else if (IsOperator(t)) {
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
        if (!stack.empty() && IsFunction(stack.back())) {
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
  TraceLine() << "Original formula: " << Formula;
  {
    TraceLine rpn;
    rpn << "RPN formula: ";
    for (std::size_t i = 0; i < output.size(); ++i) (i ? rpn << " " : rpn) << output[i];
  }
  return output;
}

TStringArray TFormulaDecode::ToRPN() {
  const std::vector<std::string_view> output = postfix();
  return TStringArray(output.begin(), output.end());
}

double TFormulaDecode::Evaluate(std::int32_t& errorFlag) {
  const std::vector<std::string_view> postfix = this->postfix();
  errorFlag = 0;
  // On a failed shape the walk below would take operands that are not there.
  if (!shapeIsValid(postfix)) throw FormulaError("Formula \"" + visibleText(Formula) + "\" is not valid");

  // The walk's values. An operand stays text until a step takes it (or it is the result),
  // so a conversion error names the token that a left-to-right walk over the texts
  // reaches first: «xyz» in «abc+xyz*2».
  struct Operand {
    std::string_view text;  // empty once the value is a step result (no token is empty)
    double number;
  };
  auto numberOf = [](const Operand& v) { return v.text.empty() ? v.number : parseNumber(v.text); };
  std::vector<Operand> values;
  values.reserve(postfix.size());
  for (std::string_view t : postfix) {
    double r;
    if (const Function f = functionOf(t); f != Function::None) {
      r = apply(f, numberOf(values.back()));
      values.pop_back();
    } else if (IsOperator(t)) {
      const double a = numberOf(values[values.size() - 2]);
      const double b = numberOf(values.back());
      r = apply(t[0], a, b);
      values.resize(values.size() - 2);
    } else {
      values.push_back({t, 0.0});
      continue;
    }
    // Only infinities raise the flag; a NaN (0/0, log of a negative) runs on to the result.
    if (std::isinf(r)) errorFlag = 1;
    values.push_back({std::string_view(), throughText(r)});
  }
  return numberOf(values.front());
}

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
  info.VariableType = static_cast<std::int32_t>(row->integer("VariableType"));
  return info;
}

}  // namespace orv
