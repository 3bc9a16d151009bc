#include "quoting/QuotingOpeners.h"

namespace orv {

QuotingOpeners& quotingOpeners() {
  static QuotingOpeners openers;
  return openers;
}

}  // namespace orv
