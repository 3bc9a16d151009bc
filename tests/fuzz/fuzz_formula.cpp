// Arbitrary bytes as a formula: tokenize, convert, check and evaluate.
// The first byte picks the decimal separator (point or comma); the rest is the formula.
// Beyond the sanitizers, it stops on broken promises of the engine: a token list that
// does not join back to the text, an empty token, an evaluation that disagrees with the
// shape check, or any exception other than the two the engine raises.
//
// Each input runs the engine twice, not once per step: CheckFormula tokenizes and
// converts and leaves the infix tokens in Tokens for the join check; Evaluate runs the
// whole pipeline once more.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/DebugTrace.h"
#include "core/Errors.h"
#include "core/FormulaDecoder.h"
#include "core/NumberText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (orv::setTraceSink(orv::discardTrace), true);
  (void)quiet;
  if (size == 0) return 0;
  orv::setDecimalSeparator((data[0] & 1) ? ',' : '.');
  const std::string formula(reinterpret_cast<const char*>(data + 1), size - 1);

  orv::TFormulaDecode decoder(formula);
  const bool valid = decoder.CheckFormula();
  std::string joined;
  for (const std::string& t : decoder.Tokens) {
    if (t.empty()) std::abort();
    joined += t;
  }
  if (joined != formula) std::abort();

  std::int32_t flag = -1;
  try {
    (void)decoder.Evaluate(flag);
    if (!valid || (flag != 0 && flag != 1)) std::abort();
  } catch (const orv::FormulaError&) {
    if (valid) std::abort();
  } catch (const orv::ConvertError&) {
    if (!valid) std::abort();
  }
  orv::setDecimalSeparator('.');
  return 0;
}
