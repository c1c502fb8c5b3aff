/*
 * Evaluates a condition by reading each compared variable afresh, folding the comparisons left to
 * right with Or or And, and negating at the end when asked.
 */
#include "model/rules.hpp"

#include <limits>

#include "model/resolve.hpp"

namespace qvsmrw {

using hart::Variant;

// Values that fit 16 bits become I2, others I4. For example, 300 gives I2 and 40000 gives I4.
Variant IntegerConstant(std::int32_t value) {
  if (value >= std::numeric_limits<std::int16_t>::min() && value <= std::numeric_limits<std::int16_t>::max())
    return Variant::I2(static_cast<std::int16_t>(value));
  return Variant::I4(value);
}

Variant Evaluate(const Condition& condition, const hart::Kernel& kernel, int n) {
  // With no terms, the default Variant is returned, or its Not.
  Variant result;
  bool first = true;
  for (const Comparison& term : condition.terms) {
    Variant value = ReadValue(kernel, term.variable);
    // kFamilyNumber compares with the member number instead. For example, n = 3 tests the variable
    // against 3.
    Variant constant = IntegerConstant(term.value == kFamilyNumber ? n : term.value);
    Variant test = term.op == CompareOp::Equal ? hart::Equal(value, constant) : hart::NotEqual(value, constant);
    if (first) {
      result = test;
      first = false;
    } else {
      result = condition.combine == Combine::Or ? hart::Or(result, test) : hart::And(result, test);
    }
  }
  return condition.negate ? hart::Not(result) : result;
}

}  // namespace qvsmrw
