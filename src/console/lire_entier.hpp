// The read-until-valid question through which every answer is read.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "arithmetique/entier.hpp"
#include "console/console.hpp"

namespace egyptiens {

// The value of one answer line (UTF-8, line end removed), or nothing when the
// line is not a whole number in the accepted form.
std::optional<Entier> lire_nombre(std::string_view ligne);

// Writes the question, flushes, reads lines until one is a whole number that
// the rule accepts (no rule: any whole number). A byte order mark that opens
// the input is skipped. Throws FinEntree at end of input.
Entier lire_entier(Console& c, std::string_view question,
                   const std::function<bool(const Entier&)>& regle = {});

}  // namespace egyptiens
