#include "core/FormulaDecoder.h"

#include <cmath>

#include "core/Database.h"
#include "core/Errors.h"
#include "core/Globals.h"
#include "core/NumberText.h"

namespace orv {
namespace {

// Byte classes of the tokenizer: word characters end only before a delimiter.
enum : unsigned char { kOther = 0, kWord = 1, kDelimiter = 2 };

constexpr auto kClasses = [] {
  struct Table {
    unsigned char c[256] = {};
  } t;
  for (int b = '0'; b <= '9'; ++b) t.c[b] = kWord;
  for (int b = 'A'; b <= 'Z'; ++b) t.c[b] = kWord;
  for (int b = 'a'; b <= 'z'; ++b) t.c[b] = kWord;
  t.c[int('.')] = kWord;
  for (char d : {'(', ')', '*', '+', '-', '/', '[', '^', '{'}) t.c[static_cast<unsigned char>(d)] = kDelimiter;
  return t;
}();

inline unsigned char byteClass(char c) { return kClasses.c[static_cast<unsigned char>(c)]; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

enum class Function { None, Sin, Cos, Tan, Log, Neg };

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

bool isBracketed(std::string_view s) {
  return s.size() > 2 && ((s.front() == '[' && s.back() == ']') || (s.front() == '{' && s.back() == '}'));
}

// The shape check as a count of the values a postfix walk would hold: a function needs
// one value before it, an operator two (and leaves one), and exactly one must remain.
bool shapeIsValid(const TStringArray& postfix) {
  std::size_t values = 0;
  for (const std::string& t : postfix) {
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

std::string joined(const TStringArray& list) {
  std::string text;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) text += ' ';
    text += list[i];
  }
  return text;
}

// Every step result goes through its text, so it keeps 15 significant digits.
double throughText(double r) { return parseNumber(formatNumber(r)); }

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

void TFormulaDecode::Tokenize(std::string_view text) {
  DebugTrace("******** NEW CALC *******");
  Tokens.clear();
  std::size_t start = 0;  // the current token is text[start, p]
  bool inWord = false;
  bool inBracket = false;
  const std::size_t n = text.size();
  for (std::size_t p = 0; p < n; ++p) {
    const char c = text[p];
    if (!inBracket) {
      if (byteClass(c) == kWord) inWord = true;
      if (c == '[' || c == '{') inBracket = true;
    }
    if (p + 1 == n) {
      Tokens.emplace_back(text.substr(start));
      break;
    }
    const unsigned char next = byteClass(text[p + 1]);
    bool close = false;
    if (inWord) {
      close = next == kDelimiter;
    } else if (!inBracket) {
      close = next != kOther;
    } else {
      close = c == ']' || c == '}';
    }
    if (close) {
      Tokens.emplace_back(text.substr(start, p + 1 - start));
      start = p + 1;
      inWord = false;
      inBracket = false;
    }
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

TStringArray TFormulaDecode::ToRPN() {
  Tokenize(Formula);
  TStringArray output;
  output.reserve(Tokens.size());
  std::vector<const std::string*> stack;  // functions, operators and "("
  for (const std::string& t : Tokens) {
    if (IsFunction(t)) {
      stack.push_back(&t);
    } else if (IsOperator(t)) {
      const std::int32_t prec = Precedence(t);
      const bool right = IsRightAssociative(t);
      while (!stack.empty()) {
        const std::string& top = *stack.back();
        const bool pop = IsFunction(top) || (IsOperator(top) && (right ? Precedence(top) > prec
                                                                          : Precedence(top) >= prec));
        if (!pop) break;
        output.push_back(top);
        stack.pop_back();
      }
      stack.push_back(&t);
    } else if (t == "(") {
      stack.push_back(&t);
    } else if (t == ")") {
      while (!stack.empty() && *stack.back() != "(") {
        output.push_back(*stack.back());
        stack.pop_back();
      }
      if (!stack.empty()) {
        stack.pop_back();
        if (!stack.empty() && IsFunction(*stack.back())) {
          output.push_back(*stack.back());
          stack.pop_back();
        }
      }
    } else {
      output.push_back(t);
    }
  }
  while (!stack.empty()) {
    output.push_back(*stack.back());
    stack.pop_back();
  }
  DebugTrace("Original formula: " + Formula);
  DebugTrace("RPN formula: " + joined(output));
  return output;
}

double TFormulaDecode::Evaluate(std::int32_t& errorFlag) {
  const TStringArray postfix = ToRPN();
  errorFlag = 0;
  if (!shapeIsValid(postfix)) throw FormulaError("Formula \"" + Formula + "\" is not valid");

  // The values of the walk. An operand token is converted only when a step takes it (or
  // at the end), so a conversion error names the same token as a walk over the texts.
  struct Slot {
    const std::string* text;  // null once the value is a step result
    double number;
  };
  auto numberOf = [](const Slot& v) { return v.text ? parseNumber(*v.text) : v.number; };
  std::vector<Slot> values;
  values.reserve(postfix.size());
  for (const std::string& t : postfix) {
    double r;
    if (const Function f = functionOf(t); f != Function::None) {
      const double x = numberOf(values.back());
      switch (f) {
        case Function::Sin: r = std::sin(x); break;
        case Function::Cos: r = std::cos(x); break;
        case Function::Tan: r = std::tan(x); break;
        case Function::Log: r = std::log(x); break;
        default: r = -x; break;
      }
      values.pop_back();
    } else if (IsOperator(t)) {
      const double a = numberOf(values[values.size() - 2]);
      const double b = numberOf(values.back());
      switch (t[0]) {
        case '+': r = a + b; break;
        case '-': r = a - b; break;
        case '*': r = a * b; break;
        case '/': r = a / b; break;
        default: r = std::pow(a, b); break;
      }
      values.pop_back();
      values.pop_back();
    } else {
      values.push_back({&t, 0.0});
      continue;
    }
    if (std::isinf(r)) errorFlag = 1;
    values.push_back({nullptr, throughText(r)});
  }
  return numberOf(values.front());
}

bool TFormulaDecode::CheckFormula() { return shapeIsValid(ToRPN()); }

void TFormulaDecode::DeleteTokens(TStringArray& list, std::size_t index, std::size_t count) {
  if (index >= list.size()) return;
  const std::size_t end = count > list.size() - index ? list.size() : index + count;
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index), list.begin() + static_cast<std::ptrdiff_t>(end));
}

TVarInfo TFormulaDecode::VarInfoByName(std::string_view name) const {
  TVarInfo info;
  auto row = GlobalSettings.openDatabase().queryOne("SELECT * FROM Variables WHERE VariableName=:Name",
                                                    {{":Name", StripBrackets(name)}});
  if (!row) return info;
  info.VariableID = static_cast<std::int32_t>(row->integer("VariableID"));
  info.VariableName = row->text("VariableName");
  info.VariableDescription = row->text("VariableDescription");
  info.VariableType = static_cast<std::int32_t>(row->integer("VariableType"));
  return info;
}

}  // namespace orv
